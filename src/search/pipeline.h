#pragma once
// The condition search as one operation, for every front end (the main window, quibrant-cli, the
// benchmarks): working table, script read, scan with the special passes, tally and found records,
// with a progress and cancel hook. The count, the diagnostics and a malformed script's error come
// back as a value; nothing is shown from here.
//
// A run does not replace the result set. RunSearch leaves the state holding the scanned table; the
// caller then either commits the outcome (the found records become ALL_JOHAP) or rolls it back (the
// state is as it was before the run). So a window that searches on another thread decides on its
// own thread, when the outcome arrives, whether it still wants it.

#include "engine.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace search {

// What a run is for. The steps stay the same whatever the goal; a goal only decides what is
// gathered on the way and whether the state keeps the run.
enum class SearchGoal {
    FoundRecords, // the result set: the found records in table order (commit them)
    CountOnly,    // how many, nothing else: no found records gathered, the state left as it was
    MissCounts,   // the miss count of every record (for a small table), the state left as it was
};

struct SearchRequest {
    std::vector<std::u16string> script; // the condition script, a line each
    SpecialConditions specials;         // the passes read from the check boxes
    // The condition each group of the script stands for, in script order (the builder's panels):
    // the names the per-condition counts give the groups. A script written by hand names none.
    std::vector<ConditionId> groups;
    int requiredCount = -1; // < 0: RequiredConditionCount(group lines of the script, specials)
    SearchGoal goal = SearchGoal::FoundRecords;
    // A formula the reader refuses (too long) is a malformed script for this caller, instead of the
    // formula error the window shows once while the line holds for no record.
    bool rejectRefusedFormulas = false;
    // The caller commits a Done outcome at once and never rolls it back (a one-shot front end):
    // the found records may then take the scanned table's place instead of being copied beside it.
    // A later RollBackSearch still restores the state, rebuilding the full table if need be.
    bool commitAtOnce = false;
};

// Called on the thread that runs the search.
struct SearchControl {
    std::function<void(int permille)> progress; // 0..1000, rising
    const std::atomic<bool>* cancel = nullptr;  // set from any thread: the run stops at its next check
    int threads = 0; // of the full-table pass: 0 one per processor, 1 the calling thread alone
    // The caches kept between runs (see SearchContext). Null: a search uses its state's own
    // (SearchState::context), a count keeps nothing. A caller that counts beside its searches passes
    // the state's context, so that both use the same.
    SearchContext* context = nullptr;
};

struct SearchOutcome {
    enum class Status {
        Done,           // scanned and tallied
        Cancelled,      // stopped by the cancel flag; the state is as before the run
        ScriptRejected, // the script is malformed; nothing was scanned (a search leaves the working table filled)
    } status = Status::Done;
    int found = 0;                           // records that meet every condition
    int requiredCount = 0;                   // the count the tally used
    std::vector<std::int32_t> histogram;     // records per miss count (SUM_GROUP_RESULT)
    std::vector<std::u16string> diagnostics; // formula errors and the tally guard, in the order raised
    std::string error;                       // ScriptRejected: the reader's message (line and field)
    int errorLine = 0;                       // ScriptRejected: 1-based
    ByteArray records;                       // FoundRecords: the found records, in table order
    // MissCounts: per record, the conditions it missed (0: found; -1: not tallied after the guard fired).
    std::vector<std::int32_t> missCounts;

    // What RollBackSearch puts back; filled and used by the pipeline only.
    struct Previous {
        bool held = false;
        bool fullTable = false; // ALL_JOHAP was the full table: it stays where the run left it
        ByteArray table;        // ALL_JOHAP otherwise
        std::vector<std::int32_t> histogram;
        int filterCount = 0;
    } previous;
};

// Runs the whole search over the package (FLAG_RECOMMEND) or the full table. Exceptions other
// than a malformed script (out of memory) leave the state to ReleaseWorkingArrays or DropSearchArrays.
SearchOutcome RunSearch(SearchState& s, SearchRequest request, const SearchControl& control = {});
// A Done outcome becomes the state: ALL_JOHAP := the found records when any were found, otherwise
// it keeps the scanned table. Other outcomes: nothing to do.
void CommitSearch(SearchState& s, SearchOutcome& outcome);
// Puts back what the run found in the state (ALL_JOHAP, ALL_FILTER_CNT, SUM_GROUP_RESULT), for a
// Done outcome that its caller no longer wants. Cancelled outcomes are rolled back already.
void RollBackSearch(SearchState& s, SearchOutcome& outcome);

} // namespace search
