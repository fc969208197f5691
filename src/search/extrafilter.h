#pragma once
// The extra conditions: the sum of the six numbers, the AC value, past first-prize lines and
// closeness to past draws. Each one that is on counts as one more required condition, like a
// special condition read from check boxes.
//
// ExtraTables holds what the conditions need, built once per search (the closeness index over the
// past draws); an ExtraFilter is a cheap cursor over it, one per scanning thread. A record scan
// asks PassesRecord for each record. The full-table pass reads the sum off each prefix's sum and
// the others from bitmaps over the table (BuildFailBitmaps), which PrepareForPrefix fills, called
// once for every prefix of five numbers. What is worth keeping between searches (the closeness
// index, the bitmaps) is kept by the caller's SearchContext, not here.

#include "conditionid.h"
#include "fulltable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace search {

constexpr int kSumLowest = 21;   // 1+2+3+4+5+6
constexpr int kSumHighest = 255; // 40+41+42+43+44+45
constexpr int kAcLowest = 0;
constexpr int kAcHighest = 10;
constexpr int kSharedAll = 6; // max_shared at 6: the closeness condition is off

// The six numbers of each past draw, in draw order.
using PastDraws = std::vector<std::array<std::uint8_t, 6>>;

// The extra conditions as the member sets them (the page "추가 조건"; config.ini's section "extra").
// The design values are all off.
struct ExtraSettings {
    int sumMin = kSumLowest, sumMax = kSumHighest; // the sum lies in sumMin..sumMax
    int acMin = kAcLowest, acMax = kAcHighest;     // the AC value lies in acMin..acMax
    bool excludeWinners = false;                   // not equal to the six numbers of a past draw
    int maxShared = kSharedAll;                    // at most this many numbers in common with each past draw

    // A condition is on when it can drop a line; the defaults (and wider ranges) are off.
    bool sumOn() const { return sumMin > kSumLowest || sumMax < kSumHighest; }
    bool acOn() const { return acMin > kAcLowest || acMax < kAcHighest; }
    bool winnersOn() const { return excludeWinners; }
    bool closenessOn() const { return maxShared < kSharedAll; }
    int count() const { return int(sumOn()) + int(acOn()) + int(winnersOn()) + int(closenessOn()); }

    bool operator==(const ExtraSettings&) const = default;
};

// The extra conditions as a search holds them: the settings with the draws they are held against.
struct ExtraConditions : ExtraSettings {
    PastDraws pastDraws; // needed by the past first-prize lines and the closeness
    // The table searched is the past draws themselves in draw order (a back-test): record r is held
    // only against the draws before it, the ones known when it was drawn.
    bool backTest = false;

    bool operator==(const ExtraConditions&) const = default;
};

// The AC value of a record: distinct values among the 15 differences of its pairs, minus 5. For a
// record that is not six different numbers, the differences are taken as |x - y| over its 15 pairs
// of positions (0 counting as a value).
int AcValue(const std::uint8_t* rec);

// For a line and a threshold k: does it share more than k numbers with a past draw? Built over the
// draws: for every i-subset S (i <= k) of 1..45 the union of the draws that contain S, as a bit mask.
class ClosenessIndex {
public:
    ClosenessIndex(const PastDraws& draws, int k);
    int threshold() const { return m_k; }
    // The union of the draws containing the sorted i-subset whose colex rank is `rank`. A bit set
    // small enough to stay in the cache is asked first whether any draw holds the subset at all: at
    // levels 4 and 5 most do not, and their unions lie far apart in memory.
    std::uint64_t Union(int level, std::uint32_t rank) const
    {
        return (m_present[level][rank >> 6] >> (rank & 63)) & 1 ? m_union[level][rank] : 0;
    }
    // The union of the draws containing the k-subset made of a (k-1)-subset (by colex rank) and a
    // number e above it. Laid out by (k-1)-subset, then e, so that consecutive e lie together.
    std::uint64_t RowUnion(std::uint32_t rank, int e) const
    {
        return m_rows.empty() ? m_union[m_k][rank + m_placeOfLast[e]] : m_rows[rank * 46 + static_cast<size_t>(e)];
    }
    // RowUnion reads a dense table (k of 1..4): a row of a subset no draw extends is 0.
    bool HasRows() const { return !m_rows.empty(); }
    // The dense table's row of a (k-1)-subset: RowUnion(rank, e) for every e.
    const std::uint64_t* Row(std::uint32_t rank) const { return m_rows.data() + static_cast<size_t>(rank) * 46; }
    // Any record: its distinct numbers in 1..45 share more than k with some draw.
    bool TooClose(const std::uint8_t* rec) const;
    // The memory the index holds: about 11 MB at threshold 5, 6.5 MB at 4, less below.
    std::size_t bytes() const;

private:
    int m_k;
    std::vector<std::uint64_t> m_union[6];
    std::vector<std::uint64_t> m_present[6];       // by rank: the union is not empty
    std::vector<std::uint64_t> m_rows;             // k of 1..4 (for 5 the rows would take 55 MB)
    std::array<std::uint32_t, 46> m_placeOfLast{}; // C(e - 1, k): the colex rank's term of the largest number
};

// The past draws as a set of lines, for "equal to a past draw" (sharing all six). Looked up by the
// four lowest numbers (a bit set over every four-number set, small enough to stay in the cache,
// says whether any draw begins with them), then by the fifth and sixth.
class PastLines {
public:
    explicit PastLines(const PastDraws& draws);
    struct Ending {
        std::uint32_t four = 0;  // colex rank of the four lowest numbers
        std::uint8_t fifth = 0;  // the fifth number
        std::uint64_t sixth = 0; // the sixth numbers of the draws with these five, as bits
    };
    // The draws that begin with the four ascending numbers given, by fifth number.
    std::span<const Ending> StartingWith(const std::uint8_t* four) const;
    // Any record: its numbers are six different numbers 1..45 that were drawn together.
    bool Holds(const std::uint8_t* rec) const;

private:
    std::vector<std::uint64_t> m_present; // by colex rank of the four lowest numbers
    std::vector<Ending> m_endings;        // by four, then fifth; one per five-number beginning
};

// A bitmap over the full table (in the order it is generated), with a spare word at its end so that
// FailBitsFrom may read 64 bits from any record.
using FailBitmap = std::vector<std::uint64_t>;
constexpr std::size_t kFailBitmapWords = static_cast<std::size_t>((kFullTableCount + 63) / 64) + 1;

// The extra conditions over the full table, as bits: for each condition that is read off a prefix
// of five numbers (the AC value, past first-prize lines, closeness), bit r set when record r of
// the full table fails it. Null for the sum, which the prefix's sum decides, and for conditions
// that are off.
struct FullTableFailBits {
    std::array<std::shared_ptr<const FailBitmap>, kExtraKinds> bits;
    // When asked for and two or more of those conditions are on: byte r tells how many of them
    // record r fails (8 spare bytes at the end), and bit r of `any` whether it fails any.
    std::shared_ptr<const std::vector<std::uint8_t>> misses;
    std::shared_ptr<const FailBitmap> any;
};

// Bit i of a byte spread into byte i of a word: eight records' bits as eight counts of 0 or 1.
struct ByteSpread {
    std::uint64_t v[256] = {};
    constexpr ByteSpread()
    {
        for (int x = 0; x < 256; ++x)
            for (int i = 0; i < 8; ++i)
                if ((x >> i) & 1)
                    v[x] |= std::uint64_t{1} << (8 * i);
    }
};
inline constexpr ByteSpread kSpread;

// Bits r.. of a bitmap: bit j of the answer for record r + j (at least 57 of them are the table's).
inline std::uint64_t FailBitsFrom(const std::uint64_t* words, std::int64_t r)
{
    const auto w = static_cast<size_t>(r >> 6);
    const int shift = static_cast<int>(r & 63);
    // The second word's share, shifted in two steps so that a shift of 0 takes none of it.
    return (words[w] >> shift) | ((words[w + 1] << 1) << (63 - shift));
}

class ExtraTables {
public:
    // `closeness`: the closeness index at threshold max(maxShared, 0) over c's draws, when the caller
    // has one at hand; otherwise it is built here (if the closeness condition is on).
    explicit ExtraTables(const ExtraConditions& c, std::shared_ptr<const ClosenessIndex> closeness = nullptr);
    const ExtraConditions& conditions() const { return m_c; }
    int count() const { return m_count; }
    // Whether the extra condition takes part.
    bool on(ConditionId id) const { return onSlot(ExtraSlot(id)); }
    bool onSlot(int slot) const { return m_on[static_cast<size_t>(slot)]; }

private:
    friend class ExtraFilter;
    ExtraConditions m_c;
    int m_count = 0;
    std::array<bool, kExtraKinds> m_on{}; // by slot
    std::unique_ptr<PastLines> m_winners;
    std::shared_ptr<const ClosenessIndex> m_closeness; // threshold maxShared
    std::vector<std::uint64_t> m_drawMasks;            // for the back-test: each draw's numbers as bits
};

class ExtraFilter {
public:
    explicit ExtraFilter(const ExtraTables& tables);

    // Any record r of the table searched: the extra conditions it meets, each on-condition adding 1;
    // meets[k] (when given) is set to 1 or 0 for each on-condition in order.
    int PassesRecord(const std::uint8_t* rec, std::int64_t r, std::uint8_t* meets = nullptr) const;

    // The full table: the five ascending numbers of a prefix. Prefixes sharing their first four
    // numbers with the previous call reuse what was worked out for those four. The sum is not
    // worked out here.
    void PrepareForPrefix(const std::uint8_t* prefix);
    // For the prefix prepared, by slot (ExtraSlot): the sixth numbers f (above the prefix)
    // for which the line prefix + f meets the condition; 0 for the sum and for a kind that is off.
    std::uint64_t KindMask(int kind) const { return m_mask[static_cast<size_t>(kind)]; }

private:
    struct Closeness {
        const ClosenessIndex* index = nullptr;
        // Of the four-number prefix: the lines through it already share too much, the sixth
        // numbers the fifth already rules out, and the (k-1)-subsets that can still grow into a hit.
        bool fail4 = false;
        std::uint64_t union4 = 0;
        int candidates = 0;
        std::uint64_t candidateUnion[6] = {};
        std::uint32_t candidateRank[6] = {};
        // With a dense table: the numbers a line of the four, a fifth number e and a sixth cannot
        // hold, for every e above the four.
        std::uint64_t hitAt[46] = {};
    };
    void PrepareFour(Closeness& c, const std::uint8_t* q) const;
    std::uint64_t AllowedSixth(const Closeness& c, int e) const;

    const ExtraTables& m_t;
    std::array<std::uint64_t, kExtraKinds> m_mask{}; // by slot; 0 for a kind that is off
    Closeness m_closeness;
    std::span<const PastLines::Ending> m_winnersAfterFour; // the draws that begin with the four
    // The four numbers last prepared and what they alone decide.
    std::uint8_t m_four[4] = {0, 0, 0, 0};
    std::uint64_t m_mirrored4 = 0, m_differences4 = 0;
};

// The full-table bitmaps of `kinds` (by slot; the sum is never asked for) of the conditions of
// `tables`: one pass of the per-prefix evaluation over the table on up to `threads` threads
// (0: one per processor). About 1 MB each.
std::array<FailBitmap, kExtraKinds> BuildFailBitmaps(const ExtraTables& tables,
                                                     const std::array<bool, kExtraKinds>& kinds, int threads);
// The miss counts (a byte per record, kFailBitmapWords * 64 + 8 bytes) and the union of the bitmaps given.
void CombineFailBitmaps(const std::vector<const FailBitmap*>& maps, std::vector<std::uint8_t>& misses, FailBitmap& any);

} // namespace search
