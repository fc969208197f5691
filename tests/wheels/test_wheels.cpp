// Coverage wheels: every wheel made here is held against the tests' own check of every m-set.

#include "wheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace {

using wheels::Line;
using wheels::WheelRequest;

// The tests' own reading of the guarantee: for every set S of m - k non-key pool numbers, some
// line shares at least t numbers with keys ∪ S. Returns how many S no line keeps.
struct OracleCount {
    long long sets = 0;
    long long missed = 0;
};

OracleCount Oracle(const WheelRequest& r, const std::vector<Line>& lines)
{
    std::vector<int> others;
    for (int n : r.pool)
        if (std::find(r.keys.begin(), r.keys.end(), n) == r.keys.end())
            others.push_back(n);
    const int want = r.ofDrawn - static_cast<int>(r.keys.size());
    OracleCount count;
    std::vector<int> drawn;
    auto walk = [&](auto&& self, std::size_t from) -> void {
        if (static_cast<int>(drawn.size()) == want) {
            ++count.sets;
            std::vector<int> winning = drawn;
            winning.insert(winning.end(), r.keys.begin(), r.keys.end());
            const bool kept = std::any_of(lines.begin(), lines.end(), [&](const Line& line) {
                int shared = 0;
                for (int w : winning)
                    shared += static_cast<int>(std::count(line.begin(), line.end(), w));
                return shared >= r.matches;
            });
            count.missed += kept ? 0 : 1;
            return;
        }
        for (std::size_t i = from; i < others.size(); ++i) {
            drawn.push_back(others[i]);
            self(self, i + 1);
            drawn.pop_back();
        }
    };
    walk(walk, 0);
    return count;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> out;
    for (int n = from; n <= to; ++n)
        out.push_back(n);
    return out;
}

wheels::WheelBudget Steps(std::uint64_t steps, std::uint64_t seed, int threads = 2)
{
    wheels::WheelBudget b;
    b.steps = steps;
    b.seed = seed;
    b.threads = threads;
    return b;
}

// Lines ascending, sorted, each of keys plus pool numbers.
void ExpectWellFormed(const WheelRequest& r, const std::vector<Line>& lines)
{
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    for (const Line& line : lines) {
        EXPECT_TRUE(std::is_sorted(line.begin(), line.end()));
        EXPECT_EQ(std::adjacent_find(line.begin(), line.end()), line.end());
        for (int key : r.keys)
            EXPECT_NE(std::find(line.begin(), line.end(), key), line.end());
        for (std::uint8_t n : line) {
            const bool known = std::find(r.pool.begin(), r.pool.end(), n) != r.pool.end() ||
                               std::find(r.keys.begin(), r.keys.end(), n) != r.keys.end();
            EXPECT_TRUE(known) << int(n);
        }
    }
}

TEST(Wheels, RandomRequestsGiveWheelsTheOracleAccepts)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 12; ++round) {
        WheelRequest r;
        std::vector<int> all = Range(1, 45);
        std::shuffle(all.begin(), all.end(), rng);
        const int size = 7 + static_cast<int>(rng() % 8);
        r.pool.assign(all.begin(), all.begin() + size);
        r.matches = 2 + static_cast<int>(rng() % 3);
        r.ofDrawn = r.matches + static_cast<int>(rng() % static_cast<unsigned>(7 - r.matches));
        const int keys = static_cast<int>(rng() % static_cast<unsigned>(std::min(3, r.matches)));
        // Keys from the pool or from outside it.
        for (int i = 0; i < keys; ++i)
            r.keys.push_back(rng() % 2 ? r.pool[static_cast<std::size_t>(i)] : all[static_cast<std::size_t>(44 - i)]);
        SCOPED_TRACE("round " + std::to_string(round) + ": pool " + std::to_string(size) + ", keys " +
                     std::to_string(keys) + ", " + std::to_string(r.matches) + " if " + std::to_string(r.ofDrawn));
        const wheels::WheelOutcome o = wheels::GenerateWheel(r, Steps(20000 + rng() % 100000, rng()));
        ASSERT_FALSE(o.error) << o.error->english;
        ExpectWellFormed(r, o.result.lines);
        const OracleCount oracle = Oracle(r, o.result.lines);
        EXPECT_EQ(oracle.missed, 0);
        EXPECT_TRUE(o.result.verdict.guaranteed());
        EXPECT_EQ(static_cast<long long>(o.result.verdict.sets), oracle.sets);
        EXPECT_GE(static_cast<long long>(o.result.lines.size()), o.result.bound.lines);
    }
}

// The verifier against the oracle on arbitrary lines, including ones without every key or with
// numbers outside the pool: the exact count of missed sets, and a first missed set that is one.
TEST(Wheels, VerifierCountsWhatTheOracleCounts)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 40; ++round) {
        WheelRequest r;
        std::vector<int> all = Range(1, 45);
        std::shuffle(all.begin(), all.end(), rng);
        r.pool.assign(all.begin(), all.begin() + 7 + static_cast<int>(rng() % 10));
        r.matches = 2 + static_cast<int>(rng() % 4);
        r.ofDrawn = r.matches + static_cast<int>(rng() % static_cast<unsigned>(7 - r.matches));
        for (int i = 0; i < static_cast<int>(rng() % static_cast<unsigned>(std::min(3, r.matches))); ++i)
            r.keys.push_back(r.pool[static_cast<std::size_t>(i)]);
        std::vector<Line> lines(rng() % 12);
        for (Line& line : lines) {
            std::vector<int> pick = r.pool;
            if (rng() % 4 == 0)
                pick.push_back(all[44]); // a number outside the pool
            std::shuffle(pick.begin(), pick.end(), rng);
            for (std::size_t i = 0; i < 6; ++i)
                line[i] = static_cast<std::uint8_t>(pick[i]);
            std::sort(line.begin(), line.end());
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const wheels::Verdict verdict = wheels::VerifyWheel(r, lines);
        const OracleCount oracle = Oracle(r, lines);
        EXPECT_EQ(static_cast<long long>(verdict.sets), oracle.sets);
        EXPECT_EQ(static_cast<long long>(verdict.missed), oracle.missed);
        if (verdict.missed > 0) {
            // The first missed set, with the keys, is a draw no line matches t of.
            ASSERT_EQ(static_cast<int>(verdict.firstMissed.size()), r.ofDrawn - static_cast<int>(r.keys.size()));
            std::vector<int> winning = verdict.firstMissed;
            winning.insert(winning.end(), r.keys.begin(), r.keys.end());
            for (const Line& line : lines) {
                int shared = 0;
                for (int w : winning)
                    shared += static_cast<int>(std::count(line.begin(), line.end(), w));
                EXPECT_LT(shared, r.matches);
            }
        }
    }
}

TEST(Wheels, OneLineRemovedFromATightWheelIsCaught)
{
    WheelRequest r;
    r.pool = Range(1, 12);
    r.matches = 2;
    r.ofDrawn = 2;
    const wheels::WheelOutcome o = wheels::GenerateWheel(r, Steps(2000000, 7));
    ASSERT_TRUE(o.result.verdict.guaranteed());
    // C(12,6,2) = 6 is the Schönheim bound: reached, the run stops there.
    EXPECT_EQ(o.result.lines.size(), 6u);
    EXPECT_TRUE(o.result.stoppedOnBound);
    for (std::size_t drop = 0; drop < o.result.lines.size(); ++drop) {
        std::vector<Line> holed = o.result.lines;
        holed.erase(holed.begin() + static_cast<long>(drop));
        const wheels::Verdict v = wheels::VerifyWheel(r, holed);
        EXPECT_FALSE(v.guaranteed());
        EXPECT_EQ(static_cast<long long>(v.missed), Oracle(r, holed).missed);
        EXPECT_LT(v.share(), 1.0);
    }
}

// Sizes proven optimal (C(12,6,3) = 15, C(10,6,4) = 20, C(20,6,2) = 16) are reached on a fixed
// amount of work, and "3 if 6" on 16 numbers takes at most 6 lines; each wheel checked by the oracle.
TEST(Wheels, TheSmallestSizesKnownAreReached)
{
    struct Row {
        int v, t, m;
        std::size_t most;
    };
    for (const Row& row : {Row{12, 3, 3, 15}, Row{10, 4, 4, 20}, Row{20, 2, 2, 16}, Row{16, 3, 6, 6}}) {
        WheelRequest r;
        r.pool = Range(1, row.v);
        r.matches = row.t;
        r.ofDrawn = row.m;
        const wheels::WheelOutcome o = wheels::GenerateWheel(r, Steps(3000000, 5));
        EXPECT_LE(o.result.lines.size(), row.most) << row.v << " " << row.t << " " << row.m;
        EXPECT_EQ(Oracle(r, o.result.lines).missed, 0) << row.v << " " << row.t << " " << row.m;
    }
}

TEST(Wheels, ASeedAndAStepBudgetRepeatTheWheel)
{
    WheelRequest r;
    r.pool = {3, 5, 8, 13, 17, 21, 22, 29, 30, 34, 38, 41, 44};
    r.keys = {7};
    r.matches = 4;
    r.ofDrawn = 5;
    for (int threads : {1, 2}) {
        const auto a = wheels::GenerateWheel(r, Steps(300000, 11, threads));
        const auto b = wheels::GenerateWheel(r, Steps(300000, 11, threads));
        EXPECT_EQ(a.result.lines, b.result.lines) << threads << " threads";
        EXPECT_TRUE(a.result.verdict.guaranteed());
    }
}

TEST(Wheels, CancelKeepsTheBestCompleteWheel)
{
    WheelRequest r;
    r.pool = Range(1, 20);
    r.matches = 3;
    r.ofDrawn = 3;
    wheels::WheelBudget budget;
    budget.time = std::chrono::seconds(120);
    std::atomic<bool> cancel{false};
    int reports = 0;
    int bestSeen = 0;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    const auto o = wheels::GenerateWheel(
        r, budget,
        [&](const wheels::WheelProgress& p) {
            ++reports;
            bestSeen = p.bestLines;
        },
        &cancel);
    const auto took = std::chrono::steady_clock::now() - started;
    stopper.join();
    EXPECT_TRUE(o.result.cancelled);
    EXPECT_LT(took, std::chrono::seconds(10)); // far below the budget: the flag ended it
    EXPECT_GT(reports, 0);
    EXPECT_TRUE(o.result.verdict.guaranteed());
    EXPECT_EQ(Oracle(r, o.result.lines).missed, 0);
    EXPECT_LE(static_cast<int>(o.result.lines.size()), bestSeen);
}

TEST(Wheels, ALineLimitGivesTheShareKept)
{
    WheelRequest r;
    r.pool = Range(1, 14);
    r.matches = 3;
    r.ofDrawn = 3;
    r.maxLines = 8; // C(14,6,3) needs more than twenty
    const auto o = wheels::GenerateWheel(r, Steps(300000, 3));
    ASSERT_FALSE(o.error);
    EXPECT_EQ(o.result.lines.size(), 8u);
    const OracleCount oracle = Oracle(r, o.result.lines);
    EXPECT_GT(oracle.missed, 0);
    EXPECT_EQ(static_cast<long long>(o.result.verdict.missed), oracle.missed);
    // Eight lines keep at most 8 * 20 of the 364 triples; a fair search keeps well over half that.
    EXPECT_GT(o.result.verdict.share(), 0.3);
    EXPECT_NE(wheels::VerdictText(o.result.verdict, 3).find("% 보장"), std::string::npos);

    r.maxLines = 40; // room to spare: the full guarantee, in fewer lines
    const auto roomy = wheels::GenerateWheel(r, Steps(300000, 3));
    EXPECT_TRUE(roomy.result.verdict.guaranteed());
    EXPECT_LE(roomy.result.lines.size(), 40u);
    EXPECT_EQ(wheels::VerdictText(roomy.result.verdict, 3), "보장 확인됨");
}

TEST(Wheels, OnlyCandidateLinesAreUsedAndTheShareIsHonest)
{
    WheelRequest r;
    r.pool = Range(1, 10);
    r.matches = 2;
    r.ofDrawn = 2;
    // Every six of 1..11 without 9 (and some with 11, outside the pool, to be ignored).
    std::vector<Line> candidates;
    std::vector<int> numbers = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
    for (int mask = 0; mask < 1 << 10; ++mask) {
        if (__builtin_popcount(static_cast<unsigned>(mask)) != 6)
            continue;
        Line line{};
        int n = 0;
        for (int i = 0; i < 10; ++i)
            if (mask & (1 << i))
                line[static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>(numbers[static_cast<std::size_t>(i)]);
        candidates.push_back(line);
    }
    std::sort(candidates.begin(), candidates.end());
    r.candidates = candidates;
    const auto o = wheels::GenerateWheel(r, Steps(200000, 9));
    ASSERT_FALSE(o.error);
    for (const Line& line : o.result.lines)
        EXPECT_TRUE(std::binary_search(candidates.begin(), candidates.end(), line));
    // The nine pairs with 9 are out of reach: 36 of 45 at best, and all of those are kept.
    EXPECT_FALSE(o.result.verdict.guaranteed());
    EXPECT_EQ(o.result.verdict.missed, 9u);
    EXPECT_EQ(Oracle(r, o.result.lines).missed, 9);

    // Candidates that can keep every pair: the wheel is guaranteed and uses them alone.
    std::vector<Line> all;
    for (const Line& line : candidates)
        if (line[5] != 11)
            all.push_back(line);
    all.push_back({1, 2, 3, 4, 5, 9});
    all.push_back({6, 7, 8, 9, 10, 1});
    std::sort(all.back().begin(), all.back().end());
    r.candidates = all;
    const auto full = wheels::GenerateWheel(r, Steps(200000, 9));
    EXPECT_TRUE(full.result.verdict.guaranteed());
    EXPECT_EQ(Oracle(r, full.result.lines).missed, 0);
    for (const Line& line : full.result.lines)
        EXPECT_NE(std::find(all.begin(), all.end(), line), all.end());
}

TEST(Wheels, RequestsThatCannotBeMadeAreRefused)
{
    struct Row {
        const char* what;
        std::vector<int> pool, keys;
        int t, m, maxLines;
    };
    const std::vector<int> twelve = Range(1, 12);
    const Row rows[] = {
        {"six numbers", Range(1, 6), {}, 2, 2, 0},
        {"number 46", {1, 2, 3, 4, 5, 6, 46}, {}, 2, 2, 0},
        {"number 0", {0, 2, 3, 4, 5, 6, 7}, {}, 2, 2, 0},
        {"repeated", {1, 2, 3, 4, 5, 6, 6}, {}, 2, 2, 0},
        {"t = 1", twelve, {}, 1, 2, 0},
        {"t = 6", twelve, {}, 6, 6, 0},
        {"m < t", twelve, {}, 3, 2, 0},
        {"m = 7", twelve, {}, 3, 7, 0},
        {"as many keys as t", twelve, {1, 2}, 2, 3, 0},
        {"repeated key", twelve, {1, 1}, 3, 3, 0},
        {"key 46", twelve, {46}, 3, 3, 0},
        {"negative limit", twelve, {}, 3, 3, -1},
    };
    for (const Row& row : rows) {
        WheelRequest r;
        r.pool = row.pool;
        r.keys = row.keys;
        r.matches = row.t;
        r.ofDrawn = row.m;
        r.maxLines = row.maxLines;
        const auto error = wheels::CheckRequest(r);
        ASSERT_TRUE(error) << row.what;
        EXPECT_FALSE(error->korean.empty());
        EXPECT_FALSE(error->english.empty());
        EXPECT_TRUE(wheels::GenerateWheel(r, Steps(1000, 1)).error) << row.what;
    }
    WheelRequest ok;
    ok.pool = twelve;
    ok.keys = {44, 45}; // keys outside the pool
    ok.matches = 3;
    ok.ofDrawn = 6;
    EXPECT_FALSE(wheels::CheckRequest(ok));
}

} // namespace
