#include "bench_scripts.h"
#include "draws.h"
#include "engine.h"
#include "literal_search.h"
#include "pipeline.h"

#include <benchmark/benchmark.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

// The engine's whole condition search over the full table: working table filled, script read,
// scan, the three special passes, tally and the found records kept; the full-table pass on
// `threads` threads (0: one per processor). Wall time, since the pass runs on several threads.
void FullConditionSearch(benchmark::State& state, int threads)
{
    const auto script = bench::BenchmarkScript();
    const auto specials = bench::BenchmarkSpecials();
    int found = 0;
    search::SearchState s; // the window's state, kept from one search to the next
    search::SearchControl control;
    control.threads = threads;
    for (auto _ : state) {
        search::SearchRequest request;
        request.script = script;
        request.specials = specials;
        search::SearchOutcome outcome = search::RunSearch(s, std::move(request), control);
        search::CommitSearch(s, outcome);
        found = outcome.found;
        benchmark::DoNotOptimize(s.ALL_JOHAP.data());
    }
    state.counters["found"] = found;
    state.counters["threads"] = search::ScanThreads(threads);
}
void BM_FullConditionSearch(benchmark::State& state)
{
    FullConditionSearch(state, 0);
}
BENCHMARK(BM_FullConditionSearch)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
void BM_FullConditionSearchOneThread(benchmark::State& state)
{
    FullConditionSearch(state, 1);
}
BENCHMARK(BM_FullConditionSearchOneThread)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same search with all four extra conditions on, held against the built-in draws: a sum of
// 100..170, an AC value of 7..10, no past first-prize line, at most 3 numbers shared with any draw.
void BM_ExtraConditions(benchmark::State& state)
{
    const auto script = bench::BenchmarkScript();
    auto specials = bench::BenchmarkSpecials();
    search::ExtraConditions& x = specials.extra;
    x.sumMin = 100;
    x.sumMax = 170;
    x.acMin = 7;
    x.acMax = 10;
    x.excludeWinners = true;
    x.maxShared = 3;
    for (const draws::Draw& d : draws::BuiltInDraws())
        x.pastDraws.push_back(d.numbers);
    int found = 0;
    search::SearchState s;
    for (auto _ : state) {
        search::SearchRequest request;
        request.script = script;
        request.specials = specials;
        search::SearchOutcome outcome = search::RunSearch(s, std::move(request));
        search::CommitSearch(s, outcome);
        found = outcome.found;
        benchmark::DoNotOptimize(s.ALL_JOHAP.data());
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_ExtraConditions)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same search as the first one after the values changed: each time another AC range (of ten in
// turn) and the built-in draws less another one, so that nothing worked out for the extra
// conditions by an earlier search can be used again.
void BM_ExtraConditionsFirstSearch(benchmark::State& state)
{
    const auto script = bench::BenchmarkScript();
    const auto base = bench::BenchmarkSpecials();
    const std::vector<draws::Draw>& all = draws::BuiltInDraws();
    int found = 0;
    size_t turn = 0;
    search::SearchState s;
    for (auto _ : state) {
        search::SpecialConditions specials = base;
        search::ExtraConditions& x = specials.extra;
        x.sumMin = 100;
        x.sumMax = 170;
        x.acMin = 2 + static_cast<int>(turn % 10) / 2;
        x.acMax = 8 + static_cast<int>(turn % 10) % 2;
        x.excludeWinners = true;
        x.maxShared = 3;
        for (size_t i = 0; i < all.size(); ++i)
            if (i != turn % all.size())
                x.pastDraws.push_back(all[i].numbers);
        ++turn;
        search::SearchRequest request;
        request.script = script;
        request.specials = std::move(specials);
        search::SearchOutcome outcome = search::RunSearch(s, std::move(request));
        search::CommitSearch(s, outcome);
        found = outcome.found;
        benchmark::DoNotOptimize(s.ALL_JOHAP.data());
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_ExtraConditionsFirstSearch)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same search by the literal implementation: one pass over all records per member line.
void BM_LiteralScan(benchmark::State& state)
{
    const auto script = bench::BenchmarkScript();
    const auto specials = bench::BenchmarkSpecials();
    size_t found = 0;
    for (auto _ : state) {
        const auto table = oracle::FullTable();
        const auto result = oracle::LiteralSearch(table, script, specials);
        found = result.found.size() / 6;
        benchmark::DoNotOptimize(result.found.data());
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_LiteralScan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

std::uint64_t SumBytes(const std::uint8_t* p, size_t n)
{
    std::uint64_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    __m128i acc = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16)
        acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero));
    alignas(16) std::uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
    sum = lanes[0] + lanes[1];
#endif
    for (; i < n; ++i)
        sum += p[i];
    return sum;
}

// One sequential read of the materialised table: the floor of any scan.
void BM_TableRead(benchmark::State& state)
{
    search::SearchState s;
    search::BuildFullCombinationTable(s);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SumBytes(s.ALL_JOHAP.data(), s.ALL_JOHAP.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(s.ALL_JOHAP.size()));
}
BENCHMARK(BM_TableRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
