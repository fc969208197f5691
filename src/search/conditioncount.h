#pragma once
// Counting instead of searching: how many of the full table's combinations a condition search would
// find, how many meet each condition alone, and which records of a small table (the past draws)
// meet which conditions. None of these touches a SearchState of the caller's: each works on state
// of its own, so a count may run beside a search and leave the window's results alone.
//
// Over the full table the count is one fused pass that evaluates the conditions exactly as the
// search does, with no table and no per-record arrays; a script the fused pass cannot take (formulas,
// more than 64 member lines) is counted by running the search itself on a private state. Over a
// small table every verdict is that of a package search over it.

#include "pipeline.h"

#include <cstdint>
#include <string>
#include <vector>

namespace search {

// One condition of a search: a group of the script, or a special or extra condition.
struct Condition {
    ConditionId id = ConditionId::Bands;
    // A group of the script: its 0-based index, which is what the search knows it by; `id` is then
    // the name the request gives the group (SearchRequest::groups; ConditionId::Bands for a group
    // the request does not name). -1 for a special or extra condition.
    int group = -1;

    bool operator==(const Condition&) const = default;
};

// The conditions of a search in counting order: the script's groups, then the special conditions
// that take part (the expert ratio, the shared final digits, the consecutive numbers), then the
// extra conditions that are on (sum, AC value, past first-prize lines, closeness to past draws).
// Group g is named groupIds[g].
std::vector<Condition> ConditionsOf(int groupCount, const std::vector<ConditionId>& groupIds,
                                    const SpecialConditions& specials);

enum class CountGoal {
    Found,        // only how many records the search would find
    PerCondition, // also how many meet each condition alone
};

struct ConditionCount {
    enum class Status {
        Done,
        Cancelled,
        ScriptRejected, // the script is malformed: error, errorLine
    } status = Status::Done;
    std::int64_t found = 0;                  // what the search reports as found for the same request
    std::vector<Condition> conditions;       // PerCondition: what each entry of `alone` counts
    std::vector<std::int64_t> alone;         // PerCondition: records meeting that condition alone
    std::vector<std::u16string> diagnostics; // formula errors and the tally guard (counted through the search)
    std::string error;
    int errorLine = 0;
};

// Over the full table (the request's goal is ignored). progress and cancel as for a search.
ConditionCount CountFullTableConditions(const SearchRequest& request, CountGoal goal,
                                        const SearchControl& control = {});

// Verdicts on the records of a small table, each as a package search over that table gives it.
struct RecordVerdicts {
    ConditionCount::Status status = ConditionCount::Status::Done;
    std::vector<Condition> conditions;
    std::vector<std::uint8_t> passed;             // per record: found by the whole search
    std::vector<std::vector<std::uint8_t>> meets; // per condition, per record: meets it alone
    std::vector<std::u16string> diagnostics;
    std::string error;
    int errorLine = 0;
};
RecordVerdicts JudgeRecords(const SearchRequest& request, const ByteArray& records, const SearchControl& control = {});

// The search request for one condition of `request` alone: the lines of one group of its script,
// or an empty script with one special or extra condition (with the request's past draws); one
// condition required.
SearchRequest AloneRequest(const SearchRequest& request, const Condition& condition);

} // namespace search
