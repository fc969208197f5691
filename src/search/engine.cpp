#include "engine.h"

#include "expression.h"
#include "textsplit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <exception>
#include <system_error>
#include <thread>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QB_HAVE_SSE2 1
#else
#define QB_HAVE_SSE2 0
#endif

namespace search {
namespace {

// SUM_JOHAP_RESULT is allocated without zeroing; the fused scan writes every entry itself and
// everything else zeroes it first.
void EnsureSumZeroed(SearchState& s)
{
    if (s.tables.sumPending) {
        std::fill(s.SUM_JOHAP_RESULT.begin(), s.SUM_JOHAP_RESULT.end(), 0);
        s.tables.sumPending = false;
    }
}

inline bool InSet(const MemberLine& m, int n)
{
    return n >= 0 && n <= 45 && m.numberSet[n];
}

int NumberListValue(const MemberLine& m, const std::uint8_t* rec)
{
    int v = 0;
    for (int k = 0; k < 6; ++k) {
        const int n = (m.positionMask >> k) & 1 ? rec[k] : 0;
        v += InSet(m, n) ? 1 : 0;
    }
    return v;
}

std::u16string FormulaErrorText(const std::u16string& formula, long long index)
{
    std::u16string text = u"[수식오류] ";
    text += formula;
    text += u" - ";
    text += FromUtf8(std::to_string(index));
    return text;
}

std::u16string TallyGuardText(int miss, int requiredCount, int passes)
{
    return u"[1] " + FromUtf8(std::to_string(miss)) + u" | " + FromUtf8(std::to_string(requiredCount)) + u" | " +
           FromUtf8(std::to_string(passes)) + u" ";
}

// Found records are collected during a scan up to this many bytes when the miss counts are written
// too; a larger result set is then picked out of the table afterwards, so that collecting never
// grows beyond the result itself.
constexpr size_t kMaxCollectedBytes = size_t{6} << 20;

void ShowPlain(SearchState& s, const std::u16string& text)
{
    if (s.PlainMessage)
        s.PlainMessage(text);
}

void RequireHistogram(SearchState& s, int requiredCount)
{
    const size_t want = static_cast<size_t>(std::max(s.ALL_FILTER_CNT + 4, requiredCount + 1));
    if (s.SUM_GROUP_RESULT.size() < want)
        s.SUM_GROUP_RESULT.resize(want, 0);
}

// Progress and cancel checks of one scan. The scan is cut into phases of equal weight (one per
// member line, then the special passes and the tally on the plain path; one on the fused path);
// at(r, count) is called for record r of the current phase and does real work only every
// kCheckRecords records, so the checks cost nothing measurable.
class ScanPace {
public:
    ScanPace() : m_control(NoControl()) {}
    ScanPace(const ScanControl& control, int phases) : m_control(control), m_phases(std::max(phases, 1)) {}

    void phase(int k)
    {
        m_phase = k;
        m_next = 0;
    }
    // Another sweep over the records within the same phase.
    void restart() { m_next = 0; }
    void at(std::int64_t r, std::int64_t count)
    {
        if (r >= m_next)
            check(r, count);
    }

private:
    static constexpr std::int64_t kCheckRecords = 16384;
    static const ScanControl& NoControl()
    {
        static const ScanControl none;
        return none;
    }
    void check(std::int64_t r, std::int64_t count)
    {
        m_next = r + kCheckRecords;
        if (m_control.cancel && m_control.cancel->load(std::memory_order_relaxed))
            throw SearchCancelled{};
        if (!m_control.progress)
            return;
        const std::int64_t within = count > 0 ? std::min<std::int64_t>(r * 1000 / count, 1000) : 1000;
        const int permille = static_cast<int>((std::min(m_phase, m_phases) * 1000 + within) / m_phases);
        if (permille > m_reported) {
            m_reported = permille;
            m_control.progress(std::min(permille, 1000));
        }
    }

    const ScanControl& m_control;
    int m_phases = 1;
    int m_phase = 0;
    std::int64_t m_next = 0;
    int m_reported = -1;
};

// ---- special conditions, record by record ----------------------------------------------------

bool AnyOf(const bool* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (b[i])
            return true;
    return false;
}

bool MeetsFinalDigitChoice(const SpecialConditions& c, int figure)
{
    return (c.finalDigit[3] && figure == 0) || (c.finalDigit[0] && figure == 1) || (c.finalDigit[1] && figure == 2) ||
           (c.finalDigit[2] && figure == 3);
}

// A ticked ratio box i (1..5) holds for a record with 6 - i fixed and i long-absent numbers; fix and
// cool are the two lists' flags by number.
bool MeetsRatioChoice(const SpecialConditions& c, const bool fix[46], const bool cool[46], const std::uint8_t* rec)
{
    int fc = 0, cc = 0;
    for (int k = 0; k < 6; ++k) {
        fc += (rec[k] <= 45 && fix[rec[k]]) ? 1 : 0;
        cc += (rec[k] <= 45 && cool[rec[k]]) ? 1 : 0;
    }
    return cc >= 1 && cc <= 5 && fc == 6 - cc && c.ratio[cc - 1];
}

bool MeetsAnyConsecutive(const SpecialConditions& c, const std::uint8_t* rec)
{
    for (int i = 0; i < 3; ++i)
        if (c.consecutive[i] && MeetsConsecutiveChoice(rec, i))
            return true;
    return false;
}

// ---- the fused scan ---------------------------------------------------------------------------
#if QB_HAVE_SSE2
// The fused scan is compiled for processors with a population-count instruction (every x86-64
// processor of the last fifteen years); ScanAndTally checks for it before taking this path.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("popcnt"))), apply_to = function)
inline int Pop(std::uint64_t x)
{
    return __builtin_popcountll(x);
}
bool CpuHasPopcount()
{
    return __builtin_cpu_supports("popcnt");
}
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("popcnt")
inline int Pop(std::uint64_t x)
{
    return __builtin_popcountll(x);
}
bool CpuHasPopcount()
{
    return __builtin_cpu_supports("popcnt");
}
#else
inline int Pop(std::uint64_t x)
{
    return std::popcount(x);
}
bool CpuHasPopcount()
{
    return true;
}
#endif

constexpr int kMaxLanes = 64;
// The full-table pass counts each record's misses in a byte.
constexpr int kMaxFusedRequired = 250;
// A group whose sixth numbers fall into this many classes or more keeps what it worked out.
constexpr size_t kClassesWorthKeeping = 3;

struct FusedPlan {
    int chunks = 0;                                 // 16-lane vectors in use
    alignas(16) std::uint8_t add[6][47][kMaxLanes]; // contribution of number n at position k (46: above 45)
    alignas(16) std::uint8_t lo[kMaxLanes];
    alignas(16) std::uint8_t hi[kMaxLanes];
    std::vector<std::uint64_t> groupMask;   // member lanes of each group
    std::vector<std::uint64_t> groupAccept; // bit c set: c holding lines pass the group
    // special conditions
    bool ratio = false, finalDigit = false, consecutive = false;
    std::uint64_t fixMask = 0, coolMask = 0;
    bool ratioOk[7][7] = {};
    bool finalOk[6] = {};
    bool consecOk[3] = {};
    std::uint64_t digitMask[10] = {};
    bool fixFlags[46] = {}, coolFlags[46] = {};
    // Condition numbers of the special conditions that take part, after the groups (counts per condition).
    int ratioSlot = -1, finalSlot = -1, consecutiveSlot = -1;
    // The extra conditions that are on (null: none), in the condition numbers from extraSlot on.
    std::shared_ptr<const ExtraTables> extra;
    int extraSlot = -1;
    int conditions = 0; // groups, special and extra conditions that take part
    // The sum condition's fail set by the sum of the five numbers of a prefix (bit f: the sum plus
    // f lies outside the range).
    std::array<std::uint64_t, 256> sumFail{};
    // The sixth numbers sorted into classes by the lanes of a group they touch: class j of group g
    // (j in classFirst[g]..classFirst[g + 1]-1) holds the numbers classSixth[j], which touch the
    // group's lanes classLanes[j]. Numbers that touch none of a group's lanes are in no class of it.
    std::vector<int> classFirst;
    std::vector<std::uint64_t> classLanes, classSixth;
    // Groups of many classes whose lanes' states fit a key of 64 bits keep the sets they worked out
    // by those states (groupFirstLane: its first lane; -1: worked out every time).
    std::vector<int> groupFirstLane, groupLanes;
};

bool BuildFusedPlan(const ScriptTables& t, const SpecialConditions& c, FusedPlan& p)
{
    if (!t.formulas.empty() || t.members.size() > static_cast<size_t>(kMaxLanes) ||
        t.groups.size() > static_cast<size_t>(kMaxLanes))
        return false;
    for (const Group& g : t.groups)
        if (g.n > 63)
            return false;
    const int M = static_cast<int>(t.members.size());
    p.chunks = std::max(1, (M + 15) / 16);
    std::memset(p.add, 0, sizeof p.add);
    std::memset(p.lo, 255, sizeof p.lo);
    std::memset(p.hi, 0, sizeof p.hi);
    for (int m = 0; m < M; ++m) {
        const MemberLine& ml = t.members[static_cast<size_t>(m)];
        for (int k = 0; k < 6; ++k) {
            const bool selected = (ml.positionMask >> k) & 1;
            for (int n = 0; n <= 46; ++n) {
                const int contributed = selected ? n : 0;
                p.add[k][n][m] = (contributed <= 45 && ml.numberSet[contributed]) ? 1 : 0;
            }
        }
        // number-list values are 0..6
        const int lo = std::max(ml.lo, 0), hi = std::min(ml.hi, 6);
        if (lo <= hi) {
            p.lo[m] = static_cast<std::uint8_t>(lo);
            p.hi[m] = static_cast<std::uint8_t>(hi);
        }
    }
    for (const Group& g : t.groups) {
        std::uint64_t mask = 0;
        for (int i = 0; i < g.n; ++i)
            mask |= std::uint64_t{1} << (g.firstMember + i);
        std::uint64_t acc = 0;
        for (int cnt = 0; cnt <= g.n; ++cnt)
            if (g.accept[static_cast<size_t>(cnt)])
                acc |= std::uint64_t{1} << cnt;
        p.groupMask.push_back(mask);
        p.groupAccept.push_back(acc);
    }
    if (c.expertSetting) {
        p.ratio = true;
        NumberFlags(c.fix_no, p.fixFlags);
        NumberFlags(c.cool_no, p.coolFlags);
        for (int n = 1; n <= 45; ++n) {
            if (p.fixFlags[n])
                p.fixMask |= std::uint64_t{1} << n;
            if (p.coolFlags[n])
                p.coolMask |= std::uint64_t{1} << n;
        }
        for (int i = 1; i <= 5; ++i)
            if (c.ratio[i - 1])
                p.ratioOk[6 - i][i] = true;
    }
    if (AnyOf(c.finalDigit, 4)) {
        p.finalDigit = true;
        for (int f = 0; f <= 5; ++f)
            p.finalOk[f] = MeetsFinalDigitChoice(c, f);
        for (int n = 1; n <= 45; ++n)
            p.digitMask[n % 10] |= std::uint64_t{1} << n;
    }
    if (AnyOf(c.consecutive, 3)) {
        p.consecutive = true;
        for (int i = 0; i < 3; ++i)
            p.consecOk[i] = c.consecutive[i];
    }
    int slot = static_cast<int>(t.groups.size());
    if (p.ratio)
        p.ratioSlot = slot++;
    if (p.finalDigit)
        p.finalSlot = slot++;
    if (p.consecutive)
        p.consecutiveSlot = slot++;
    if (c.extra.count() > 0) {
        p.extra = std::make_shared<const ExtraTables>(c.extra);
        p.extraSlot = slot;
    }
    p.conditions = slot + c.extra.count();
    if (c.extra.sumOn())
        for (int s5 = 0; s5 < 256; ++s5)
            for (int f = 0; f < 64; ++f)
                if (s5 + f < c.extra.sumMin || s5 + f > c.extra.sumMax)
                    p.sumFail[static_cast<size_t>(s5)] |= std::uint64_t{1} << f;
    // Lanes whose count number n in the sixth position raises by one.
    std::uint64_t touch[46] = {};
    for (int n = 1; n <= 45; ++n)
        for (int m = 0; m < kMaxLanes; ++m)
            if (p.add[5][n][m])
                touch[n] |= std::uint64_t{1} << m;
    for (size_t g = 0; g < p.groupMask.size(); ++g) {
        const int first = static_cast<int>(p.classLanes.size());
        p.classFirst.push_back(first);
        for (int n = 1; n <= 45; ++n) {
            const std::uint64_t lanes = touch[n] & p.groupMask[g];
            if (lanes == 0)
                continue; // n never changes the group
            size_t j = static_cast<size_t>(first);
            while (j < p.classLanes.size() && p.classLanes[j] != lanes)
                ++j;
            if (j == p.classLanes.size()) {
                p.classLanes.push_back(lanes);
                p.classSixth.push_back(0);
            }
            p.classSixth[j] |= std::uint64_t{1} << n;
        }
        // the member lines of a group are consecutive lanes
        const int lanes = std::popcount(p.groupMask[g]);
        const bool kept = lanes <= 31 && p.classLanes.size() - static_cast<size_t>(first) >= kClassesWorthKeeping;
        p.groupFirstLane.push_back(kept ? std::countr_zero(p.groupMask[g]) : -1);
        p.groupLanes.push_back(lanes);
    }
    p.classFirst.push_back(static_cast<int>(p.classLanes.size()));
    return true;
}

template <int NC> struct Lanes {
    __m128i v[NC];
};

template <int NC> inline Lanes<NC> AddLanes(const Lanes<NC>& a, const std::uint8_t* row)
{
    Lanes<NC> r;
    for (int i = 0; i < NC; ++i)
        r.v[i] = _mm_add_epi8(a.v[i], _mm_load_si128(reinterpret_cast<const __m128i*>(row + 16 * i)));
    return r;
}

template <int NC> inline std::uint64_t HoldingLines(const Lanes<NC>& c, const __m128i* lo, const __m128i* hi)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < NC; ++i) {
        const __m128i ge = _mm_cmpeq_epi8(_mm_max_epu8(c.v[i], lo[i]), c.v[i]);
        const __m128i le = _mm_cmpeq_epi8(_mm_min_epu8(c.v[i], hi[i]), c.v[i]);
        bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ge, le)))) << (16 * i);
    }
    return bits;
}

// Passes of any record, read byte by byte exactly as the separate passes read it.
int SpecialPassesFromBytes(const FusedPlan& p, const SpecialConditions& c, const std::uint8_t* rec)
{
    int pass = 0;
    if (p.ratio) {
        int fc = 0, cc = 0;
        for (int k = 0; k < 6; ++k) {
            const int n = rec[k];
            fc += (n <= 45 && p.fixFlags[n]) ? 1 : 0;
            cc += (n <= 45 && p.coolFlags[n]) ? 1 : 0;
        }
        pass += (fc <= 6 && cc <= 6 && p.ratioOk[fc][cc]) ? 1 : 0;
    }
    if (p.finalDigit)
        pass += MeetsFinalDigitChoice(c, SharedFinalDigitFigure(rec)) ? 1 : 0;
    if (p.consecutive)
        pass += MeetsAnyConsecutive(c, rec) ? 1 : 0;
    return pass;
}

struct FusedSink {
    std::int32_t* sum = nullptr;  // Records: miss count per record (null: not wanted)
    std::int64_t* hist = nullptr; // Records: records per miss count
    int required = 0;
    ByteArray* found = nullptr; // written up to `used` bytes; the caller trims it (TrimFound)
    size_t used = 0;
    size_t foundLimit = kMaxCollectedBytes; // 0: no limit (there is no table walk to fall back on)
    std::uint8_t* place = nullptr;          // set: the found records are written here one after another
    std::int64_t placed = 0;
    bool collect = true; // false: the found records are not gathered (a count only)
    bool overflow = false;
    std::int64_t matches = 0;                     // Count, PerCondition: records that pass `required` conditions
    std::int64_t* alone = nullptr;                // PerCondition: records that meet each condition (plan slots)
    const FullTableFailBits* extraBits = nullptr; // the full table: the extra conditions' bitmaps
};

// What the full-table pass produces. The evaluation of the conditions is the same in every mode.
enum class FusedMode {
    Records,      // a miss count per record, the histogram and the found records (the search)
    Count,        // only how many records meet every condition; prefixes that cannot are skipped
    PerCondition, // how many meet every condition, and how many meet each condition alone
};

inline int GroupPasses(const FusedPlan& p, std::uint64_t holding)
{
    int pass = 0;
    const size_t G = p.groupMask.size();
    for (size_t g = 0; g < G; ++g)
        pass += static_cast<int>((p.groupAccept[g] >> Pop(holding & p.groupMask[g])) & 1u);
    return pass;
}

// Room for more found records, grown ahead by doubling (the records are copied in with no per-record
// bookkeeping of the array). False when the collecting limit is reached.
bool GrowFound(FusedSink& sink)
{
    if (sink.foundLimit > 0 && sink.used >= sink.foundLimit)
        return false;
    size_t size = std::max<size_t>(6 * 1024, 2 * sink.found->size());
    if (sink.foundLimit > 0)
        size = std::min(size, sink.foundLimit + 6);
    // A fresh array and one block copy: the vector's own growth would copy byte by byte through
    // the allocator's construct.
    ByteArray bigger(size);
    if (sink.used > 0)
        std::memcpy(bigger.data(), sink.found->data(), sink.used);
    sink.found->swap(bigger);
    return true;
}

inline void Collect(FusedSink& sink, const std::uint8_t* rec)
{
    if (!sink.collect) {
        sink.overflow = true;
    } else if (sink.place) {
        // The slot never lies after the record it receives, so this is safe over the scanned table.
        std::memmove(sink.place + 6 * sink.placed++, rec, 6);
    } else if (sink.used + 6 <= sink.found->size() || GrowFound(sink)) {
        std::memcpy(sink.found->data() + sink.used, rec, 6);
        sink.used += 6;
    } else {
        sink.overflow = true;
    }
}

// The found records gathered so far, without the room grown ahead.
void TrimFound(FusedSink& sink)
{
    sink.found->resize(sink.used);
}

inline void Record(FusedSink& sink, std::int64_t r, int pass, const std::uint8_t* rec)
{
    const int miss = sink.required - pass;
    if (sink.sum)
        sink.sum[r] = miss;
    ++sink.hist[miss];
    if (miss == 0)
        Collect(sink, rec);
}

template <int NC> void LoadBounds(const FusedPlan& p, __m128i* lo, __m128i* hi)
{
    for (int i = 0; i < NC; ++i) {
        lo[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(p.lo + 16 * i));
        hi[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(p.hi + 16 * i));
    }
}

// The scan's yields, one per group, spread evenly over the records.
class YieldPoints {
public:
    YieldPoints(int yields, std::int64_t total, const YieldFn& yield) : m_yields(yields), m_total(total), m_yield(yield)
    {}
    // Yields for every point up to record r.
    void reach(std::int64_t r)
    {
        while (m_done < m_yields && r >= m_total * m_done / m_yields) {
            ++m_done;
            if (m_yield)
                m_yield();
        }
    }

private:
    int m_yields;
    int m_done = 0;
    std::int64_t m_total;
    const YieldFn& m_yield;
};

// Thrown in the threads of a pass after another thread of it has failed.
struct PassAborted {};

// Progress, cancel and yields of a full-table pass whose prefix ranges may run on several threads.
// Each thread checks before every two-number prefix and counts the prefix's records after it;
// only the calling thread yields and reports progress, from the records all threads have done.
class PassPace {
public:
    PassPace(const ScanControl& control, int yields)
        : m_control(control), m_yieldPoints(yields, kFullTableCount, control.yield)
    {}

    class Thread {
    public:
        Thread(PassPace& pace, bool caller) : m_pace(pace), m_caller(caller) {}
        void at()
        {
            if (m_pace.m_control.cancel && m_pace.m_control.cancel->load(std::memory_order_relaxed))
                throw SearchCancelled{};
            if (m_pace.m_abort.load(std::memory_order_relaxed))
                throw PassAborted{};
            if (m_caller)
                m_pace.report();
        }
        void done(std::int64_t records) { m_pace.m_done.fetch_add(records, std::memory_order_relaxed); }

    private:
        PassPace& m_pace;
        bool m_caller;
    };

    // On the calling thread before any thread starts: the progress at the start.
    void start() { report(); }
    void abort() { m_abort.store(true, std::memory_order_relaxed); }
    // On the calling thread once every thread has finished: the yields not yet made, the progress to the end.
    void finish() { report(); }

private:
    void report()
    {
        const std::int64_t done = m_done.load(std::memory_order_relaxed);
        m_yieldPoints.reach(done);
        if (!m_control.progress)
            return;
        const int permille = static_cast<int>(std::min<std::int64_t>(done * 1000 / kFullTableCount, 1000));
        if (permille > m_reported) {
            m_reported = permille;
            m_control.progress(permille);
        }
    }

    const ScanControl& m_control;
    YieldPoints m_yieldPoints;
    std::atomic<std::int64_t> m_done{0};
    std::atomic<bool> m_abort{false};
    int m_reported = -1;
};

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

constexpr std::uint64_t kSixthNumbers = (std::uint64_t{1} << 46) - 1; // bits 0..45

// The full table's records of the two-number prefixes firstPair..endPair-1, generated in the order
// BuildFullCombinationTable writes them. For every prefix of five numbers the line states are
// worked out once for the two cases the sixth number can make (it adds 0 or 1 to each line's
// count). From them each condition gives, as bits, the sixth numbers for which it fails: a group
// none of whose lines can change fails for all of them or for none; a group that can change is
// worked out once for each class of sixth numbers that touch the same of its lines; a special or
// extra condition reads its set off the prefix. A record's miss count is how many of these sets
// hold its sixth number, plus the groups that fail throughout, counted in bytes, one per record.
// Everything the range produces goes to its own sink.
template <int NC, bool kRatio, bool kFinal, bool kConsecutive, FusedMode kMode>
void FusedPrefixes(const FusedPlan& p, FusedSink& sink, int firstPair, int endPair, PassPace::Thread& pace)
{
    __m128i lo[NC], hi[NC];
    LoadBounds<NC>(p, lo, hi);
    // The sixth numbers of each ratio kind (2: fixed, 1: long absent).
    std::uint64_t kindSixth[4] = {};
    for (int n = 1; n <= 45; ++n)
        kindSixth[((p.fixMask >> n) & 1) * 2 + ((p.coolMask >> n) & 1)] |= std::uint64_t{1} << n;
    // The ratio condition's fail set by the fixed and long-absent numbers among the five.
    std::uint64_t ratioFail[6][6] = {};
    for (int fc = 0; fc <= 5; ++fc)
        for (int cc = 0; cc <= 5; ++cc)
            for (int k = 0; k < 4; ++k)
                if (!p.ratioOk[fc + (k >> 1)][cc + (k & 1)])
                    ratioFail[fc][cc] |= kindSixth[k];
    // The consecutive condition by the adjacent pairs and runs of three of a line: all ones when it fails.
    std::uint64_t consFail[6][6] = {};
    for (int x1 = 0; x1 <= 5; ++x1)
        for (int x2 = 0; x2 <= 5; ++x2) {
            const bool ok = (p.consecOk[0] && x1 == 0) || (p.consecOk[1] && x1 == 1 && x2 == 0) ||
                            (p.consecOk[2] && x1 == 2 && x2 == 0);
            consFail[x1][x2] = ok ? 0 : ~std::uint64_t{0};
        }
    // The extra conditions: the sum's fail set comes from the prefix's sum, each other one's from
    // its bitmap over the full table.
    const bool extra = p.extra != nullptr;
    if (extra && !sink.extraBits)
        throw std::logic_error("the full-table pass needs the extra conditions' bitmaps");
    const bool sumOn = extra && p.extra->on(ExtraKind::Sum);
    const std::uint64_t* extraBits[kExtraKinds] = {};
    int extraBitCount = 0;
    if (extra) {
        for (int kind = static_cast<int>(ExtraKind::Ac); kind < kExtraKinds; ++kind)
            if (p.extra->on(static_cast<ExtraKind>(kind)))
                extraBits[extraBitCount++] = sink.extraBits->bits[static_cast<size_t>(kind)]->data();
    }
    // Records mode with two or more of them: their miss counts are added a word of records at a
    // time, and one bitmap says which records fail any of them.
    const std::uint8_t* extraMisses = nullptr;
    const std::uint64_t* extraAny = nullptr;
    if constexpr (kMode == FusedMode::Records) {
        if (extra && sink.extraBits->misses) {
            extraMisses = sink.extraBits->misses->data();
            extraAny = sink.extraBits->any->data();
        }
    }

    const int G = static_cast<int>(p.groupMask.size());
    const int required = sink.required;
    std::vector<std::int64_t> hist(kMode == FusedMode::Records ? static_cast<size_t>(required) + 1 : 0, 0);
    std::int64_t matches = 0;
    std::int64_t* const alone = sink.alone;
    std::int32_t* const sum = sink.sum;
    // Records mode with fewer than 16 miss counts: the histogram is counted in the bytes of two
    // words (one byte per miss count) and added to hist before any byte can overflow, instead of
    // one increment in memory per record, whose chain of loads and stores bounds the pass.
    const bool packedHist = kMode == FusedMode::Records && required < 16;
    std::uint64_t histLow = 0, histHigh = 0;
    int pending = 0;
    auto flushHist = [&] {
        for (int k = 0; k < 8 && k <= required; ++k)
            hist[static_cast<size_t>(k)] += static_cast<std::int64_t>((histLow >> (8 * k)) & 0xFF);
        for (int k = 0; k < 8 && k + 8 <= required; ++k)
            hist[static_cast<size_t>(k + 8)] += static_cast<std::int64_t>((histHigh >> (8 * k)) & 0xFF);
        histLow = histHigh = 0;
        pending = 0;
    };
    // The groups' tables as locals, which no store of the pass can alias.
    std::uint64_t groupMask[kMaxLanes], groupAccept[kMaxLanes];
    int groupFirstLane[kMaxLanes], groupLanes[kMaxLanes], classFirst[kMaxLanes + 1];
    for (int g = 0; g < G; ++g) {
        groupMask[g] = p.groupMask[static_cast<size_t>(g)];
        groupAccept[g] = p.groupAccept[static_cast<size_t>(g)];
        groupFirstLane[g] = p.groupFirstLane[static_cast<size_t>(g)];
        groupLanes[g] = p.groupLanes[static_cast<size_t>(g)];
        classFirst[g] = p.classFirst[static_cast<size_t>(g)];
    }
    classFirst[G] = p.classFirst[static_cast<size_t>(G)];
    const std::uint64_t* const classLanes = p.classLanes.data();
    const std::uint64_t* const classSixth = p.classSixth.data();
    // The fail sets of the conditions that depend on the sixth number, for the prefix at hand.
    std::uint64_t fails[kMaxLanes + 8];
    int varyGroup[kMaxLanes], varyFail[kMaxLanes];
    // How a run's miss counts are written: with or without SUM_JOHAP_RESULT, the histogram in one
    // word (miss counts below 8), two words (below 16) or in memory.
    const int histWords = kMode != FusedMode::Records ? 0 : required < 8 ? 1 : required < 16 ? 2 : 3;
    // The fail sets of groups of many classes, kept by their lanes' states (a key never 0: some lane changes).
    struct KeptFail {
        std::uint64_t key = 0, fail = 0;
    };
    constexpr int kKeptBits = 12;
    constexpr size_t kKeptSlots = size_t{1} << kKeptBits;
    std::vector<KeptFail> kept;
    for (int g = 0; g < G; ++g)
        if (p.groupFirstLane[static_cast<size_t>(g)] >= 0) {
            kept.resize(static_cast<size_t>(G) * kKeptSlots);
            break;
        }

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
                    const int run = 45 - e; // records that share this prefix
                    // The sixth numbers above e, as bits.
                    const std::uint64_t sixth = (~std::uint64_t{0} << (e + 1)) & kSixthNumbers;

                    // Line states with the sixth number adding 0 (h0) or 1 (h0 ^ flip) to each count.
                    Lanes<NC> s5p;
                    for (int i = 0; i < NC; ++i)
                        s5p.v[i] = _mm_add_epi8(s5.v[i], one.v[i]);
                    const std::uint64_t h0 = HoldingLines<NC>(s5, lo, hi);
                    const std::uint64_t flip = h0 ^ HoldingLines<NC>(s5p, lo, hi);

                    int constant = required - p.conditions; // misses of every record of the prefix
                    int nf = 0;
                    std::uint64_t anyFail = 0;
                    auto varies = [&](std::uint64_t fail, int slot) {
                        fails[nf++] = fail;
                        anyFail |= fail;
                        if constexpr (kMode == FusedMode::PerCondition)
                            alone[slot] += run - Pop(fail & sixth);
                    };
                    int nv = 0;
                    for (int g = 0; g < G; ++g) {
                        const std::uint64_t mask = groupMask[g];
                        const int baseFail = 1 - static_cast<int>((groupAccept[g] >> Pop(h0 & mask)) & 1u);
                        if (flip & mask) {
                            varyGroup[nv] = g;
                            varyFail[nv++] = baseFail;
                        } else {
                            constant += baseFail;
                            if constexpr (kMode == FusedMode::PerCondition)
                                alone[g] += (1 - baseFail) * run;
                        }
                    }
                    if constexpr (kMode == FusedMode::Count) {
                        // A group that fails whatever the sixth number is fails every record here.
                        if (constant > 0) {
                            r += run;
                            continue;
                        }
                    }
                    // Special conditions for this prefix.
                    if constexpr (kRatio)
                        varies(ratioFail[Pop(m5 & p.fixMask)][Pop(m5 & p.coolMask)], p.ratioSlot);
                    if constexpr (kConsecutive) {
                        const std::uint64_t adjacent = m5 & (m5 >> 1);
                        const int r1 = Pop(adjacent), r2 = Pop(adjacent & (m5 >> 2));
                        const int r1f = r1 + 1, r2f = r2 + static_cast<int>((m5 >> (e - 1)) & 1);
                        const std::uint64_t next = std::uint64_t{1} << (e + 1);
                        varies((consFail[r1f][r2f] & next) | (consFail[r1][r2] & sixth & ~next), p.consecutiveSlot);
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
                        varies(fail, p.finalSlot);
                    }
                    if constexpr (kMode == FusedMode::Count) {
                        // A special condition that no sixth number can meet fails every record here.
                        if ((anyFail & sixth) == sixth) {
                            r += run;
                            continue;
                        }
                    }
                    for (int k = 0; k < nv; ++k) {
                        const int g = varyGroup[k], baseFail = varyFail[k];
                        const std::uint64_t mask = groupMask[g];
                        const std::uint64_t accept = groupAccept[g];
                        const std::uint64_t held = h0 & mask, lanes = flip & mask;
                        // Sixth numbers that touch none of the lanes that change leave the group as it is.
                        std::uint64_t fail = std::uint64_t{0} - static_cast<std::uint64_t>(baseFail);
                        const int firstLane = groupFirstLane[g];
                        KeptFail* slot = nullptr;
                        std::uint64_t key = 0;
                        if (firstLane >= 0) {
                            // The set depends only on the states of the group's lanes.
                            const int width = groupLanes[g];
                            key = (held >> firstLane) | ((lanes >> firstLane) << width);
                            slot = &kept[static_cast<size_t>(g) * kKeptSlots +
                                         ((key * 0x9E3779B97F4A7C15u) >> (64 - kKeptBits))];
                            if (slot->key == key) {
                                varies(slot->fail, g);
                                continue;
                            }
                        }
                        // Every class, whether it touches a changing lane or not: a loop of a
                        // fixed length is cheaper than the mispredicted exits of a loop over bits.
                        for (int j = classFirst[g]; j < classFirst[g + 1]; ++j) {
                            const int classFail =
                                1 - static_cast<int>((accept >> Pop(held ^ (lanes & classLanes[j]))) & 1u);
                            fail ^=
                                (std::uint64_t{0} - static_cast<std::uint64_t>(classFail ^ baseFail)) & classSixth[j];
                        }
                        if (slot)
                            *slot = {key, fail};
                        varies(fail, g);
                    }
                    if (extra) {
                        int slot = p.extraSlot;
                        if (sumOn)
                            varies(p.sumFail[static_cast<size_t>(sum4 + e)], slot++);
                        // Bits of the records after the run land above bit 45, where nothing reads them.
                        if (extraMisses)
                            anyFail |= FailBitsFrom(extraAny, r) << (e + 1);
                        else
                            for (int k = 0; k < extraBitCount; ++k)
                                varies(FailBitsFrom(extraBits[k], r) << (e + 1), slot++);
                    }

                    if constexpr (kMode != FusedMode::Records) {
                        if (constant == 0)
                            matches += Pop(~anyFail & sixth);
                        r += run;
                        continue;
                    } else {
                        // The miss counts of the run, record j (sixth number e + 1 + j) in byte j.
                        // No byte can carry into the next: each adds at most `required` ones.
                        std::uint64_t missWords[5];
                        const std::uint64_t base = 0x0101010101010101u * static_cast<std::uint64_t>(constant);
                        // The extra conditions' counts of the records after the run land in
                        // bytes past it, which nothing reads.
                        const std::uint8_t* const extraAt = extraMisses ? extraMisses + r : nullptr;
                        std::uint64_t w0 = base + (extraAt ? LoadWord(extraAt) : 0);
                        for (int i = 0; i < nf; ++i)
                            w0 += kSpread.v[(fails[i] >> (e + 1)) & 0xFF];
                        missWords[0] = w0;
                        for (int w = 1; w < (run + 7) >> 3; ++w) {
                            std::uint64_t word = base + (extraAt ? LoadWord(extraAt + 8 * w) : 0);
                            for (int i = 0; i < nf; ++i)
                                word += kSpread.v[(fails[i] >> (e + 1 + 8 * w)) & 0xFF];
                            missWords[w] = word;
                        }
                        const auto* miss = reinterpret_cast<const std::uint8_t*>(missWords);
                        std::int32_t* const out = sum ? sum + r : nullptr;
                        switch (out ? histWords : histWords + 3) {
                        case 1:
                            for (int j = 0; j < run; ++j) {
                                out[j] = miss[j];
                                histLow += kHistUnit.low[miss[j]];
                            }
                            break;
                        case 2:
                            for (int j = 0; j < run; ++j) {
                                out[j] = miss[j];
                                histLow += kHistUnit.low[miss[j]];
                                histHigh += kHistUnit.high[miss[j]];
                            }
                            break;
                        case 4:
                            for (int j = 0; j < run; ++j)
                                histLow += kHistUnit.low[miss[j]];
                            break;
                        case 5:
                            for (int j = 0; j < run; ++j) {
                                histLow += kHistUnit.low[miss[j]];
                                histHigh += kHistUnit.high[miss[j]];
                            }
                            break;
                        default:
                            for (int j = 0; j < run; ++j) {
                                if (out)
                                    out[j] = miss[j];
                                ++hist[miss[j]];
                            }
                            break;
                        }
                        if (constant == 0)
                            for (std::uint64_t z = ~anyFail & sixth; z; z &= z - 1) {
                                rec[5] = static_cast<std::uint8_t>(std::countr_zero(z));
                                Collect(sink, rec);
                            }
                        r += run;
                        if (packedHist) {
                            pending += run; // at most 40 a prefix: no byte passes 255
                            if (pending > 200)
                                flushHist();
                        }
                    }
                }
            }
        }
        pace.done(pair.count);
    }
    if constexpr (kMode == FusedMode::Records) {
        if (packedHist)
            flushHist();
        for (int k = 0; k <= required; ++k)
            sink.hist[k] += hist[static_cast<size_t>(k)];
    } else {
        sink.matches += matches;
    }
}

// Any table: the records as stored.
template <int NC>
void FusedRecords(const FusedPlan& p, const SpecialConditions& c, const std::uint8_t* table, std::int64_t count,
                  FusedSink& sink, int yields, const YieldFn& yield, ScanPace& pace)
{
    __m128i lo[NC], hi[NC];
    LoadBounds<NC>(p, lo, hi);
    Lanes<NC> zero;
    for (int i = 0; i < NC; ++i)
        zero.v[i] = _mm_setzero_si128();
    YieldPoints yieldPoints(yields, count, yield);
    std::optional<ExtraFilter> extra;
    if (p.extra)
        extra.emplace(*p.extra);
    for (std::int64_t r = 0; r < count; ++r) {
        yieldPoints.reach(r);
        pace.at(r, count);
        const std::uint8_t* rec = table + 6 * r;
        Lanes<NC> sum = zero;
        for (int k = 0; k < 6; ++k)
            sum = AddLanes(sum, p.add[k][std::min<int>(rec[k], 46)]);
        int pass = GroupPasses(p, HoldingLines<NC>(sum, lo, hi));
        pass += SpecialPassesFromBytes(p, c, rec);
        if (extra)
            pass += extra->PassesRecord(rec, r);
        Record(sink, r, pass, rec);
    }
    yieldPoints.reach(count);
}

using PrefixKernel = void (*)(const FusedPlan&, FusedSink&, int, int, PassPace::Thread&);

// The full-table kernel for the plan's lanes and special conditions, in the given mode.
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

// The full-table pass on ScanThreads(control.threads) threads, the calling thread one of them.
// The table is cut into ranges of two-number prefixes, many per thread and growing smaller towards
// the end (their record counts fall linearly), so that a thread that finishes early takes another
// and the threads run out of work at nearly the same time; each range has its own histogram,
// found records and counts, merged afterwards in table order, so the results do not depend on the
// number of threads or on which thread ran which range. Miss counts go straight to their entries.
template <FusedMode kMode>
void RunFullTable(const FusedPlan& p, FusedSink& sink, int yields, const ScanControl& control)
{
    const PrefixKernel kernel = SelectKernel<kMode>(p);
    const std::vector<PrefixPair>& pairs = PrefixPairs();
    const int threads = ScanThreads(control.threads);
    const int rangeCount = threads == 1 ? 1 : 16 * threads;

    struct Range {
        int begin = 0, end = 0;
        FusedSink sink;
        std::vector<std::int64_t> hist, alone;
        ByteArray found;
        std::exception_ptr error;
    };
    // The extra conditions' bitmaps, built on the same threads when these values are new.
    FullTableFailBits extraBits;
    if (p.extra)
        extraBits = SharedFullTableFailBits(*p.extra, threads, kMode == FusedMode::Records);
    std::vector<Range> ranges;
    ranges.reserve(static_cast<size_t>(rangeCount));
    const int pairCount = static_cast<int>(pairs.size());
    for (int k = 0, begin = 0; k < rangeCount && begin < pairCount; ++k) {
        // Range k ends where 1 - (1 - (k+1)/rangeCount)^2 of the table has been handed out.
        const std::int64_t left = rangeCount - k - 1;
        const std::int64_t until =
            kFullTableCount - kFullTableCount * left * left / (std::int64_t{rangeCount} * rangeCount);
        int end = begin + 1;
        while (end < pairCount && pairs[static_cast<size_t>(end)].first < until)
            ++end;
        if (k == rangeCount - 1)
            end = pairCount;
        Range& range = ranges.emplace_back();
        range.begin = begin;
        range.end = end;
        range.sink = sink;
        range.sink.extraBits = p.extra ? &extraBits : nullptr;
        range.hist.assign(sink.hist ? static_cast<size_t>(sink.required) + 1 : 0, 0);
        range.alone.assign(sink.alone
                               ? p.groupMask.size() + (p.ratio ? 1 : 0) + (p.finalDigit ? 1 : 0) +
                                     (p.consecutive ? 1 : 0) + static_cast<size_t>(p.extra ? p.extra->count() : 0)
                               : 0,
                           0);
        range.sink.hist = range.hist.data();
        range.sink.alone = sink.alone ? range.alone.data() : nullptr;
        range.sink.found = &range.found;
        range.sink.used = 0;
        range.sink.matches = 0;
        range.sink.placed = 0;
        if (sink.foundLimit > 0) // the budget shared out by records
            range.sink.foundLimit =
                std::max<size_t>(6, static_cast<size_t>(static_cast<double>(sink.foundLimit) *
                                                        (static_cast<double>(pairs[static_cast<size_t>(end - 1)].first +
                                                                             pairs[static_cast<size_t>(end - 1)].count -
                                                                             pairs[static_cast<size_t>(begin)].first) /
                                                         kFullTableCount)));
        if (sink.place)
            range.sink.place = sink.place + 6 * static_cast<size_t>(pairs[static_cast<size_t>(begin)].first);
        begin = end;
    }

    PassPace pace(control, yields);
    pace.start();
    std::atomic<size_t> next{0};
    auto work = [&](bool caller) {
        PassPace::Thread view(pace, caller);
        for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < ranges.size();) {
            Range& range = ranges[k];
            try {
                kernel(p, range.sink, range.begin, range.end, view);
            } catch (...) {
                range.error = std::current_exception();
                pace.abort();
                return;
            }
        }
    };
    RunOnThreads(threads, work); // the helpers have finished here
    for (const Range& range : ranges) {
        if (!range.error)
            continue;
        try {
            std::rethrow_exception(range.error);
        } catch (const PassAborted&) {
            // stopped because another range failed; that range's error is the one to report
        }
    }
    pace.finish();

    for (Range& range : ranges) {
        TrimFound(range.sink);
        if constexpr (kMode == FusedMode::Records) {
            for (size_t d = 0; d < range.hist.size(); ++d)
                sink.hist[d] += range.hist[d];
        }
        for (size_t k = 0; k < range.alone.size(); ++k)
            sink.alone[k] += range.alone[k];
        sink.matches += range.sink.matches;
        sink.overflow = sink.overflow || range.sink.overflow;
    }
    if (sink.place) {
        // Each range wrote its found records at its own start; close the gaps, in table order.
        for (const Range& range : ranges) {
            if (range.sink.placed > 0 && range.sink.place != sink.place + 6 * sink.placed)
                std::memmove(sink.place + 6 * sink.placed, range.sink.place,
                             6 * static_cast<size_t>(range.sink.placed));
            sink.placed += range.sink.placed;
        }
    } else if (sink.collect && !sink.overflow) {
        TrimFound(sink);
        size_t total = sink.used;
        for (const Range& range : ranges)
            total += range.found.size();
        sink.found->resize(total);
        for (Range& range : ranges) {
            if (range.found.empty())
                continue; // an empty range's buffer may be null, which memcpy must not see
            std::memcpy(sink.found->data() + sink.used, range.found.data(), range.found.size());
            sink.used += range.found.size();
            range.found = ByteArray();
        }
    }
}

void RunFused(SearchState& s, const FusedPlan& p, const SpecialConditions& c, FusedSink& sink, int yields,
              const ScanControl& control, bool fullTable)
{
    if (fullTable) {
        RunFullTable<FusedMode::Records>(p, sink, yields, control);
        return;
    }
    ScanPace pace(control, 1);
    switch (p.chunks) {
    case 1:
        FusedRecords<1>(p, c, s.ALL_JOHAP.data(), s.ALL_JOHAP_CNT, sink, yields, control.yield, pace);
        break;
    case 2:
        FusedRecords<2>(p, c, s.ALL_JOHAP.data(), s.ALL_JOHAP_CNT, sink, yields, control.yield, pace);
        break;
    case 3:
        FusedRecords<3>(p, c, s.ALL_JOHAP.data(), s.ALL_JOHAP_CNT, sink, yields, control.yield, pace);
        break;
    default:
        FusedRecords<4>(p, c, s.ALL_JOHAP.data(), s.ALL_JOHAP_CNT, sink, yields, control.yield, pace);
        break;
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif
#endif // QB_HAVE_SSE2

} // namespace

// ---- public operations ------------------------------------------------------------------------

int ScanThreads(int threads)
{
    if (threads > 0)
        return std::min(threads, 256);
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 256u));
}

void RunOnThreads(int threads, const std::function<void(bool caller)>& work)
{
    std::vector<std::jthread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work, false);
        } catch (const std::system_error&) {
            break; // fewer threads; the calling one does the rest
        }
    }
    work(true);
}

const std::vector<PrefixPair>& PrefixPairs()
{
    static const std::vector<PrefixPair> pairs = [] {
        std::vector<PrefixPair> out;
        std::int32_t first = 0;
        for (int a = 1; a <= 40; ++a)
            for (int b = a + 1; b <= 41; ++b) {
                const int n = 45 - b; // the four numbers after b are drawn from b+1..45
                const std::int32_t count = n * (n - 1) * (n - 2) * (n - 3) / 24;
                out.push_back({static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), first, count});
                first += count;
            }
        return out;
    }();
    return pairs;
}

int SharedFinalDigitFigure(const std::uint8_t* rec)
{
    int counters[10] = {};
    for (int k = 0; k < 6; ++k)
        ++counters[rec[k] % 10];
    int figure = 0;
    for (int d = 0; d < 10; ++d)
        figure += counters[d] == 2 ? 1 : 0;
    return figure;
}

bool MeetsConsecutiveChoice(const std::uint8_t* rec, int choice)
{
    int gap[5];
    for (int k = 0; k < 5; ++k)
        gap[k] = static_cast<int>(rec[k + 1]) - static_cast<int>(rec[k]);
    int run[6] = {};
    for (int w = 1; w <= 5; ++w)
        for (int start = 0; start + w <= 5; ++start) {
            bool all = true;
            for (int j = start; j < start + w; ++j)
                all = all && gap[j] == 1;
            run[w] += all ? 1 : 0;
        }
    switch (choice) {
    case 0:
        return run[1] + run[2] + run[3] + run[4] + run[5] == 0;
    case 1:
        return run[1] == 1 && run[2] == 0;
    case 2:
        return run[1] == 2 && run[2] == 0;
    default:
        return false;
    }
}

void ReplaceWorkingTable(SearchState& s, ByteArray records)
{
    if (s.fullTableInOrder && s.ALL_JOHAP.size() == kFullTableBytes)
        s.fullTableSpare = std::move(s.ALL_JOHAP);
    s.ALL_JOHAP = std::move(records);
    s.ALL_JOHAP_CNT = static_cast<int>(s.ALL_JOHAP.size() / 6);
    s.fullTableInOrder = false;
}

void CopyPackageToWorkingTable(SearchState& s)
{
    ReplaceWorkingTable(s, ByteArray(s.RECOMMEND_JOHAP.begin(), s.RECOMMEND_JOHAP.end()));
}

void DropSearchArrays(SearchState& s)
{
    s.SUM_JOHAP_RESULT.clear();
    s.TEMP_JOHAP.clear();
    s.TEMP_JOHAP.shrink_to_fit();
    s.tables = ScriptTables{};
    s.foundRecords.clear();
    s.foundAtFront = false;
    s.scanTallied = false;
}

void TrimSearchMemory(SearchState& s)
{
    DropSearchArrays(s);
    s.SUM_JOHAP_RESULT = IntArray();
    s.fullTableSpare = ByteArray();
}

void ReleaseWorkingArrays(SearchState& s)
{
    MessageFn message = std::move(s.PlainMessage);
    s = SearchState{};
    s.PlainMessage = std::move(message);
}

void BuildFullCombinationTable(SearchState& s)
{
    if (s.fullTableInOrder && s.ALL_JOHAP.size() == kFullTableBytes)
        return; // it already holds exactly the table
    if (s.fullTableSpare.size() == kFullTableBytes) {
        s.ALL_JOHAP = std::move(s.fullTableSpare);
        s.fullTableSpare = ByteArray();
        s.ALL_JOHAP_CNT = kFullTableCount;
        s.fullTableInOrder = true;
        return;
    }
    s.ALL_JOHAP.clear();
    s.ALL_JOHAP.shrink_to_fit();
    s.ALL_JOHAP.resize(kFullTableBytes);
    std::uint8_t* out = s.ALL_JOHAP.data();
    for (std::uint8_t a = 1; a <= 40; ++a)
        for (std::uint8_t b = a + 1; b <= 41; ++b)
            for (std::uint8_t c = b + 1; c <= 42; ++c)
                for (std::uint8_t d = c + 1; d <= 43; ++d)
                    for (std::uint8_t e = d + 1; e <= 44; ++e)
                        for (std::uint8_t f = e + 1; f <= 45; ++f) {
                            out[0] = a;
                            out[1] = b;
                            out[2] = c;
                            out[3] = d;
                            out[4] = e;
                            out[5] = f;
                            out += 6;
                        }
    s.ALL_JOHAP_CNT = static_cast<int>(s.ALL_JOHAP.size() / 6);
    s.fullTableInOrder = true;
}

void FillWorkingTable(SearchState& s)
{
    if (s.FLAG_RECOMMEND) {
        CopyPackageToWorkingTable(s);
    } else {
        BuildFullCombinationTable(s);
    }
}

void ReadConditionScript(SearchState& s, std::vector<std::u16string>& script)
{
    s.SUM_JOHAP_RESULT.clear();
    s.SUM_GROUP_RESULT.clear();
    s.scanTallied = false;
    s.foundAtFront = false;
    s.foundRecords.clear();
    s.tables = ScriptTables{};
    ScriptTables t = ReadScript(script);
    script.clear();
    s.ALL_FILTER_CNT = static_cast<int>(t.groups.size());
    s.tables = std::move(t);
    s.SUM_JOHAP_RESULT.resize(static_cast<size_t>(s.ALL_JOHAP_CNT) + 1);
    s.tables.sumPending = true;
    s.SUM_GROUP_RESULT.assign(static_cast<size_t>(s.ALL_FILTER_CNT) + 4, 0);
}

namespace {

// A bracket formula read into its position tokens (with their divisor) and its operators, in the
// order read.
struct BracketProgram {
    struct Token {
        int position;
        int divisor;
    };
    std::vector<Token> tokens;
    std::vector<int> ops;
};

BracketProgram ReadBracketFormula(std::u16string_view text)
{
    constexpr size_t kMaxTokens = 3000;
    BracketProgram program;
    std::vector<BracketProgram::Token>& tokens = program.tokens;
    std::vector<int>& ops = program.ops;
    const size_t end = text.empty() ? 0 : text.size() - 1; // the last character is not read
    size_t i = 0;
    while (i < end) {
        const char16_t ch = text[i];
        if (ch == u'[' && i + 1 < end && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
            const bool finalDigit = i + 2 < text.size() && text[i + 2] == u'%';
            int value = 0;
            size_t j = i + 1;
            int digits = 0;
            while (j < end && digits < 3 && text[j] >= u'0' && text[j] <= u'9') {
                value = value * 10 + (text[j] - u'0');
                ++j;
                ++digits;
            }
            if (tokens.size() < kMaxTokens)
                tokens.push_back({value, finalDigit ? 10 : 100});
            i = j;
            continue;
        }
        if (ch == u'+' || ch == u'-' || ch == u'*' || ch == u'/') {
            const int op = ch == u'+' ? 1 : ch == u'-' ? 2 : ch == u'*' ? 3 : 4;
            size_t j = i + 1;
            int run = 1;
            while (j < end && run < 3 && (text[j] == u'+' || text[j] == u'-' || text[j] == u'*' || text[j] == u'/')) {
                ++j;
                ++run;
            }
            if (ops.size() < kMaxTokens)
                ops.push_back(op);
            i = j;
            continue;
        }
        ++i;
    }

    return program;
}

// The formula's values of records first..end-1 of `table` into out[0..end-first-1], one token
// at a time over all of them. Returns the first record at which a division by zero happens (the
// line fails from there on), or `end`. Values at and after that record are left unfinished.
std::int64_t ApplyBracketFormula(const BracketProgram& program, const std::uint8_t* table, std::int64_t first,
                                 std::int64_t end, std::int32_t* out, ScanPace* pace)
{
    std::fill(out, out + (end - first), 0);
    std::int64_t failedFrom = end;
    for (size_t k = 0; k < program.tokens.size(); ++k) {
        const BracketProgram::Token tk = program.tokens[k];
        if (tk.position == 0)
            break;
        const int op = k == 0 ? 0 : (k - 1 < program.ops.size() ? program.ops[k - 1] : -1);
        if (pace)
            pace->restart();
        for (std::int64_t r = first; r < end; ++r) {
            if (pace)
                pace->at(r, end);
            // A position above 6 has no number in the record: it reads as 0.
            const int number = tk.position <= 6 ? table[6 * r + tk.position - 1] : 0;
            const std::int32_t v = number % tk.divisor;
            std::int32_t& t = out[r - first];
            switch (op) {
            case 0:
                t = v;
                break;
            case 1:
                t = static_cast<std::int32_t>(static_cast<std::uint32_t>(t) + static_cast<std::uint32_t>(v));
                break;
            case 2:
                t = static_cast<std::int32_t>(static_cast<std::uint32_t>(t) - static_cast<std::uint32_t>(v));
                break;
            case 3:
                t = static_cast<std::int32_t>(static_cast<std::uint32_t>(t) * static_cast<std::uint32_t>(v));
                break;
            case 4:
                if (v == 0)
                    failedFrom = std::min(failedFrom, r);
                else
                    t = t / v;
                break;
            default:
                break;
            }
        }
    }
    return failedFrom;
}

void BracketFormula(SearchState& s, std::u16string_view text, ScanPace& pace)
{
    const BracketProgram program = ReadBracketFormula(text);
    const std::int64_t count = s.ALL_JOHAP_CNT;
    s.TEMP_JOHAP.resize(static_cast<size_t>(count));
    const std::int64_t failedFrom =
        ApplyBracketFormula(program, s.ALL_JOHAP.data(), 0, count, s.TEMP_JOHAP.data(), &pace);
    if (failedFrom < count) {
        ShowPlain(s, FormulaErrorText(std::u16string(text), failedFrom));
        for (std::int64_t r = failedFrom; r < count; ++r)
            s.TEMP_JOHAP[static_cast<size_t>(r)] = -1; // holds for no line
    }
}

void ScanGroups(SearchState& s, const ScanControl& control, ScanPace& pace)
{
    EnsureSumZeroed(s);
    const std::int64_t count = s.ALL_JOHAP_CNT;
    std::vector<std::uint32_t> counter(static_cast<size_t>(count) + 1, 0);
    const std::uint8_t* table = s.ALL_JOHAP.data();
    ExpressionEvaluator evaluator;
    double vars[7] = {};
    const char16_t* names[7] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G"};

    for (const Group& g : s.tables.groups) {
        if (control.yield)
            control.yield();
        for (int i = 0; i < g.n; ++i) {
            pace.phase(g.firstMember + i);
            const MemberLine& m = s.tables.members[static_cast<size_t>(g.firstMember + i)];
            if (m.formulaIndex > 0) {
                const std::u16string& formula = s.tables.formulas[static_cast<size_t>(m.formulaIndex - 1)];
                if (m.formulaRefused) {
                    // Fails at the first record without being evaluated; holds for none.
                    if (count > 0)
                        ShowPlain(s, FormulaErrorText(formula, 0));
                    continue;
                }
                if (formula.find(u'[') != std::u16string::npos) {
                    BracketFormula(s, formula, pace);
                    for (std::int64_t r = 0; r < count; ++r)
                        counter[static_cast<size_t>(r)] +=
                            s.tables.holds(m, s.TEMP_JOHAP[static_cast<size_t>(r)]) ? 1 : 0;
                    continue;
                }
                evaluator.ClearExpressions();
                for (int v = 0; v < 7; ++v) {
                    vars[v] = 0;
                    evaluator.DefineVariable(names[v], &vars[v]);
                }
                for (std::int64_t r = 0; r < count; ++r) {
                    pace.at(r, count);
                    const std::uint8_t* rec = table + 6 * r;
                    for (int k = 0; k < 6; ++k)
                        vars[k] = (m.positionMask >> k) & 1 ? rec[k] : 0;
                    int value = 0;
                    try {
                        const int index = evaluator.AddExpression(formula);
                        if (!ExpressionEvaluator::TruncateToInt(evaluator.Evaluate(index), value))
                            throw ExpressionError("result is not a finite integer");
                    } catch (const ExpressionError&) {
                        ShowPlain(s, FormulaErrorText(formula, r));
                        break;
                    }
                    counter[static_cast<size_t>(r)] += s.tables.holds(m, value) ? 1 : 0;
                }
                continue;
            }
            for (std::int64_t r = 0; r < count; ++r) {
                pace.at(r, count);
                counter[static_cast<size_t>(r)] += s.tables.holds(m, NumberListValue(m, table + 6 * r)) ? 1 : 0;
            }
        }
        for (std::int64_t r = 0; r < count; ++r) {
            std::uint32_t& c = counter[static_cast<size_t>(r)];
            s.SUM_JOHAP_RESULT[static_cast<size_t>(r)] += (c < g.accept.size() && g.accept[c]) ? 1 : 0;
            c = 0;
        }
    }
    s.tables.formulas.clear();
}

int RatioPass(SearchState& s, const SpecialConditions& c, int requiredCount, ScanPace& pace)
{
    if (!c.expertSetting)
        return requiredCount;
    EnsureSumZeroed(s);
    if (!AnyOf(c.ratio, 5))
        return requiredCount;
    bool fix[46], cool[46];
    NumberFlags(c.fix_no, fix);
    NumberFlags(c.cool_no, cool);
    // One sweep for all ticked boxes: the choices exclude each other (fixed count 6 - i, long-absent
    // count i), so a record gains at most one pass.
    const std::uint8_t* table = s.ALL_JOHAP.data();
    pace.restart();
    for (std::int64_t r = 0; r < s.ALL_JOHAP_CNT; ++r) {
        pace.at(r, s.ALL_JOHAP_CNT);
        if (MeetsRatioChoice(c, fix, cool, table + 6 * r))
            ++s.SUM_JOHAP_RESULT[static_cast<size_t>(r)];
    }
    return requiredCount;
}

int FinalDigitPass(SearchState& s, const SpecialConditions& c, int requiredCount, ScanPace& pace)
{
    if (!AnyOf(c.finalDigit, 4))
        return requiredCount;
    EnsureSumZeroed(s);
    const std::uint8_t* table = s.ALL_JOHAP.data();
    pace.restart();
    for (std::int64_t r = 0; r < s.ALL_JOHAP_CNT; ++r) {
        pace.at(r, s.ALL_JOHAP_CNT);
        if (MeetsFinalDigitChoice(c, SharedFinalDigitFigure(table + 6 * r)))
            ++s.SUM_JOHAP_RESULT[static_cast<size_t>(r)];
    }
    return requiredCount + 1;
}

int ConsecutivePass(SearchState& s, const SpecialConditions& c, int requiredCount, ScanPace& pace)
{
    if (!AnyOf(c.consecutive, 3))
        return requiredCount;
    EnsureSumZeroed(s);
    const std::uint8_t* table = s.ALL_JOHAP.data();
    pace.restart();
    for (std::int64_t r = 0; r < s.ALL_JOHAP_CNT; ++r) {
        pace.at(r, s.ALL_JOHAP_CNT);
        if (MeetsAnyConsecutive(c, table + 6 * r))
            ++s.SUM_JOHAP_RESULT[static_cast<size_t>(r)];
    }
    return requiredCount + 1;
}

int ExtraPass(SearchState& s, const SpecialConditions& c, int requiredCount, ScanPace& pace)
{
    if (c.extra.count() == 0)
        return requiredCount;
    EnsureSumZeroed(s);
    const ExtraTables tables(c.extra);
    const ExtraFilter filter(tables);
    const std::uint8_t* table = s.ALL_JOHAP.data();
    pace.restart();
    for (std::int64_t r = 0; r < s.ALL_JOHAP_CNT; ++r) {
        pace.at(r, s.ALL_JOHAP_CNT);
        s.SUM_JOHAP_RESULT[static_cast<size_t>(r)] += filter.PassesRecord(table + 6 * r, r);
    }
    return requiredCount + tables.count();
}

int Tally(SearchState& s, int requiredCount, ScanPace& pace)
{
    EnsureSumZeroed(s);
    RequireHistogram(s, requiredCount);
    pace.restart();
    for (std::int64_t r = 0; r < s.ALL_JOHAP_CNT; ++r) {
        pace.at(r, s.ALL_JOHAP_CNT);
        std::int32_t& entry = s.SUM_JOHAP_RESULT[static_cast<size_t>(r)];
        const int d = requiredCount - entry;
        if (d < 0) {
            ShowPlain(s, TallyGuardText(d, requiredCount, entry));
            // The records from here on were never tallied: no miss count may select them.
            for (std::int64_t q = r; q < s.ALL_JOHAP_CNT; ++q)
                s.SUM_JOHAP_RESULT[static_cast<size_t>(q)] = -1;
            break;
        }
        entry = d;
        ++s.SUM_GROUP_RESULT[static_cast<size_t>(d)];
    }
    return s.SUM_GROUP_RESULT.empty() ? 0 : s.SUM_GROUP_RESULT[0];
}

// Scan, special passes and tally block by block: every condition of a block of records is worked
// out before the next block, so that no per-record array of the whole table is needed (only
// SUM_JOHAP_RESULT, and only when the caller wants the miss counts). Values, verdicts, counts and
// diagnostics are those of the passes over the whole table one after another: each formula line
// has an evaluator of its own, a line's failure is remembered with its record, and the messages are
// given at the end in line order, the tally guard's last. A formula that draws random numbers
// depends on the order of every evaluation of the scan; for such a script this returns false
// having done nothing.
bool ScanAndTallyInBlocks(SearchState& s, const SpecialConditions& c, const ScanControl& control, int requiredCount,
                          int& found)
{
    const ScriptTables& t = s.tables;
    const std::int64_t count = s.ALL_JOHAP_CNT;
    enum class Kind { List, Refused, Bracket, Expression };
    struct Line {
        Kind kind = Kind::List;
        std::int64_t failedFrom = 0; // the record from which the line holds for none (count: never)
        BracketProgram bracket;
        std::unique_ptr<ExpressionEvaluator> evaluator;
        int index = -1;
        double vars[7] = {};
    };
    std::vector<Line> lines(t.members.size());
    const char16_t* names[7] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G"};
    for (size_t m = 0; m < lines.size(); ++m) {
        const MemberLine& ml = t.members[m];
        Line& line = lines[m];
        line.failedFrom = count;
        if (ml.formulaIndex == 0)
            continue;
        const std::u16string& formula = t.formulas[static_cast<size_t>(ml.formulaIndex - 1)];
        if (ml.formulaRefused) {
            line.kind = Kind::Refused;
            line.failedFrom = 0;
        } else if (formula.find(u'[') != std::u16string::npos) {
            line.kind = Kind::Bracket;
            line.bracket = ReadBracketFormula(formula);
        } else {
            line.kind = Kind::Expression;
            line.evaluator = std::make_unique<ExpressionEvaluator>();
            for (int v = 0; v < 7; ++v)
                line.evaluator->DefineVariable(names[v], &line.vars[v]);
            try {
                line.index = line.evaluator->AddExpression(formula);
            } catch (const ExpressionError&) {
                line.failedFrom = 0; // fails to compile at the first record
                continue;
            }
            if (line.evaluator->Draws(line.index))
                return false;
        }
    }

    const bool sums = control.missCounts;
    if (sums && s.SUM_JOHAP_RESULT.size() < static_cast<size_t>(count) + 1)
        return false;
    RequireHistogram(s, requiredCount);
    const bool collect = control.collectFound;
    const bool inPlace = collect && control.foundInPlace;
    const bool fullTable = s.fullTableInOrder;
    if (inPlace)
        s.fullTableInOrder = false; // until it is known that nothing was written over it
    s.foundRecords.clear();
    s.foundAtFront = false;
    std::int32_t* sum = s.SUM_JOHAP_RESULT.data();
    std::uint8_t* table = s.ALL_JOHAP.data();
    const bool ratio = c.expertSetting && AnyOf(c.ratio, 5);
    const bool finalDigit = AnyOf(c.finalDigit, 4);
    const bool consecutive = AnyOf(c.consecutive, 3);
    bool fix[46], cool[46];
    NumberFlags(c.fix_no, fix);
    NumberFlags(c.cool_no, cool);
    std::optional<ExtraTables> extraTables;
    std::optional<ExtraFilter> extraFilter;
    if (c.extra.count() > 0) {
        extraTables.emplace(c.extra);
        extraFilter.emplace(*extraTables);
    }

    constexpr std::int64_t kBlock = 16384;
    std::vector<std::int32_t> pass(kBlock), values(kBlock);
    std::vector<std::uint32_t> counter(kBlock);
    ScanPace pace(control, 1);
    YieldPoints yieldPoints(static_cast<int>(t.groups.size()), count, control.yield);
    std::int64_t guardAt = -1;
    int guardMiss = 0, guardPasses = 0;
    std::int64_t placed = 0;
    bool overflow = false;
    for (std::int64_t r0 = 0; r0 < count; r0 += kBlock) {
        yieldPoints.reach(r0);
        pace.at(r0, count);
        const std::int64_t n = std::min(kBlock, count - r0);
        std::fill(pass.begin(), pass.end(), 0);
        for (const Group& g : t.groups) {
            std::fill(counter.begin(), counter.end(), 0u);
            for (int i = 0; i < g.n; ++i) {
                const MemberLine& ml = t.members[static_cast<size_t>(g.firstMember + i)];
                Line& line = lines[static_cast<size_t>(g.firstMember + i)];
                const std::int64_t until = std::min(n, line.failedFrom - r0); // records the line still covers
                switch (line.kind) {
                case Kind::List:
                    for (std::int64_t j = 0; j < n; ++j)
                        counter[static_cast<size_t>(j)] +=
                            t.holds(ml, NumberListValue(ml, table + 6 * (r0 + j))) ? 1 : 0;
                    break;
                case Kind::Refused:
                    break;
                case Kind::Bracket: {
                    if (until <= 0)
                        break;
                    const std::int64_t failed =
                        ApplyBracketFormula(line.bracket, table, r0, r0 + n, values.data(), nullptr);
                    if (failed < r0 + n)
                        line.failedFrom = failed;
                    for (std::int64_t j = 0; j < failed - r0; ++j)
                        counter[static_cast<size_t>(j)] += t.holds(ml, values[static_cast<size_t>(j)]) ? 1 : 0;
                    break;
                }
                case Kind::Expression:
                    for (std::int64_t j = 0; j < until; ++j) {
                        const std::uint8_t* rec = table + 6 * (r0 + j);
                        for (int k = 0; k < 6; ++k)
                            line.vars[k] = (ml.positionMask >> k) & 1 ? rec[k] : 0;
                        int value = 0;
                        try {
                            if (!ExpressionEvaluator::TruncateToInt(line.evaluator->Evaluate(line.index), value))
                                throw ExpressionError("result is not a finite integer");
                        } catch (const ExpressionError&) {
                            line.failedFrom = r0 + j;
                            break;
                        }
                        counter[static_cast<size_t>(j)] += t.holds(ml, value) ? 1 : 0;
                    }
                    break;
                }
            }
            for (std::int64_t j = 0; j < n; ++j) {
                const std::uint32_t held = counter[static_cast<size_t>(j)];
                pass[static_cast<size_t>(j)] += (held < g.accept.size() && g.accept[held]) ? 1 : 0;
            }
        }
        for (std::int64_t j = 0; j < n; ++j) {
            const std::uint8_t* rec = table + 6 * (r0 + j);
            std::int32_t& p = pass[static_cast<size_t>(j)];
            if (ratio)
                p += MeetsRatioChoice(c, fix, cool, rec) ? 1 : 0;
            if (finalDigit)
                p += MeetsFinalDigitChoice(c, SharedFinalDigitFigure(rec)) ? 1 : 0;
            if (consecutive)
                p += MeetsAnyConsecutive(c, rec) ? 1 : 0;
            if (extraFilter)
                p += extraFilter->PassesRecord(rec, r0 + j);
        }
        for (std::int64_t j = 0; j < n; ++j) {
            const std::int64_t r = r0 + j;
            const int d = requiredCount - pass[static_cast<size_t>(j)];
            if (guardAt < 0 && d < 0) {
                guardAt = r;
                guardMiss = d;
                guardPasses = pass[static_cast<size_t>(j)];
            }
            if (guardAt >= 0) { // never tallied: no miss count may select it
                if (sums)
                    sum[r] = -1;
                continue;
            }
            if (sums)
                sum[r] = d;
            ++s.SUM_GROUP_RESULT[static_cast<size_t>(d)];
            if (d != 0 || !collect)
                continue;
            const std::uint8_t* rec = table + 6 * r;
            if (inPlace)
                std::memmove(table + 6 * placed++, rec, 6); // the slot never lies after the record
            else if (!sums || s.foundRecords.size() < kMaxCollectedBytes)
                s.foundRecords.insert(s.foundRecords.end(), rec, rec + 6);
            else
                overflow = true;
        }
    }
    yieldPoints.reach(count);

    for (const Group& g : t.groups)
        for (int i = 0; i < g.n; ++i) {
            const MemberLine& ml = t.members[static_cast<size_t>(g.firstMember + i)];
            const Line& line = lines[static_cast<size_t>(g.firstMember + i)];
            if (line.failedFrom < count)
                ShowPlain(s, FormulaErrorText(t.formulas[static_cast<size_t>(ml.formulaIndex - 1)], line.failedFrom));
        }
    if (guardAt >= 0)
        ShowPlain(s, TallyGuardText(guardMiss, requiredCount, guardPasses));
    if (sums) {
        sum[count] = 0;
        s.tables.sumPending = false;
    }
    s.tables.formulas.clear();
    if (inPlace) {
        s.foundAtFront = placed > 0;
        if (placed == 0)
            s.fullTableInOrder = fullTable;
        s.scanTallied = true;
    } else {
        s.scanTallied = collect && !overflow;
        if (!s.scanTallied)
            s.foundRecords = ByteArray();
    }
    found = s.SUM_GROUP_RESULT.empty() ? 0 : s.SUM_GROUP_RESULT[0];
    return true;
}

} // namespace

void EvaluateBracketFormula(SearchState& s, std::u16string_view formulaText)
{
    ScanPace none;
    BracketFormula(s, formulaText, none);
}

void ScanConditionGroups(SearchState& s, const ScanControl& control)
{
    ScanPace pace(control, static_cast<int>(s.tables.members.size()));
    ScanGroups(s, control, pace);
}

void ScanConditionGroups(SearchState& s, const YieldFn& yield)
{
    ScanControl control;
    control.yield = yield;
    ScanConditionGroups(s, control);
}

int ApplyRatioCondition(SearchState& s, const SpecialConditions& c, int requiredCount)
{
    ScanPace none;
    return RatioPass(s, c, requiredCount, none);
}

int ApplyFinalDigitCondition(SearchState& s, const SpecialConditions& c, int requiredCount)
{
    ScanPace none;
    return FinalDigitPass(s, c, requiredCount, none);
}

int ApplyConsecutiveCondition(SearchState& s, const SpecialConditions& c, int requiredCount)
{
    ScanPace none;
    return ConsecutivePass(s, c, requiredCount, none);
}

int ApplyExtraConditions(SearchState& s, const SpecialConditions& c, int requiredCount)
{
    ScanPace none;
    return ExtraPass(s, c, requiredCount, none);
}

int TallyMissCounts(SearchState& s, int requiredCount)
{
    ScanPace none;
    return Tally(s, requiredCount, none);
}

ByteArray RecordsWithMissCount(SearchState& s, int count, int missCount)
{
    ByteArray kept;
    if (s.scanTallied && s.foundAtFront && missCount == 0 &&
        s.ALL_JOHAP.size() >= static_cast<size_t>(std::max(count, 0)) * 6) {
        kept = std::move(s.ALL_JOHAP);
        kept.resize(static_cast<size_t>(std::max(count, 0)) * 6); // the table's storage, kept whole
        ReplaceWorkingTable(s, ByteArray());
    } else if (s.scanTallied && missCount == 0 && s.foundRecords.size() == static_cast<size_t>(count) * 6) {
        kept = std::move(s.foundRecords);
    } else {
        kept.resize(static_cast<size_t>(std::max(count, 0)) * 6);
        size_t slot = 0;
        const std::uint8_t* table = s.ALL_JOHAP.data();
        for (std::int64_t r = 0; r < s.ALL_JOHAP_CNT && slot < static_cast<size_t>(std::max(count, 0)); ++r)
            if (s.SUM_JOHAP_RESULT[static_cast<size_t>(r)] == missCount) {
                std::memcpy(kept.data() + 6 * slot, table + 6 * r, 6);
                ++slot;
            }
        std::fill(kept.begin() + static_cast<std::ptrdiff_t>(6 * slot), kept.end(), std::uint8_t{0});
    }
    s.foundRecords = ByteArray();
    s.foundAtFront = false;
    s.scanTallied = false;
    return kept;
}

void KeepRecordsWithMissCount(SearchState& s, int count, int missCount)
{
    ReplaceWorkingTable(s, RecordsWithMissCount(s, count, missCount));
    std::fill(s.SUM_JOHAP_RESULT.begin(), s.SUM_JOHAP_RESULT.end(), 0);
}

void LoadPackage(SearchState& s, ByteArray records)
{
    s.RECOMMEND_JOHAP = std::move(records);
}

int RequiredConditionCount(int groupCount, const SpecialConditions& c)
{
    return groupCount + (c.expertSetting ? 1 : 0) + (AnyOf(c.finalDigit, 4) ? 1 : 0) +
           (AnyOf(c.consecutive, 3) ? 1 : 0) + c.extra.count();
}

int ScanAndTally(SearchState& s, const SpecialConditions& c, const YieldFn& yield, int requiredCount)
{
    ScanControl control;
    control.yield = yield;
    return ScanAndTally(s, c, control, requiredCount);
}

int ScanAndTally(SearchState& s, const SpecialConditions& c, const ScanControl& control, int requiredCount)
{
    const int maxPasses = RequiredConditionCount(static_cast<int>(s.tables.groups.size()), c);
    if (requiredCount < 0)
        requiredCount = RequiredConditionCount(s.ALL_FILTER_CNT, c);
#if QB_HAVE_SSE2
    if (CpuHasPopcount() && requiredCount >= maxPasses && requiredCount <= kMaxFusedRequired &&
        s.SUM_JOHAP_RESULT.size() >= static_cast<size_t>(s.ALL_JOHAP_CNT)) {
        auto plan = std::make_unique<FusedPlan>();
        if (BuildFusedPlan(s.tables, c, *plan)) {
            RequireHistogram(s, requiredCount);
            std::vector<std::int64_t> hist(static_cast<size_t>(requiredCount) + 1, 0);
            s.foundRecords.clear();
            s.foundAtFront = false;
            FusedSink sink;
            sink.hist = hist.data();
            sink.required = requiredCount;
            sink.found = &s.foundRecords;
            sink.collect = control.collectFound;
            sink.sum = control.missCounts ? s.SUM_JOHAP_RESULT.data() : nullptr;
            if (!control.missCounts)
                sink.foundLimit = 0; // no table walk can pick them later
            const bool inPlace = control.foundInPlace && control.collectFound;
            const bool fullTable = s.fullTableInOrder && s.ALL_JOHAP_CNT == kFullTableCount && !c.extra.backTest;
            if (inPlace) {
                sink.place = s.ALL_JOHAP.data();
                // Until it is known that nothing was written, the table is not the full table (a
                // cancelled run then rebuilds it).
                s.fullTableInOrder = false;
            }
            const int yields = static_cast<int>(s.tables.groups.size());
            RunFused(s, *plan, c, sink, yields, control, fullTable);
            TrimFound(sink);
            s.SUM_JOHAP_RESULT[static_cast<size_t>(s.ALL_JOHAP_CNT)] = 0;
            s.tables.sumPending = false;
            for (size_t d = 0; d < hist.size(); ++d)
                s.SUM_GROUP_RESULT[d] += static_cast<std::int32_t>(hist[d]);
            s.tables.formulas.clear();
            if (inPlace) {
                s.foundAtFront = sink.placed > 0;
                if (sink.placed == 0)
                    s.fullTableInOrder = fullTable;
                s.scanTallied = true;
            } else {
                s.scanTallied = !sink.overflow;
                if (sink.overflow)
                    s.foundRecords = ByteArray();
            }
            return s.SUM_GROUP_RESULT[0];
        }
    }
#endif
    int found = 0;
    if (ScanAndTallyInBlocks(s, c, control, requiredCount, found))
        return found;
    // One phase per member line, one for the special passes, one for the tally.
    const int members = static_cast<int>(s.tables.members.size());
    ScanPace pace(control, members + 2);
    ScanGroups(s, control, pace);
    pace.phase(members);
    RatioPass(s, c, requiredCount, pace);
    FinalDigitPass(s, c, requiredCount, pace);
    ConsecutivePass(s, c, requiredCount, pace);
    ExtraPass(s, c, requiredCount, pace);
    pace.phase(members + 1);
    return Tally(s, requiredCount, pace);
}

bool CountFullTable(const ScriptTables& t, const SpecialConditions& c, int requiredCount, bool perCondition,
                    const ScanControl& control, FullTableCounts& out)
{
#if QB_HAVE_SSE2
    const int conditions = RequiredConditionCount(static_cast<int>(t.groups.size()), c);
    if (!CpuHasPopcount() || requiredCount < conditions || c.extra.backTest)
        return false;
    auto plan = std::make_unique<FusedPlan>();
    if (!BuildFusedPlan(t, c, *plan))
        return false;
    FullTableCounts counts;
    counts.alone.assign(perCondition ? static_cast<size_t>(conditions) : 0, 0);
    FusedSink sink;
    sink.required = requiredCount;
    sink.collect = false;
    sink.alone = counts.alone.data();
    const int yields = static_cast<int>(t.groups.size());
    if (perCondition)
        RunFullTable<FusedMode::PerCondition>(*plan, sink, yields, control);
    else
        RunFullTable<FusedMode::Count>(*plan, sink, yields, control);
    counts.matches = sink.matches;
    out = std::move(counts);
    return true;
#else
    return false;
#endif
}

} // namespace search
