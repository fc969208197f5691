#include "conditioncount.h"

#include <algorithm>

namespace search {
namespace {

// Progress of run k of n as a share of the whole.
SearchControl Stage(const SearchControl& control, int k, int n)
{
    SearchControl stage;
    stage.cancel = control.cancel;
    stage.threads = control.threads;
    stage.context = control.context;
    if (control.progress)
        stage.progress = [&control, k, n](int permille) { control.progress((k * 1000 + permille) / n); };
    return stage;
}

bool Cancelled(const SearchControl& control)
{
    return control.cancel && control.cancel->load(std::memory_order_relaxed);
}

int RequiredCountOf(const SearchRequest& request)
{
    return request.requiredCount >= 0 ? request.requiredCount
                                      : RequiredConditionCount(CountGroupLines(request.script), request.specials);
}

// The script read as a search reads it, or the reason it is refused.
struct ReadOutcome {
    ScriptTables tables;
    bool ok = true;
    std::string error;
    int errorLine = 0;
};

ReadOutcome Read(const SearchRequest& request)
{
    ReadOutcome read;
    try {
        read.tables = ReadScript(request.script);
        if (request.rejectRefusedFormulas && !read.tables.refusedFormulas.empty())
            throw ScriptError(read.tables.refusedFormulas.front());
    } catch (const ScriptError& e) {
        read.ok = false;
        read.error = e.what();
        read.errorLine = e.line;
    }
    return read;
}

// A count or a verdict that ends at a script the reader refused.
template <typename Outcome> Outcome Rejected(ReadOutcome& read)
{
    Outcome out;
    out.status = ConditionCount::Status::ScriptRejected;
    out.error = std::move(read.error);
    out.errorLine = read.errorLine;
    return out;
}

// Per record: 1 where the miss count is 0.
std::vector<std::uint8_t> FoundFlags(const std::vector<std::int32_t>& missCounts)
{
    std::vector<std::uint8_t> flags(missCounts.size(), 0);
    for (size_t r = 0; r < missCounts.size(); ++r)
        flags[r] = missCounts[r] == 0 ? 1 : 0;
    return flags;
}

// The found count through the search itself, on a state of its own.
ConditionCount FoundBySearch(const SearchRequest& request, const SearchControl& control)
{
    ConditionCount count;
    SearchState s;
    SearchRequest run = request;
    run.goal = SearchGoal::CountOnly;
    SearchOutcome outcome = RunSearch(s, std::move(run), control);
    count.diagnostics = std::move(outcome.diagnostics);
    switch (outcome.status) {
    case SearchOutcome::Status::Done:
        count.found = outcome.found;
        break;
    case SearchOutcome::Status::Cancelled:
        count.status = ConditionCount::Status::Cancelled;
        break;
    case SearchOutcome::Status::ScriptRejected:
        count.status = ConditionCount::Status::ScriptRejected;
        count.error = std::move(outcome.error);
        count.errorLine = outcome.errorLine;
        break;
    }
    return count;
}

} // namespace

std::vector<Condition> ConditionsOf(int groupCount, const std::vector<ConditionId>& groupIds,
                                    const SpecialConditions& specials)
{
    std::vector<Condition> conditions;
    for (int g = 0; g < groupCount; ++g)
        conditions.push_back(
            {static_cast<size_t>(g) < groupIds.size() ? groupIds[static_cast<size_t>(g)] : ConditionId::Bands, g});
    for (const SpecialHooks& h : SpecialHooksTable())
        if (h.takesPart(specials))
            conditions.push_back({h.id, -1});
    return conditions;
}

SearchRequest AloneRequest(const SearchRequest& request, const Condition& condition)
{
    SearchRequest alone;
    alone.requiredCount = 1;
    alone.goal = request.goal;
    alone.rejectRefusedFormulas = request.rejectRefusedFormulas;
    const SpecialConditions& c = request.specials;
    // The extra conditions off, the past draws kept.
    ExtraConditions& x = alone.specials.extra;
    x.pastDraws = c.extra.pastDraws;
    x.backTest = c.extra.backTest;
    if (condition.group >= 0) {
        // The group line and its member lines, where the reader found them (the script was read
        // without error before its conditions were numbered).
        const ScriptTables tables = ReadScript(request.script);
        const Group& g = tables.groups.at(static_cast<size_t>(condition.group));
        const auto first = request.script.begin() + g.line;
        alone.script.assign(first, first + 1 + g.n);
        return alone;
    }
    if (!IsScriptGroup(condition.id))
        HooksOf(condition.id).keepAlone(c, alone.specials);
    return alone;
}

ConditionCount CountFullTableConditions(const SearchRequest& request, CountGoal goal, const SearchControl& control)
{
    ReadOutcome read = Read(request);
    if (!read.ok)
        return Rejected<ConditionCount>(read);
    ConditionCount count;
    const int required = RequiredCountOf(request);
    if (goal == CountGoal::PerCondition)
        count.conditions = ConditionsOf(static_cast<int>(read.tables.groups.size()), request.groups, request.specials);

    ScanControl scan;
    scan.progress = control.progress;
    scan.cancel = control.cancel;
    scan.threads = control.threads;
    scan.context = control.context;
    FullTableCounts counts;
    try {
        if (CountFullTable(read.tables, request.specials, required, goal == CountGoal::PerCondition, scan, counts)) {
            count.found = counts.matches;
            count.alone = std::move(counts.alone);
            return count;
        }
    } catch (const SearchCancelled&) {
        count.status = ConditionCount::Status::Cancelled;
        return count;
    }
    read.tables = ScriptTables{};

    // The fused pass does not take this script: the search counts, once for all conditions together
    // and once for each condition alone.
    const int runs = goal == CountGoal::PerCondition ? static_cast<int>(count.conditions.size()) + 1 : 1;
    ConditionCount all = FoundBySearch(request, Stage(control, 0, runs));
    if (all.status != ConditionCount::Status::Done || goal == CountGoal::Found)
        return all;
    all.conditions = std::move(count.conditions);
    for (size_t k = 0; k < all.conditions.size(); ++k) {
        const ConditionCount alone = CountFullTableConditions(
            AloneRequest(request, all.conditions[k]), CountGoal::Found, Stage(control, static_cast<int>(k) + 1, runs));
        if (alone.status != ConditionCount::Status::Done) {
            ConditionCount stopped = alone;
            stopped.conditions.clear();
            return stopped;
        }
        all.alone.push_back(alone.found);
    }
    if (Cancelled(control))
        all.status = ConditionCount::Status::Cancelled;
    return all;
}

RecordVerdicts JudgeRecords(const SearchRequest& request, const ByteArray& records, const SearchControl& control)
{
    ReadOutcome read = Read(request);
    if (!read.ok)
        return Rejected<RecordVerdicts>(read);
    RecordVerdicts verdicts;
    verdicts.conditions = ConditionsOf(static_cast<int>(read.tables.groups.size()), request.groups, request.specials);
    read.tables = ScriptTables{};

    // Package searches over the records: the whole request, then each condition alone.
    SearchState s;
    LoadPackage(s, records);
    s.FLAG_RECOMMEND = true;
    const int runs = static_cast<int>(verdicts.conditions.size()) + 1;
    for (int k = 0; k < runs; ++k) {
        SearchRequest run = k == 0 ? request : AloneRequest(request, verdicts.conditions[static_cast<size_t>(k - 1)]);
        run.goal = SearchGoal::MissCounts;
        SearchOutcome outcome = RunSearch(s, std::move(run), Stage(control, k, runs));
        if (outcome.status != SearchOutcome::Status::Done) {
            verdicts.status = outcome.status == SearchOutcome::Status::Cancelled
                                  ? ConditionCount::Status::Cancelled
                                  : ConditionCount::Status::ScriptRejected;
            verdicts.error = std::move(outcome.error);
            verdicts.errorLine = outcome.errorLine;
            verdicts.passed.clear();
            verdicts.meets.clear();
            return verdicts;
        }
        if (k == 0) {
            verdicts.diagnostics = std::move(outcome.diagnostics);
            verdicts.passed = FoundFlags(outcome.missCounts);
        } else {
            verdicts.meets.push_back(FoundFlags(outcome.missCounts));
        }
    }
    return verdicts;
}

} // namespace search
