// The fused pass's prefix kernels: the full table's records of a range of two-number prefixes,
// generated in the order BuildFullCombinationTable writes them. For every prefix of five numbers the
// line states are worked out once for the two cases the sixth number can make (it adds 0 or 1 to
// each line's count). From them each condition gives, as bits, the sixth numbers for which it
// fails: a group none of whose lines can change fails for all of them or for none; a group that can
// change is worked out once for each class of sixth numbers that touch the same of its lines; a
// special or extra condition reads its set off the prefix. A record's miss count is how many of
// these sets hold its sixth number, plus the groups that fail throughout, counted in bytes, one per
// record.
//
// The helpers below are always inlined into the kernel: the tables they fill are the kernel's
// locals, which no store of the pass can alias.

#include "fusedkernel.h"

#include <stdexcept>

#if QB_HAVE_SSE2
QB_POPCNT_BEGIN
namespace search::fused {
namespace {

constexpr std::uint64_t kSixthNumbers = (std::uint64_t{1} << 46) - 1; // bits 0..45

// One record in a histogram of miss counts below 16 packed into the bytes of two words.
struct HistUnits {
    std::uint64_t low[16] = {}, high[16] = {};
    constexpr HistUnits()
    {
        for (int m = 0; m < 8; ++m) {
            low[m] = std::uint64_t{1} << (8 * m);
            high[m + 8] = std::uint64_t{1} << (8 * m);
        }
    }
};
constexpr HistUnits kHistUnit;

inline std::uint64_t LoadWord(const std::uint8_t* at)
{
    std::uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The special conditions' fail sets, worked out once per kernel call.
struct SpecialFails {
    // The ratio condition's fail set by the fixed and long-absent numbers among the five.
    std::uint64_t ratio[6][6] = {};
    // The consecutive condition by the adjacent pairs and runs of three of a line: all ones when it fails.
    std::uint64_t consecutive[6][6] = {};
};

QB_ALWAYS_INLINE void BuildSpecialFails(const FusedPlan& p, SpecialFails& out)
{
    // The sixth numbers of each ratio kind (2: fixed, 1: long absent).
    std::uint64_t kindSixth[4] = {};
    for (int n = 1; n <= 45; ++n)
        kindSixth[((p.fixMask >> n) & 1) * 2 + ((p.coolMask >> n) & 1)] |= std::uint64_t{1} << n;
    for (int fc = 0; fc <= 5; ++fc)
        for (int cc = 0; cc <= 5; ++cc)
            for (int k = 0; k < 4; ++k)
                if (!p.ratioOk[fc + (k >> 1)][cc + (k & 1)])
                    out.ratio[fc][cc] |= kindSixth[k];
    for (int x1 = 0; x1 <= 5; ++x1)
        for (int x2 = 0; x2 <= 5; ++x2) {
            const bool ok = (p.consecOk[0] && x1 == 0) || (p.consecOk[1] && x1 == 1 && x2 == 0) ||
                            (p.consecOk[2] && x1 == 2 && x2 == 0);
            out.consecutive[x1][x2] = ok ? 0 : ~std::uint64_t{0};
        }
}

// The extra conditions: the sum's fail set comes from the prefix's sum, each other one's from its
// bitmap over the full table. Records mode with two or more bitmaps: their miss counts are added a
// word of records at a time, and one bitmap says which records fail any of them.
struct ExtraInputs {
    bool on = false, sumOn = false;
    const std::uint64_t* bits[kExtraKinds] = {};
    int bitCount = 0;
    const std::uint8_t* misses = nullptr;
    const std::uint64_t* any = nullptr;
};

template <FusedMode kMode> QB_ALWAYS_INLINE ExtraInputs ExtraInputsOf(const FusedPlan& p, const FusedSink& sink)
{
    ExtraInputs x;
    x.on = p.extra != nullptr;
    if (!x.on)
        return x;
    if (!sink.extraBits)
        throw std::logic_error("the full-table pass needs the extra conditions' bitmaps");
    x.sumOn = p.extra->on(ConditionId::SumRange);
    for (int kind = ExtraSlot(ConditionId::AcRange); kind < kExtraKinds; ++kind)
        if (p.extra->onSlot(kind))
            x.bits[x.bitCount++] = sink.extraBits->bits[static_cast<size_t>(kind)]->data();
    if constexpr (kMode == FusedMode::Records) {
        if (sink.extraBits->misses) {
            x.misses = sink.extraBits->misses->data();
            x.any = sink.extraBits->any->data();
        }
    }
    return x;
}

// The groups' tables, copied out of the plan.
struct GroupTables {
    int count = 0;
    std::uint64_t mask[kMaxLanes], accept[kMaxLanes];
    int firstLane[kMaxLanes], lanes[kMaxLanes], classFirst[kMaxLanes + 1];
    const std::uint64_t* classLanes = nullptr;
    const std::uint64_t* classSixth = nullptr;
};

QB_ALWAYS_INLINE void CopyGroupTables(const FusedPlan& p, GroupTables& g)
{
    g.count = static_cast<int>(p.groupMask.size());
    for (int k = 0; k < g.count; ++k) {
        g.mask[k] = p.groupMask[static_cast<size_t>(k)];
        g.accept[k] = p.groupAccept[static_cast<size_t>(k)];
        g.firstLane[k] = p.groupFirstLane[static_cast<size_t>(k)];
        g.lanes[k] = p.groupLanes[static_cast<size_t>(k)];
        g.classFirst[k] = p.classFirst[static_cast<size_t>(k)];
    }
    g.classFirst[g.count] = p.classFirst[static_cast<size_t>(g.count)];
    g.classLanes = p.classLanes.data();
    g.classSixth = p.classSixth.data();
}

// The fail sets of groups of many classes, kept by their lanes' states (a key never 0: some lane changes).
struct KeptFail {
    std::uint64_t key = 0, fail = 0;
};
constexpr int kKeptBits = 12;
constexpr size_t kKeptSlots = size_t{1} << kKeptBits;

// One prefix of five numbers: its last number, the records that share it, and their sixth numbers as bits.
struct Prefix {
    int e = 0;
    int run = 0;
    std::uint64_t sixth = 0;
};

// The fail sets of the conditions that depend on the sixth number, for the prefix at hand.
struct FailSets {
    std::uint64_t fails[kMaxLanes + 8];
    int count = 0;
    std::uint64_t any = 0;
};

template <FusedMode kMode>
QB_ALWAYS_INLINE void Varies(FailSets& f, std::uint64_t fail, int slot, std::int64_t* alone, const Prefix& x)
{
    f.fails[f.count++] = fail;
    f.any |= fail;
    if constexpr (kMode == FusedMode::PerCondition)
        alone[slot] += x.run - Pop(fail & x.sixth);
}

// The groups that fail or hold whatever the sixth number is go into `constant`; the others are listed
// in varyGroup with their state without the sixth number. Returns how many were listed.
template <FusedMode kMode>
QB_ALWAYS_INLINE int SplitGroups(const GroupTables& g, std::uint64_t h0, std::uint64_t flip, const Prefix& x,
                                 int& constant, int* varyGroup, int* varyFail, std::int64_t* alone)
{
    int nv = 0;
    for (int k = 0; k < g.count; ++k) {
        const std::uint64_t mask = g.mask[k];
        const int baseFail = 1 - static_cast<int>((g.accept[k] >> Pop(h0 & mask)) & 1u);
        if (flip & mask) {
            varyGroup[nv] = k;
            varyFail[nv++] = baseFail;
        } else {
            constant += baseFail;
            if constexpr (kMode == FusedMode::PerCondition)
                alone[k] += (1 - baseFail) * x.run;
        }
    }
    return nv;
}

// The special conditions' fail sets for the prefix whose five numbers are m5 (as bits).
template <bool kRatio, bool kFinal, bool kConsecutive, FusedMode kMode>
QB_ALWAYS_INLINE void AddSpecialFails(const FusedPlan& p, const SpecialFails& sf, std::uint64_t m5, const Prefix& x,
                                      FailSets& f, std::int64_t* alone)
{
    if constexpr (kRatio)
        Varies<kMode>(f, sf.ratio[Pop(m5 & p.fixMask)][Pop(m5 & p.coolMask)], p.ratioSlot, alone, x);
    if constexpr (kConsecutive) {
        const int e = x.e;
        const std::uint64_t adjacent = m5 & (m5 >> 1);
        const int r1 = Pop(adjacent), r2 = Pop(adjacent & (m5 >> 2));
        const int r1f = r1 + 1, r2f = r2 + static_cast<int>((m5 >> (e - 1)) & 1);
        const std::uint64_t next = std::uint64_t{1} << (e + 1);
        Varies<kMode>(f, (sf.consecutive[r1f][r2f] & next) | (sf.consecutive[r1][r2] & x.sixth & ~next),
                      p.consecutiveSlot, alone, x);
    }
    if constexpr (kFinal) {
        int digitCount[10] = {};
        int figure = 0;
        for (int dd = 0; dd < 10; ++dd) {
            digitCount[dd] = Pop(m5 & p.digitMask[dd]);
            figure += digitCount[dd] == 2 ? 1 : 0;
        }
        std::uint64_t failForCount[6] = {};
        for (int cnt = 0; cnt <= 5; ++cnt) {
            const int f2 = figure + (cnt == 1 ? 1 : 0) - (cnt == 2 ? 1 : 0);
            // cnt == 2 with no pair among the five cannot occur; its slot is
            // never read, but must not index before the table either.
            failForCount[cnt] = f2 >= 0 && p.finalOk[f2] ? 0 : ~std::uint64_t{0};
        }
        std::uint64_t fail = 0;
        for (int dd = 0; dd < 10; ++dd)
            fail |= failForCount[digitCount[dd]] & p.digitMask[dd];
        Varies<kMode>(f, fail, p.finalSlot, alone, x);
    }
}

// The fail sets of the groups that the sixth number can change.
template <FusedMode kMode>
QB_ALWAYS_INLINE void AddVaryingGroups(const GroupTables& g, KeptFail* kept, std::uint64_t h0, std::uint64_t flip,
                                       const int* varyGroup, const int* varyFail, int nv, const Prefix& x, FailSets& f,
                                       std::int64_t* alone)
{
    for (int k = 0; k < nv; ++k) {
        const int group = varyGroup[k], baseFail = varyFail[k];
        const std::uint64_t mask = g.mask[group];
        const std::uint64_t accept = g.accept[group];
        const std::uint64_t held = h0 & mask, lanes = flip & mask;
        // Sixth numbers that touch none of the lanes that change leave the group as it is.
        std::uint64_t fail = std::uint64_t{0} - static_cast<std::uint64_t>(baseFail);
        const int firstLane = g.firstLane[group];
        KeptFail* slot = nullptr;
        std::uint64_t key = 0;
        if (firstLane >= 0) {
            // The set depends only on the states of the group's lanes.
            const int width = g.lanes[group];
            key = (held >> firstLane) | ((lanes >> firstLane) << width);
            slot = &kept[static_cast<size_t>(group) * kKeptSlots + ((key * 0x9E3779B97F4A7C15u) >> (64 - kKeptBits))];
            if (slot->key == key) {
                Varies<kMode>(f, slot->fail, group, alone, x);
                continue;
            }
        }
        // Every class, whether it touches a changing lane or not: a loop of a
        // fixed length is cheaper than the mispredicted exits of a loop over bits.
        for (int j = g.classFirst[group]; j < g.classFirst[group + 1]; ++j) {
            const int classFail = 1 - static_cast<int>((accept >> Pop(held ^ (lanes & g.classLanes[j]))) & 1u);
            fail ^= (std::uint64_t{0} - static_cast<std::uint64_t>(classFail ^ baseFail)) & g.classSixth[j];
        }
        if (slot)
            *slot = {key, fail};
        Varies<kMode>(f, fail, group, alone, x);
    }
}

// The extra conditions' fail sets for the prefix (sum5: the sum of its five numbers; r: its first record).
template <FusedMode kMode>
QB_ALWAYS_INLINE void AddExtraFails(const FusedPlan& p, const ExtraInputs& extra, int sum5, std::int64_t r,
                                    const Prefix& x, FailSets& f, std::int64_t* alone)
{
    int slot = p.extraSlot;
    if (extra.sumOn)
        Varies<kMode>(f, p.sumFail[static_cast<size_t>(sum5)], slot++, alone, x);
    // Bits of the records after the run land above bit 45, where nothing reads them.
    if (extra.misses)
        f.any |= FailBitsFrom(extra.any, r) << (x.e + 1);
    else
        for (int k = 0; k < extra.bitCount; ++k)
            Varies<kMode>(f, FailBitsFrom(extra.bits[k], r) << (x.e + 1), slot++, alone, x);
}

// Records mode: the histogram of miss counts. With fewer than 16 miss counts it is counted in the
// bytes of two words (one byte per miss count) and added to `counts` before any byte can overflow,
// instead of one increment in memory per record, whose chain of loads and stores bounds the pass.
struct MissHistogram {
    explicit MissHistogram(int requiredCount, bool records)
        : counts(records ? static_cast<size_t>(requiredCount) + 1 : 0, 0), required(requiredCount),
          packed(records && requiredCount < 16)
    {}
    QB_ALWAYS_INLINE void flush()
    {
        for (int k = 0; k < 8 && k <= required; ++k)
            counts[static_cast<size_t>(k)] += static_cast<std::int64_t>((low >> (8 * k)) & 0xFF);
        for (int k = 0; k < 8 && k + 8 <= required; ++k)
            counts[static_cast<size_t>(k + 8)] += static_cast<std::int64_t>((high >> (8 * k)) & 0xFF);
        low = high = 0;
        pending = 0;
    }
    // After a run of `run` records (at most 40 a prefix: no byte passes 255).
    QB_ALWAYS_INLINE void ran(int run)
    {
        if (packed) {
            pending += run;
            if (pending > 200)
                flush();
        }
    }

    std::vector<std::int64_t> counts;
    int required;
    bool packed;
    std::uint64_t low = 0, high = 0;
    int pending = 0;
};

// Records mode: the miss counts of the run, record j (sixth number e + 1 + j) in byte j, written to
// the miss counts (out, when wanted) and the histogram; the found records collected. histWords says
// how: the histogram in one word (miss counts below 8), two words (below 16) or in memory. No byte
// can carry into the next: each adds at most `required` ones.
QB_ALWAYS_INLINE void WriteRun(const FailSets& f, const ExtraInputs& extra, int constant, const Prefix& x,
                               std::int64_t r, std::int32_t* sum, int histWords, MissHistogram& hist, FusedSink& sink,
                               std::uint8_t* rec)
{
    const int e = x.e, run = x.run;
    std::uint64_t missWords[5];
    const std::uint64_t base = 0x0101010101010101u * static_cast<std::uint64_t>(constant);
    // The extra conditions' counts of the records after the run land in bytes past it, which nothing reads.
    const std::uint8_t* const extraAt = extra.misses ? extra.misses + r : nullptr;
    std::uint64_t w0 = base + (extraAt ? LoadWord(extraAt) : 0);
    for (int i = 0; i < f.count; ++i)
        w0 += kSpread.v[(f.fails[i] >> (e + 1)) & 0xFF];
    missWords[0] = w0;
    for (int w = 1; w < (run + 7) >> 3; ++w) {
        std::uint64_t word = base + (extraAt ? LoadWord(extraAt + 8 * w) : 0);
        for (int i = 0; i < f.count; ++i)
            word += kSpread.v[(f.fails[i] >> (e + 1 + 8 * w)) & 0xFF];
        missWords[w] = word;
    }
    const auto* miss = reinterpret_cast<const std::uint8_t*>(missWords);
    std::int32_t* const out = sum ? sum + r : nullptr;
    switch (out ? histWords : histWords + 3) {
    case 1:
        for (int j = 0; j < run; ++j) {
            out[j] = miss[j];
            hist.low += kHistUnit.low[miss[j]];
        }
        break;
    case 2:
        for (int j = 0; j < run; ++j) {
            out[j] = miss[j];
            hist.low += kHistUnit.low[miss[j]];
            hist.high += kHistUnit.high[miss[j]];
        }
        break;
    case 4:
        for (int j = 0; j < run; ++j)
            hist.low += kHistUnit.low[miss[j]];
        break;
    case 5:
        for (int j = 0; j < run; ++j) {
            hist.low += kHistUnit.low[miss[j]];
            hist.high += kHistUnit.high[miss[j]];
        }
        break;
    default:
        for (int j = 0; j < run; ++j) {
            if (out)
                out[j] = miss[j];
            ++hist.counts[miss[j]];
        }
        break;
    }
    if (constant == 0)
        for (std::uint64_t z = ~f.any & x.sixth; z; z &= z - 1) {
            rec[5] = static_cast<std::uint8_t>(std::countr_zero(z));
            Collect(sink, rec);
        }
    hist.ran(run);
}

template <int NC, bool kRatio, bool kFinal, bool kConsecutive, FusedMode kMode>
void FusedPrefixes(const FusedPlan& p, FusedSink& sink, int firstPair, int endPair, PassPace::Thread& pace)
{
    __m128i lo[NC], hi[NC];
    LoadBounds<NC>(p, lo, hi);
    SpecialFails special;
    BuildSpecialFails(p, special);
    const ExtraInputs extra = ExtraInputsOf<kMode>(p, sink);
    GroupTables groups;
    CopyGroupTables(p, groups);
    const int required = sink.required;
    MissHistogram hist(required, kMode == FusedMode::Records);
    std::int64_t matches = 0;
    std::int64_t* const alone = sink.alone;
    std::int32_t* const sum = sink.sum;
    const int histWords = kMode != FusedMode::Records ? 0 : required < 8 ? 1 : required < 16 ? 2 : 3;
    std::vector<KeptFail> kept;
    for (int g = 0; g < groups.count; ++g)
        if (groups.firstLane[g] >= 0) {
            kept.resize(static_cast<size_t>(groups.count) * kKeptSlots);
            break;
        }
    FailSets f;
    int varyGroup[kMaxLanes], varyFail[kMaxLanes];

    Lanes<NC> zero, one;
    for (int i = 0; i < NC; ++i) {
        zero.v[i] = _mm_setzero_si128();
        one.v[i] = _mm_set1_epi8(1);
    }
    const std::vector<PrefixPair>& pairs = PrefixPairs();
    std::int64_t r = firstPair < endPair ? pairs[static_cast<size_t>(firstPair)].first : 0;
    std::uint8_t rec[6];
    for (int pi = firstPair; pi < endPair; ++pi) {
        pace.at();
        const PrefixPair& pair = pairs[static_cast<size_t>(pi)];
        const int a = pair.a, b = pair.b;
        const Lanes<NC> s2 = AddLanes(AddLanes(zero, p.add[0][a]), p.add[1][b]);
        const std::uint64_t m2 = (std::uint64_t{1} << a) | (std::uint64_t{1} << b);
        rec[0] = static_cast<std::uint8_t>(a);
        rec[1] = static_cast<std::uint8_t>(b);
        for (int c = b + 1; c <= 42; ++c) {
            const int sum3 = a + b + c;
            const Lanes<NC> s3 = AddLanes(s2, p.add[2][c]);
            const std::uint64_t m3 = m2 | (std::uint64_t{1} << c);
            rec[2] = static_cast<std::uint8_t>(c);
            for (int d = c + 1; d <= 43; ++d) {
                const int sum4 = sum3 + d;
                const Lanes<NC> s4 = AddLanes(s3, p.add[3][d]);
                const std::uint64_t m4 = m3 | (std::uint64_t{1} << d);
                rec[3] = static_cast<std::uint8_t>(d);
                for (int e = d + 1; e <= 44; ++e) {
                    const Lanes<NC> s5 = AddLanes(s4, p.add[4][e]);
                    const std::uint64_t m5 = m4 | (std::uint64_t{1} << e);
                    rec[4] = static_cast<std::uint8_t>(e);
                    const Prefix x{e, 45 - e, (~std::uint64_t{0} << (e + 1)) & kSixthNumbers};

                    // Line states with the sixth number adding 0 (h0) or 1 (h0 ^ flip) to each count.
                    Lanes<NC> s5p;
                    for (int i = 0; i < NC; ++i)
                        s5p.v[i] = _mm_add_epi8(s5.v[i], one.v[i]);
                    const std::uint64_t h0 = HoldingLines<NC>(s5, lo, hi);
                    const std::uint64_t flip = h0 ^ HoldingLines<NC>(s5p, lo, hi);

                    int constant = required - p.conditions; // misses of every record of the prefix
                    f.count = 0;
                    f.any = 0;
                    const int nv = SplitGroups<kMode>(groups, h0, flip, x, constant, varyGroup, varyFail, alone);
                    if constexpr (kMode == FusedMode::Count) {
                        // A group that fails whatever the sixth number is fails every record here.
                        if (constant > 0) {
                            r += x.run;
                            continue;
                        }
                    }
                    AddSpecialFails<kRatio, kFinal, kConsecutive, kMode>(p, special, m5, x, f, alone);
                    if constexpr (kMode == FusedMode::Count) {
                        // A special condition that no sixth number can meet fails every record here.
                        if ((f.any & x.sixth) == x.sixth) {
                            r += x.run;
                            continue;
                        }
                    }
                    AddVaryingGroups<kMode>(groups, kept.data(), h0, flip, varyGroup, varyFail, nv, x, f, alone);
                    if (extra.on)
                        AddExtraFails<kMode>(p, extra, sum4 + e, r, x, f, alone);

                    if constexpr (kMode != FusedMode::Records) {
                        if (constant == 0)
                            matches += Pop(~f.any & x.sixth);
                    } else {
                        WriteRun(f, extra, constant, x, r, sum, histWords, hist, sink, rec);
                    }
                    r += x.run;
                }
            }
        }
        pace.done(pair.count);
    }
    if constexpr (kMode == FusedMode::Records) {
        if (hist.packed)
            hist.flush();
        for (int k = 0; k <= required; ++k)
            sink.hist[k] += hist.counts[static_cast<size_t>(k)];
    } else {
        sink.matches += matches;
    }
}

template <int NC, FusedMode kMode> PrefixKernel SelectKernel(const FusedPlan& p)
{
    const int kind = (p.ratio ? 4 : 0) | (p.finalDigit ? 2 : 0) | (p.consecutive ? 1 : 0);
    switch (kind) {
    case 0:
        return &FusedPrefixes<NC, false, false, false, kMode>;
    case 1:
        return &FusedPrefixes<NC, false, false, true, kMode>;
    case 2:
        return &FusedPrefixes<NC, false, true, false, kMode>;
    case 3:
        return &FusedPrefixes<NC, false, true, true, kMode>;
    case 4:
        return &FusedPrefixes<NC, true, false, false, kMode>;
    case 5:
        return &FusedPrefixes<NC, true, false, true, kMode>;
    case 6:
        return &FusedPrefixes<NC, true, true, false, kMode>;
    default:
        return &FusedPrefixes<NC, true, true, true, kMode>;
    }
}

template <FusedMode kMode> PrefixKernel SelectKernel(const FusedPlan& p)
{
    switch (p.chunks) {
    case 1:
        return SelectKernel<1, kMode>(p);
    case 2:
        return SelectKernel<2, kMode>(p);
    case 3:
        return SelectKernel<3, kMode>(p);
    default:
        return SelectKernel<4, kMode>(p);
    }
}

} // namespace

PrefixKernel SelectPrefixKernel(const FusedPlan& p, FusedMode mode)
{
    switch (mode) {
    case FusedMode::Records:
        return SelectKernel<FusedMode::Records>(p);
    case FusedMode::Count:
        return SelectKernel<FusedMode::Count>(p);
    default:
        return SelectKernel<FusedMode::PerCondition>(p);
    }
}

} // namespace search::fused
QB_POPCNT_END
#endif // QB_HAVE_SSE2
