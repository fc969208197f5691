#pragma once
// The combination search engine: the working table, the condition script read into lookup tables,
// the scan, the special conditions and the tally. Plain C++; the main window owns one SearchState.

#include "extrafilter.h"
#include "script.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace search {

constexpr int kFullTableCount = 8145060;
constexpr std::size_t kFullTableBytes = 48870360;

// A vector whose resize leaves new elements uninitialised (the engine writes every byte itself).
template <typename T> struct DefaultInitAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using ByteArray = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;
using IntArray = std::vector<std::int32_t, DefaultInitAllocator<std::int32_t>>;

// The special conditions that are read from their check boxes, not from the script.
struct SpecialConditions {
    bool expertSetting = false; // list_grp6 on "전문가": the fixed:long-absent ratio takes part
    bool ratio[5] = {};         // chk_grp6_1..5: 5:1, 4:2, 3:3, 2:4, 1:5
    std::u16string fix_no;      // the session's fixed numbers
    std::u16string cool_no;     // the session's long-absent numbers
    bool finalDigit[4] = {};    // chkg_grp2_1..4: 외동끝수, 쌍동끝수, 쓰리동끝수, 동끝없음
    bool consecutive[3] = {};   // chkg_grp3_1..3: 0개, 1개, 2개 연번
    ExtraConditions extra;      // sum, AC value, past first-prize lines, closeness to past draws
};

using YieldFn = std::function<void()>;
using MessageFn = std::function<void(const std::u16string&)>;

// Thrown out of a scan whose cancel flag was set. What the scan wrote into the state is then
// unfinished: the caller drops the search arrays (the pipeline rolls the whole run back).
struct SearchCancelled {};

// How a running scan reports to its caller and learns that it should stop. Everything here is
// called on the thread that runs the scan.
struct ScanControl {
    YieldFn yield;                              // once at the start of each group
    std::function<void(int permille)> progress; // 0..1000, rising; a few hundred calls per scan at most
    const std::atomic<bool>* cancel = nullptr;  // read every few thousand records; set: SearchCancelled
    bool collectFound = true;                   // the fused scan gathers the found records as it goes
    // false: the caller wants the count, the histogram and the found records only, so a scan that
    // can do without SUM_JOHAP_RESULT leaves it unwritten (its entries are then meaningless).
    bool missCounts = true;
    // The found records may be written over the front of ALL_JOHAP (a caller that keeps only the
    // result): no second copy of them is held. RecordsWithMissCount then hands over that storage.
    bool foundInPlace = false;
    // Threads of the full-table pass: 0 for one per processor (std::thread::hardware_concurrency),
    // 1 for the calling thread alone. Results are the same whatever the count; yield and progress
    // are always called on the calling thread.
    int threads = 0;
};

// The number of threads a full-table pass uses for the setting `threads` (0: one per processor).
int ScanThreads(int threads);

// Runs work(true) on the calling thread and work(false) on threads - 1 more at the same time (as
// many as can be started), and returns when all have finished. work shares the job out itself.
void RunOnThreads(int threads, const std::function<void(bool caller)>& work);

// The full table by its two-number prefixes (a, b) in table order: where each one's records start
// and how many there are. A pass over the table is cut into ranges of these.
struct PrefixPair {
    std::uint8_t a = 0, b = 0;
    std::int32_t first = 0, count = 0;
};
const std::vector<PrefixPair>& PrefixPairs();

// The working state of the search, under the names the rest of the program uses. Anyone may read
// it; it is changed only through the functions below (and the pipeline), which keep ALL_JOHAP_CNT,
// the full-table bookkeeping and the search arrays consistent with ALL_JOHAP.
struct SearchState {
    ByteArray ALL_JOHAP; // the working table, six bytes per record
    int ALL_JOHAP_CNT = 0;
    ByteArray RECOMMEND_JOHAP;                  // the package's records
    bool FLAG_RECOMMEND = false;                // true: scan a copy of the package
    int ALL_FILTER_CNT = 0;                     // group lines of the script
    IntArray SUM_JOHAP_RESULT;                  // passes per record, then miss counts
    std::vector<std::int32_t> SUM_GROUP_RESULT; // records per miss count
    IntArray TEMP_JOHAP;                        // one value per record for a bracket formula

    // Diagnostics shown as a plain box with an OK button (formula error, tally guard).
    MessageFn PlainMessage;

    // Engine bookkeeping.
    ScriptTables tables;           // built by ReadConditionScript, dropped at the end of the scan
    bool fullTableInOrder = false; // ALL_JOHAP is exactly the full table, in order
    bool scanTallied = false;      // the fused scan already tallied and collected the found records
    ByteArray foundRecords;        // collected by the fused scan
    bool foundAtFront = false;     // ... or written over the front of ALL_JOHAP (ScanControl::foundInPlace)
    // The full table is kept after a search has replaced ALL_JOHAP by its result set, so that the
    // next search over the full table does not have to build it again (it is never written to).
    ByteArray fullTableSpare;
};

// Refills ALL_JOHAP with all 8,145,060 records of 6 out of 45, in lexicographic order.
void BuildFullCombinationTable(SearchState& s);
// ALL_JOHAP := copy of the package (FLAG_RECOMMEND) or the full table.
void FillWorkingTable(SearchState& s);
// ALL_JOHAP := byte-for-byte copy of RECOMMEND_JOHAP, ALL_JOHAP_CNT := its length div 6.
void CopyPackageToWorkingTable(SearchState& s);
// Replaces ALL_JOHAP (keeping the full table aside when it held it).
void ReplaceWorkingTable(SearchState& s, ByteArray records);
// Drops SUM_JOHAP_RESULT and TEMP_JOHAP at the end of a search (their memory is kept for the next).
void DropSearchArrays(SearchState& s);
// Frees what is kept for the next search (the spare full table, the per-record arrays' memory),
// for a caller that runs one search only.
void TrimSearchMemory(SearchState& s);
// Releases every working array (the window is closing).
void ReleaseWorkingArrays(SearchState& s);
// Reads the script into the tables, empties `script`, allocates the counters. Throws ScriptError
// (naming the line and the field) on a malformed script; then nothing else has changed.
void ReadConditionScript(SearchState& s, std::vector<std::u16string>& script);
// Adds the passed groups to SUM_JOHAP_RESULT; calls yield once at the start of each group.
void ScanConditionGroups(SearchState& s, const YieldFn& yield);
void ScanConditionGroups(SearchState& s, const ScanControl& control);
// The three special passes; each returns the required count it was given, plus 1 when it takes part
// as a condition of its own (the ratio pass is counted by the caller).
int ApplyRatioCondition(SearchState& s, const SpecialConditions& c, int requiredCount);
int ApplyFinalDigitCondition(SearchState& s, const SpecialConditions& c, int requiredCount);
int ApplyConsecutiveCondition(SearchState& s, const SpecialConditions& c, int requiredCount);
// The extra conditions' pass: returns the required count plus one for each that is on.
int ApplyExtraConditions(SearchState& s, const SpecialConditions& c, int requiredCount);
// Turns passes into miss counts and fills SUM_GROUP_RESULT; returns the number of records found.
int TallyMissCounts(SearchState& s, int requiredCount);
// Keeps in ALL_JOHAP, in order, the records whose miss count is missCount (count of them expected).
void KeepRecordsWithMissCount(SearchState& s, int count, int missCount);
// Fills TEMP_JOHAP for a formula written with bracket tokens ([1%], [01], ...).
void EvaluateBracketFormula(SearchState& s, std::u16string_view formulaText);

// The required condition count of a script with G group lines under the given special conditions:
// G, plus one for the expert ratio, plus one each for a ticked final-digit or consecutive box, plus
// one for each extra condition that is on.
int RequiredConditionCount(int groupCount, const SpecialConditions& c);

// Scan, the special passes and the tally in the order a condition search runs them. Where the
// script and table allow it this is done in one fused pass with exactly the same results.
// `requiredCount` < 0 means RequiredConditionCount(ALL_FILTER_CNT, c). Returns the number found.
int ScanAndTally(SearchState& s, const SpecialConditions& c, const YieldFn& yield, int requiredCount = -1);
int ScanAndTally(SearchState& s, const SpecialConditions& c, const ScanControl& control, int requiredCount = -1);
// The records whose miss count is missCount (count of them expected), in table order, as a new
// array; ALL_JOHAP is left as it is, except after a scan that wrote the found records over it
// (ScanControl::foundInPlace): then its storage becomes the result and ALL_JOHAP is left empty.
ByteArray RecordsWithMissCount(SearchState& s, int count, int missCount);
// Counts over the full table in one pass, with no working table and no per-record arrays: how
// many records pass `requiredCount` conditions and, with perCondition, how many meet each condition
// alone (`alone`: the script's groups in order, then the special conditions that take part: ratio,
// final digit, consecutive, then the extra conditions that are on: sum, AC value, past first-prize
// lines, closeness). The conditions are evaluated exactly as the fused search evaluates
// them. Returns false, having counted nothing, where the fused pass does not apply (formulas, more
// than 64 member lines, no population-count instruction) or where requiredCount is below the
// number of conditions (the tally guard could fire) or for a back-test; the caller then counts
// through the search.
// Throws SearchCancelled when control's cancel flag is set.
struct FullTableCounts {
    std::int64_t matches = 0;
    std::vector<std::int64_t> alone;
};
bool CountFullTable(const ScriptTables& tables, const SpecialConditions& c, int requiredCount, bool perCondition,
                    const ScanControl& control, FullTableCounts& out);
// RECOMMEND_JOHAP := the package's records (empty: no package loaded).
void LoadPackage(SearchState& s, ByteArray records);

// Scan order helpers for the literal meaning of the special choices (shared with tests).
int SharedFinalDigitFigure(const std::uint8_t* rec);
bool MeetsConsecutiveChoice(const std::uint8_t* rec, int choice); // choice 0..2

} // namespace search
