#include "extrafilter.h"

#include "fulltable.h"
#include "threads.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

namespace search {
namespace {

// C(n, r) for n <= 45, r <= 6.
struct Binomials {
    std::uint32_t c[46][7] = {};
    constexpr Binomials()
    {
        for (int n = 0; n <= 45; ++n) {
            c[n][0] = 1;
            for (int r = 1; r <= 6; ++r)
                c[n][r] = n == 0 ? 0 : c[n - 1][r - 1] + c[n - 1][r];
        }
    }
};
constexpr Binomials kBinom;

// Colex rank of ascending numbers 1..45: the sum of C(n_j - 1, j) for j = 1..count.
std::uint32_t Rank(const std::uint8_t* numbers, int count)
{
    std::uint32_t r = 0;
    for (int j = 0; j < count; ++j)
        r += kBinom.c[numbers[j] - 1][j + 1];
    return r;
}

std::uint64_t Bit(int n)
{
    return std::uint64_t{1} << n;
}

constexpr std::uint64_t kNumbers = ((std::uint64_t{1} << 46) - 1) & ~std::uint64_t{1}; // bits 1..45

// The distinct numbers 1..45 of a record, ascending, and their count.
int DistinctNumbers(const std::uint8_t* rec, std::uint8_t out[6], std::uint64_t& mask)
{
    mask = 0;
    for (int k = 0; k < 6; ++k)
        if (rec[k] >= 1 && rec[k] <= 45)
            mask |= Bit(rec[k]);
    int count = 0;
    for (std::uint64_t m = mask; m; m &= m - 1)
        out[count++] = static_cast<std::uint8_t>(std::countr_zero(m));
    return count;
}

// Every `size`-subset of the first `count` numbers (positions as a bit pattern), in any order.
template <typename Fn> void ForEachSubset(int count, int size, Fn&& fn)
{
    for (unsigned pick = 0; pick < (1u << count); ++pick)
        if (std::popcount(pick) == size)
            fn(pick);
}

} // namespace

int AcValue(const std::uint8_t* rec)
{
    bool seen[256] = {};
    int distinct = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) {
            const int d = rec[j] > rec[i] ? rec[j] - rec[i] : rec[i] - rec[j];
            distinct += seen[d] ? 0 : 1;
            seen[d] = true;
        }
    return distinct - 5;
}

// ---- the closeness index ----------------------------------------------------------------------

ClosenessIndex::ClosenessIndex(const PastDraws& draws, int k) : m_k(std::clamp(k, 0, 5))
{
    // Only the levels k - 1 and k are ever read.
    for (int level = std::max(m_k - 1, 0); level <= m_k; ++level) {
        m_union[level].assign(kBinom.c[45][level], 0);
        m_present[level].assign((kBinom.c[45][level] + 63) / 64, 0);
    }
    for (int e = 1; e <= 45; ++e)
        m_placeOfLast[static_cast<size_t>(e)] = kBinom.c[e - 1][m_k];
    if (m_k >= 1 && m_k <= 4)
        m_rows.assign(static_cast<size_t>(kBinom.c[45][m_k - 1]) * 46, 0);
    for (const auto& draw : draws) {
        std::uint8_t numbers[6];
        std::uint64_t mask = 0;
        const int count = DistinctNumbers(draw.data(), numbers, mask);
        for (int level = std::max(m_k - 1, 0); level <= m_k; ++level)
            ForEachSubset(count, level, [&](unsigned pick) {
                std::uint8_t subset[6];
                int n = 0;
                for (int i = 0; i < count; ++i)
                    if (pick & (1u << i))
                        subset[n++] = numbers[i];
                const std::uint32_t rank = Rank(subset, n);
                m_union[level][rank] |= mask;
                m_present[level][rank >> 6] |= std::uint64_t{1} << (rank & 63);
                if (level == m_k && !m_rows.empty())
                    m_rows[static_cast<size_t>(Rank(subset, n - 1)) * 46 + subset[n - 1]] |= mask;
            });
    }
}

std::size_t ClosenessIndex::bytes() const
{
    std::size_t words = m_rows.capacity();
    for (int level = 0; level < 6; ++level)
        words += m_union[level].capacity() + m_present[level].capacity();
    return sizeof(*this) + words * sizeof(std::uint64_t);
}

bool ClosenessIndex::TooClose(const std::uint8_t* rec) const
{
    std::uint8_t numbers[6];
    std::uint64_t mask = 0;
    const int count = DistinctNumbers(rec, numbers, mask);
    bool close = false;
    // More than k in common with a draw: some k-subset lies in a draw that holds one more of the numbers.
    ForEachSubset(count, m_k, [&](unsigned pick) {
        std::uint8_t subset[6];
        std::uint64_t subsetMask = 0;
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (pick & (1u << i)) {
                subset[n++] = numbers[i];
                subsetMask |= Bit(numbers[i]);
            }
        close = close || (Union(m_k, Rank(subset, n)) & (mask & ~subsetMask)) != 0;
    });
    return close;
}

// ---- the past draws as lines ------------------------------------------------------------------

PastLines::PastLines(const PastDraws& draws) : m_present((kBinom.c[45][4] + 63) / 64, 0)
{
    for (const auto& draw : draws) {
        std::uint8_t numbers[6];
        std::uint64_t mask = 0;
        if (DistinctNumbers(draw.data(), numbers, mask) != 6)
            continue; // no line of six different numbers can equal it
        const std::uint32_t four = Rank(numbers, 4);
        m_present[four >> 6] |= std::uint64_t{1} << (four & 63);
        m_endings.push_back({four, numbers[4], Bit(numbers[5])});
    }
    std::sort(m_endings.begin(), m_endings.end(),
              [](const Ending& x, const Ending& y) { return x.four != y.four ? x.four < y.four : x.fifth < y.fifth; });
    // One entry per five-number beginning, its sixth numbers together.
    std::vector<Ending> merged;
    for (const Ending& x : m_endings) {
        if (!merged.empty() && merged.back().four == x.four && merged.back().fifth == x.fifth)
            merged.back().sixth |= x.sixth;
        else
            merged.push_back(x);
    }
    m_endings = std::move(merged);
}

std::span<const PastLines::Ending> PastLines::StartingWith(const std::uint8_t* four) const
{
    const std::uint32_t rank = Rank(four, 4);
    if (!((m_present[rank >> 6] >> (rank & 63)) & 1))
        return {};
    const auto range = std::equal_range(m_endings.begin(), m_endings.end(), Ending{rank, 0, 0},
                                        [](const Ending& x, const Ending& y) { return x.four < y.four; });
    return {range.first, range.second};
}

bool PastLines::Holds(const std::uint8_t* rec) const
{
    std::uint8_t numbers[6];
    std::uint64_t mask = 0;
    if (DistinctNumbers(rec, numbers, mask) != 6)
        return false;
    for (const Ending& x : StartingWith(numbers))
        if (x.fifth == numbers[4])
            return (x.sixth & Bit(numbers[5])) != 0;
    return false;
}

// ---- the tables of a search -------------------------------------------------------------------

ExtraTables::ExtraTables(const ExtraConditions& c, std::shared_ptr<const ClosenessIndex> closeness) : m_c(c)
{
    m_on = {c.sumOn(), c.acOn(), c.winnersOn(), c.closenessOn()};
    for (bool on : m_on)
        m_count += on ? 1 : 0;
    if (c.backTest) {
        for (const auto& draw : c.pastDraws) {
            std::uint8_t numbers[6];
            std::uint64_t mask = 0;
            DistinctNumbers(draw.data(), numbers, mask);
            m_drawMasks.push_back(mask);
        }
        return;
    }
    if (on(ConditionId::PastWinners))
        m_winners = std::make_unique<PastLines>(c.pastDraws);
    if (on(ConditionId::Closeness))
        m_closeness = closeness ? std::move(closeness)
                                : std::make_shared<const ClosenessIndex>(c.pastDraws, std::max(c.maxShared, 0));
}

ExtraFilter::ExtraFilter(const ExtraTables& tables) : m_t(tables)
{
    m_closeness.index = m_t.m_closeness.get();
}

int ExtraFilter::PassesRecord(const std::uint8_t* rec, std::int64_t r, std::uint8_t* meets) const
{
    const ExtraConditions& c = m_t.m_c;
    std::array<bool, kExtraKinds> met{};
    if (m_t.m_on[0]) {
        int sum = 0;
        for (int k = 0; k < 6; ++k)
            sum += rec[k];
        met[0] = sum >= c.sumMin && sum <= c.sumMax;
    }
    if (m_t.m_on[1]) {
        const int ac = AcValue(rec);
        met[1] = ac >= c.acMin && ac <= c.acMax;
    }
    if (c.backTest && (m_t.m_on[2] || m_t.m_on[3])) {
        std::uint8_t numbers[6];
        std::uint64_t mask = 0;
        DistinctNumbers(rec, numbers, mask);
        int most = 0;
        const std::int64_t known = std::min<std::int64_t>(r, static_cast<std::int64_t>(m_t.m_drawMasks.size()));
        for (std::int64_t j = 0; j < known; ++j)
            most = std::max(most, std::popcount(mask & m_t.m_drawMasks[static_cast<size_t>(j)]));
        met[2] = most <= 5;
        met[3] = most <= c.maxShared;
    } else {
        if (m_t.m_on[2])
            met[2] = !m_t.m_winners->Holds(rec);
        if (m_t.m_on[3])
            met[3] = !m_t.m_closeness->TooClose(rec);
    }
    int passes = 0, slot = 0;
    for (int kind = 0; kind < kExtraKinds; ++kind) {
        if (!m_t.m_on[static_cast<size_t>(kind)])
            continue;
        passes += met[static_cast<size_t>(kind)] ? 1 : 0;
        if (meets)
            meets[slot] = met[static_cast<size_t>(kind)] ? 1 : 0;
        ++slot;
    }
    return passes;
}

// The full-table side runs inside the fused pass, which is taken only on processors with a
// population-count instruction.
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#pragma GCC push_options
#pragma GCC target("popcnt")
#elif defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#pragma clang attribute push(__attribute__((target("popcnt"))), apply_to = function)
#endif

namespace {

// The subsets of four positions by size, as bit patterns.
struct FourSubsets {
    unsigned pick[5][6] = {};
    int count[5] = {};
    constexpr FourSubsets()
    {
        for (unsigned subset = 0; subset < 16; ++subset) {
            int size = 0;
            for (int i = 0; i < 4; ++i)
                size += (subset >> i) & 1;
            pick[size][count[size]++] = subset;
        }
    }
};
constexpr FourSubsets kFour;

} // namespace

void ExtraFilter::PrepareFour(Closeness& c, const std::uint8_t* q) const
{
    const int k = c.index->threshold();
    // A subset's colex rank is the sum of C(q[i] - 1, place of q[i] in the subset).
    std::uint32_t term[4][5];
    std::uint64_t bit[4], q4 = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 1; j <= 4; ++j)
            term[i][j] = kBinom.c[q[i] - 1][j];
        bit[i] = Bit(q[i]);
        q4 |= bit[i];
    }
    // Every subset of the four by its positions as bits: its colex rank and its numbers as bits.
    std::uint32_t ranks[16];
    std::uint64_t masks[16];
    ranks[0] = 0;
    masks[0] = 0;
    for (unsigned pick = 1; pick < 16; ++pick) {
        const int top = std::bit_width(pick) - 1; // the largest number of the subset takes the last place
        const unsigned rest = pick & ~(1u << top);
        ranks[pick] = ranks[rest] + term[top][std::popcount(pick)];
        masks[pick] = masks[rest] | bit[top];
    }
    auto rankOf = [&](unsigned pick, std::uint64_t& mask) {
        mask = masks[pick];
        return ranks[pick];
    };
    c.fail4 = false;
    c.union4 = 0;
    c.candidates = 0;
    if (k <= 4)
        for (int s = 0; s < kFour.count[k]; ++s) {
            std::uint64_t subsetMask = 0;
            const std::uint64_t u = c.index->Union(k, rankOf(kFour.pick[k][s], subsetMask));
            c.union4 |= u;
            c.fail4 = c.fail4 || (u & (q4 & ~subsetMask)) != 0;
        }
    if (k >= 1)
        for (int s = 0; s < kFour.count[k - 1]; ++s) {
            std::uint64_t subsetMask = 0;
            const std::uint32_t rank = rankOf(kFour.pick[k - 1][s], subsetMask);
            const std::uint64_t u = c.index->Union(k - 1, rank);
            if (u >> (q[3] + 1)) {
                // Can still grow into a k-subset of a draw with a fifth number above the four.
                c.candidateUnion[c.candidates] = u;
                c.candidateRank[c.candidates++] = rank;
            }
        }
    if (c.index->HasRows()) {
        // The rows lie by e: one pass over each candidate's row serves every fifth number.
        for (int e = q[3] + 1; e <= 45; ++e)
            c.hitAt[e] = c.union4;
        for (int t = 0; t < c.candidates; ++t) {
            const std::uint64_t* row = c.index->Row(c.candidateRank[t]);
            for (int e = q[3] + 1; e <= 45; ++e)
                c.hitAt[e] |= row[e];
        }
    }
}

inline std::uint64_t ExtraFilter::AllowedSixth(const Closeness& c, int e) const
{
    if (c.fail4 || ((c.union4 >> e) & 1))
        return 0; // the five numbers alone share too much with a draw
    if (c.index->HasRows())
        return ~c.hitAt[e] & kNumbers;
    std::uint64_t hit = c.union4;
    {
        // The sparse table lies far apart in memory: read it only where a draw can answer.
        for (int t = 0; t < c.candidates; ++t)
            if ((c.candidateUnion[t] >> e) & 1)
                hit |= c.index->RowUnion(c.candidateRank[t], e);
    }
    return ~hit & kNumbers;
}

void ExtraFilter::PrepareForPrefix(const std::uint8_t* p)
{
    const ExtraConditions& c = m_t.m_c;
    const int e = p[4];
    if (p[0] != m_four[0] || p[1] != m_four[1] || p[2] != m_four[2] || p[3] != m_four[3]) {
        // What the first four numbers decide, once for all the prefixes that share them.
        std::copy(p, p + 4, m_four);
        // Differences as bits: the four numbers mirrored into the top bits, shifted down by 63 - x,
        // give the differences x - p[i].
        m_mirrored4 = 0;
        m_differences4 = 0;
        for (int i = 0; i < 4; ++i) {
            m_differences4 |= m_mirrored4 >> (63 - p[i]);
            m_mirrored4 |= Bit(63 - p[i]);
        }
        if (m_t.m_winners)
            m_winnersAfterFour = m_t.m_winners->StartingWith(p);
        if (m_closeness.index)
            PrepareFour(m_closeness, p);
    }
    if (m_t.m_on[1]) {
        // The prefix's ten differences; a sixth number f adds f - p[i] for each i.
        const std::uint64_t differences = m_differences4 | (m_mirrored4 >> (63 - e));
        const int have = std::popcount(differences);
        // A sixth number f adds 1 + (0..4) new differences: f - p[0] is always new (larger than
        // any difference of the prefix), f - p[i] for i = 1..4 where it is absent. The AC value
        // stays in range when those 0..4 lie in [lowest, highest].
        const int lowest = std::max(c.acMin + 5 - have - 1, 0), highest = std::min(c.acMax + 5 - have - 1, 4);
        if (lowest > highest) {
            m_mask[1] = 0;
        } else if (lowest == 0 && highest == 4) {
            m_mask[1] = kNumbers;
        } else {
            // For every f at once: bit f of (absent << p[i]) says f - p[i] is new; the four masks
            // are added bit-sliced, and "at least n of them" read off the sum's bits.
            const std::uint64_t absent = ~differences;
            const std::uint64_t a1 = absent << p[1], a2 = absent << p[2], a3 = absent << p[3], a4 = absent << p[4];
            const std::uint64_t x12 = a1 ^ a2, x34 = a3 ^ a4, c12 = a1 & a2, c34 = a3 & a4;
            const std::uint64_t bit0 = x12 ^ x34, carry = x12 & x34;
            const std::uint64_t bit1 = c12 ^ c34 ^ carry, bit2 = c12 & c34; // 4 only when all four
            const std::uint64_t atLeast[6] = {
                ~std::uint64_t{0}, bit0 | bit1 | bit2, bit1 | bit2, (bit1 & bit0) | bit2, bit2, 0};
            m_mask[1] = atLeast[lowest] & ~atLeast[highest + 1] & (kNumbers & ~((Bit(e) << 1) - 1));
        }
    }
    if (m_t.m_winners) {
        // Nearly always no draw begins with these four numbers.
        std::uint64_t allowed = kNumbers;
        for (const PastLines::Ending& x : m_winnersAfterFour)
            if (x.fifth == e)
                allowed &= ~x.sixth;
        m_mask[2] = allowed;
    }
    if (m_closeness.index)
        m_mask[3] = AllowedSixth(m_closeness, e);
}

#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#pragma GCC pop_options
#elif defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#pragma clang attribute pop
#endif

namespace {

// Sets bits r..r+n-1 of a bitmap to the low n bits of `bits` (n <= 57; the rest of `bits` is 0).
void OrBits(std::uint64_t* words, std::int64_t r, std::uint64_t bits)
{
    const auto w = static_cast<size_t>(r >> 6);
    const int shift = static_cast<int>(r & 63);
    words[w] |= bits << shift;
    words[w + 1] |= (bits >> 1) >> (63 - shift);
}

} // namespace

// The two-number prefixes are shared out among the threads, each thread with bitmaps of its own
// that are merged at the end.
std::array<FailBitmap, kExtraKinds> BuildFailBitmaps(const ExtraTables& tables,
                                                     const std::array<bool, kExtraKinds>& kinds, int threads)
{
    const std::vector<PrefixPair>& pairs = PrefixPairs();
    threads = ScanThreads(threads);
    using Bitmaps = std::array<std::vector<std::uint64_t>, kExtraKinds>;
    std::vector<Bitmaps> own(static_cast<size_t>(threads));
    for (Bitmaps& maps : own)
        for (int kind = 0; kind < kExtraKinds; ++kind)
            if (kinds[static_cast<size_t>(kind)])
                maps[static_cast<size_t>(kind)].assign(kFailBitmapWords, 0);
    std::atomic<size_t> next{0};
    std::atomic<size_t> nextOwn{1}; // the calling thread works into own[0], each helper into one of its own
    RunOnThreads(threads, [&](bool caller) {
        Bitmaps& maps = own[caller ? 0 : nextOwn.fetch_add(1, std::memory_order_relaxed)];
        ExtraFilter filter(tables);
        std::uint8_t prefix[5];
        for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < pairs.size();) {
            const PrefixPair& pair = pairs[k];
            prefix[0] = pair.a;
            prefix[1] = pair.b;
            std::int64_t r = pair.first;
            for (int c = pair.b + 1; c <= 42; ++c)
                for (int d = c + 1; d <= 43; ++d)
                    for (int e = d + 1; e <= 44; ++e) {
                        prefix[2] = static_cast<std::uint8_t>(c);
                        prefix[3] = static_cast<std::uint8_t>(d);
                        prefix[4] = static_cast<std::uint8_t>(e);
                        filter.PrepareForPrefix(prefix);
                        const int run = 45 - e;
                        const std::uint64_t inRun = (std::uint64_t{1} << run) - 1;
                        for (int kind = 0; kind < kExtraKinds; ++kind)
                            if (kinds[static_cast<size_t>(kind)])
                                OrBits(maps[static_cast<size_t>(kind)].data(), r,
                                       (~filter.KindMask(kind) >> (e + 1)) & inRun);
                        r += run;
                    }
        }
    });
    Bitmaps out = std::move(own[0]);
    for (size_t t = 1; t < own.size(); ++t)
        for (int kind = 0; kind < kExtraKinds; ++kind) {
            std::vector<std::uint64_t>& into = out[static_cast<size_t>(kind)];
            const std::vector<std::uint64_t>& from = own[t][static_cast<size_t>(kind)];
            for (size_t w = 0; w < from.size(); ++w)
                into[w] |= from[w];
        }
    return out;
}

void CombineFailBitmaps(const std::vector<const FailBitmap*>& maps, std::vector<std::uint8_t>& misses, FailBitmap& any)
{
    misses.assign(kFailBitmapWords * 64 + 8, 0);
    any.assign(kFailBitmapWords, 0);
    for (size_t w = 0; w < kFailBitmapWords; ++w) {
        std::uint64_t word[8] = {};
        std::uint64_t either = 0;
        for (const std::vector<std::uint64_t>* map : maps) {
            const std::uint64_t bits = (*map)[w];
            either |= bits;
            for (int b = 0; b < 8; ++b)
                word[b] += kSpread.v[(bits >> (8 * b)) & 0xFF];
        }
        any[w] = either;
        std::memcpy(misses.data() + 64 * w, word, sizeof word);
    }
}

} // namespace search
