// The search as one operation: what it returns, what it leaves in the state after a commit, a
// roll-back, a cancel or a malformed script, and how it reports progress.

#include "conditioncount.h"
#include "engine.h"
#include "literal_search.h"
#include "pipeline.h"
#include "textsplit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace search;

namespace {

std::vector<std::u16string> Lines(std::initializer_list<const char*> lines)
{
    std::vector<std::u16string> out;
    for (const char* l : lines)
        out.push_back(FromUtf8(l));
    return out;
}

// Records `first` .. `first + count - 1` of the full table, as a package would hold them.
ByteArray TableSlice(std::int64_t first, std::int64_t count)
{
    static const ByteArray full = [] {
        SearchState s;
        BuildFullCombinationTable(s);
        return std::move(s.ALL_JOHAP);
    }();
    return ByteArray(full.begin() + 6 * first, full.begin() + 6 * (first + count));
}

SearchRequest Request(std::vector<std::u16string> script, int required = -1)
{
    SearchRequest r;
    r.script = std::move(script);
    r.requiredCount = required;
    return r;
}

// A state as a window leaves it after a search that showed two records.
SearchState StateWithResults()
{
    SearchState s;
    ReplaceWorkingTable(s, ByteArray{1, 2, 3, 4, 5, 6, 3, 11, 19, 24, 38, 45});
    s.SUM_GROUP_RESULT = {2, 7, 1, 0};
    s.ALL_FILTER_CNT = 1;
    return s;
}

void ExpectStateWithResults(const SearchState& s)
{
    EXPECT_EQ(s.ALL_JOHAP, (ByteArray{1, 2, 3, 4, 5, 6, 3, 11, 19, 24, 38, 45}));
    EXPECT_EQ(s.ALL_JOHAP_CNT, 2);
    EXPECT_EQ(s.SUM_GROUP_RESULT, (std::vector<std::int32_t>{2, 7, 1, 0}));
    EXPECT_EQ(s.ALL_FILTER_CNT, 1);
    EXPECT_TRUE(s.SUM_JOHAP_RESULT.empty());
}

// Records that hold the number 1: C(44, 5).
constexpr int kWithOne = 1086008;
const std::vector<std::u16string> kHoldsOne = Lines({"group|1|1|1|1", "01|0|1|1"});
// The same through a formula: the record-by-record path.
const std::vector<std::u16string> kHoldsOneByFormula = Lines({"group|1|1|1|1", "[1]|0|1|1"});

} // namespace

TEST(Pipeline, ReturnsWhatTheLiteralSearchFindsWithItsDiagnosticsInOrder)
{
    const ByteArray package = TableSlice(4000000, 3000);
    const std::vector<std::uint8_t> table(package.begin(), package.end());
    struct Case {
        const char* name;
        std::vector<std::u16string> script;
        SpecialConditions specials;
        int required;
        size_t diagnostics;
    };
    SpecialConditions expert;
    expert.expertSetting = true;
    expert.fix_no = u"10,11,12,13";
    expert.cool_no = u"20,21,22,30";
    expert.ratio[2] = expert.ratio[3] = true;
    SpecialConditions passes;
    passes.finalDigit[0] = passes.finalDigit[3] = true;
    passes.consecutive[0] = passes.consecutive[1] = true;
    const Case cases[] = {
        {"number lists", Lines({"group|2|1|2|1", "10,11,12|0|1|2", "30,31|0|0|0"}), {}, -1, 0},
        {"expert ratio", Lines({"group|1|1|1|1", "10,20,30|0|0|3"}), expert, -1, 0},
        {"special passes", Lines({"group|1|1|1|1", "40,41|0|0|0"}), passes, -1, 0},
        {"two formula errors, then a tally guard",
         Lines({"group|2|0|2|1", "[1]/([1]-[1])|0|0|9", "[2]/([2]-[2])|0|0|9", "group|1|1|1|2", "20|0|0|1"}),
         {},
         1,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const oracle::LiteralResult want = oracle::LiteralSearch(table, c.script, c.specials, c.required);
        SearchState s;
        std::vector<std::u16string> shown;
        s.PlainMessage = [&](const std::u16string& t) { shown.push_back(t); };
        LoadPackage(s, package);
        s.FLAG_RECOMMEND = true;
        SearchRequest request = Request(c.script, c.required);
        request.specials = c.specials;
        SearchOutcome out = RunSearch(s, request);
        ASSERT_EQ(out.status, SearchOutcome::Status::Done);
        EXPECT_EQ(out.found, want.histogram[0]);
        EXPECT_EQ(out.requiredCount, want.requiredCount);
        EXPECT_EQ(out.diagnostics, want.messages);
        EXPECT_EQ(out.diagnostics.size(), c.diagnostics);
        EXPECT_TRUE(shown.empty()); // collected, not shown
        EXPECT_EQ(std::vector<std::uint8_t>(out.records.begin(), out.records.end()), want.found);
        for (size_t d = 0; d < want.histogram.size(); ++d)
            EXPECT_EQ(d < out.histogram.size() ? out.histogram[d] : 0, want.histogram[d]) << d;
        s.PlainMessage(u"after"); // the state's own receiver is back
        EXPECT_EQ(shown, std::vector<std::u16string>{u"after"});
    }
}

TEST(Pipeline, CommitMakesTheFoundRecordsTheResultSetAndRollBackPutsBackThePrevious)
{
    SearchState s = StateWithResults();
    LoadPackage(s, TableSlice(0, 5000));
    s.FLAG_RECOMMEND = true;
    const auto script = Lines({"group|1|1|1|1", "07|0|1|1"});

    SearchOutcome unwanted = RunSearch(s, Request(script));
    ASSERT_EQ(unwanted.status, SearchOutcome::Status::Done);
    ASSERT_GT(unwanted.found, 0);
    RollBackSearch(s, unwanted);
    ExpectStateWithResults(s);

    SearchOutcome kept = RunSearch(s, Request(script));
    const int found = kept.found;
    const ByteArray records = kept.records;
    CommitSearch(s, kept);
    EXPECT_EQ(s.ALL_JOHAP, records);
    EXPECT_EQ(s.ALL_JOHAP_CNT, found);
    EXPECT_EQ(s.ALL_FILTER_CNT, 1);
    EXPECT_EQ(s.SUM_GROUP_RESULT[0], found);
    RollBackSearch(s, kept); // a committed outcome has nothing left to put back
    EXPECT_EQ(s.ALL_JOHAP_CNT, found);

    // Nothing found: the scanned table stays (the package's 5,000 records).
    SearchOutcome none = RunSearch(s, Request(Lines({"group|1|1|1|1", "07|0|2|2"})));
    EXPECT_EQ(none.found, 0);
    CommitSearch(s, none);
    EXPECT_EQ(s.ALL_JOHAP_CNT, 5000);
    EXPECT_EQ(s.ALL_JOHAP, TableSlice(0, 5000));
}

TEST(Pipeline, FullTableSearchesKeepTheTableForTheNext)
{
    SearchState s;
    SearchOutcome first = RunSearch(s, Request(kHoldsOne));
    EXPECT_EQ(first.found, kWithOne);
    CommitSearch(s, first);
    EXPECT_EQ(s.ALL_JOHAP_CNT, kWithOne);
    EXPECT_EQ(s.fullTableSpare.size(), kFullTableBytes);
    // A second search scans the whole table again and can be rolled back to the first's result.
    SearchOutcome second = RunSearch(s, Request(Lines({"group|1|1|1|1", "45|0|1|1"})));
    EXPECT_EQ(second.found, kWithOne);
    RollBackSearch(s, second);
    EXPECT_EQ(s.ALL_JOHAP_CNT, kWithOne);
    EXPECT_EQ(std::vector<std::uint8_t>(s.ALL_JOHAP.begin(), s.ALL_JOHAP.begin() + 6),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.fullTableSpare.size(), kFullTableBytes);
}

TEST(Pipeline, CancelledRunLeavesTheStateAsItWas)
{
    struct Case {
        const char* name;
        bool fromPackage;
        std::vector<std::u16string> script;
    };
    const Case cases[] = {
        {"full table, fused scan", false, kHoldsOne},
        {"full table, record by record", false, kHoldsOneByFormula},
        {"package, record by record", true, kHoldsOneByFormula},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchState s = StateWithResults();
        LoadPackage(s, TableSlice(0, 400000));
        s.FLAG_RECOMMEND = c.fromPackage;
        std::atomic<bool> cancel{false};
        int reports = 0;
        SearchControl control;
        control.cancel = &cancel;
        control.progress = [&](int permille) {
            ++reports;
            if (permille > 0)
                cancel = true; // from inside the scan, as another thread would
        };
        SearchOutcome out = RunSearch(s, Request(c.script), control);
        EXPECT_EQ(out.status, SearchOutcome::Status::Cancelled);
        EXPECT_GE(reports, 2);
        EXPECT_EQ(out.found, 0);
        EXPECT_TRUE(out.records.empty());
        ExpectStateWithResults(s);
        RollBackSearch(s, out); // nothing more to put back
        ExpectStateWithResults(s);

        // The state serves the next search as before.
        SearchOutcome next = RunSearch(s, Request(c.script));
        EXPECT_EQ(next.found, c.fromPackage ? 400000 : kWithOne); // the package's records all hold 1
        CommitSearch(s, next);
        EXPECT_EQ(s.ALL_JOHAP_CNT, next.found);
    }
    // Cancelled before it began: not even the working table is touched.
    SearchState s = StateWithResults();
    std::atomic<bool> cancel{true};
    SearchControl control;
    control.cancel = &cancel;
    EXPECT_EQ(RunSearch(s, Request(kHoldsOne), control).status, SearchOutcome::Status::Cancelled);
    ExpectStateWithResults(s);
    EXPECT_TRUE(s.fullTableSpare.empty());
}

TEST(Pipeline, ProgressRisesToTheEndOnBothPaths)
{
    for (const auto& script : {kHoldsOne, kHoldsOneByFormula}) {
        SearchState s;
        std::vector<int> seen;
        SearchControl control;
        control.progress = [&](int permille) { seen.push_back(permille); };
        SearchOutcome out = RunSearch(s, Request(script), control);
        EXPECT_EQ(out.found, kWithOne);
        ASSERT_GE(seen.size(), 10u);
        for (size_t i = 1; i < seen.size(); ++i)
            ASSERT_LT(seen[i - 1], seen[i]);
        EXPECT_GE(seen.front(), 0);
        EXPECT_GE(seen.back(), 990);
        EXPECT_LE(seen.back(), 1000);
    }
}

TEST(Pipeline, MalformedScriptIsAValueAndLeavesTheWorkingTableFilled)
{
    SearchState s = StateWithResults();
    LoadPackage(s, TableSlice(100, 12));
    s.FLAG_RECOMMEND = true;
    SearchOutcome out = RunSearch(s, Request(Lines({"group|1|1|1|1", "01|0|1|1", "group|3|1|1|2", "02|0|1|1"})));
    EXPECT_EQ(out.status, SearchOutcome::Status::ScriptRejected);
    EXPECT_EQ(out.errorLine, 3);
    EXPECT_NE(out.error.find('3'), std::string::npos);
    EXPECT_EQ(out.found, 0);
    // As a condition search ends on a malformed script: the working table refilled, nothing else.
    CommitSearch(s, out);
    RollBackSearch(s, out);
    EXPECT_EQ(s.ALL_JOHAP, TableSlice(100, 12));
    EXPECT_EQ(s.ALL_JOHAP_CNT, 12);
    EXPECT_TRUE(s.SUM_JOHAP_RESULT.empty());
}

TEST(Pipeline, CountOnlyCountsAndLeavesTheState)
{
    for (bool fromPackage : {false, true}) {
        SearchState s = StateWithResults();
        LoadPackage(s, TableSlice(0, 300000));
        s.FLAG_RECOMMEND = fromPackage;
        SearchRequest request = Request(kHoldsOne);
        request.goal = SearchGoal::CountOnly;
        SearchOutcome out = RunSearch(s, request);
        EXPECT_EQ(out.status, SearchOutcome::Status::Done);
        EXPECT_EQ(out.found, fromPackage ? 300000 : kWithOne);
        EXPECT_EQ(out.histogram[0], out.found);
        EXPECT_TRUE(out.records.empty());
        ExpectStateWithResults(s);
        CommitSearch(s, out); // a count is never committed
        ExpectStateWithResults(s);
        // A malformed script does not change the state either.
        request.script = Lines({"group|2|1|1|1", "01|0|1|1"});
        EXPECT_EQ(RunSearch(s, request).status, SearchOutcome::Status::ScriptRejected);
        ExpectStateWithResults(s);
    }
}

// A caller that commits at once gets the found records in the scanned table's place: the same
// result set, histogram and diagnostics as a run that keeps them apart, on every path (the fused
// full-table pass, the block-by-block scan of formulas, the scan of formulas that draw numbers)
// and with any number of threads; cancelled, it leaves the state as it was.
TEST(Pipeline, OneShotRunsFindTheSameAndCancelledOnesPutTheTableBack)
{
    struct Case {
        const char* name;
        bool fromPackage;
        std::vector<std::u16string> script;
        int threads;
    };
    const std::vector<std::u16string> drawing = Lines({"group|1|1|1|1", "[1]+random*0|0|1|1"});
    const Case cases[] = {
        {"full table, fused, one thread", false, kHoldsOne, 1},
        {"full table, fused, every thread", false, kHoldsOne, 0},
        {"full table, formula in blocks", false, kHoldsOneByFormula, 0},
        {"full table, formula that draws", false, drawing, 0},
        {"package, fused", true, kHoldsOne, 0},
        {"package, formula in blocks", true, kHoldsOneByFormula, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchState s;
        LoadPackage(s, TableSlice(900000, 300000));
        s.FLAG_RECOMMEND = c.fromPackage;
        SearchControl control;
        control.threads = c.threads;
        SearchOutcome apart = RunSearch(s, Request(c.script), control);
        ASSERT_EQ(apart.status, SearchOutcome::Status::Done);
        const ByteArray records = apart.records;
        ASSERT_EQ(records.size(), static_cast<size_t>(apart.found) * 6);
        RollBackSearch(s, apart);

        SearchRequest oneShot = Request(c.script);
        oneShot.commitAtOnce = true;
        SearchOutcome atOnce = RunSearch(s, oneShot, control);
        EXPECT_EQ(atOnce.found, apart.found);
        EXPECT_EQ(atOnce.histogram, apart.histogram);
        EXPECT_EQ(atOnce.diagnostics, apart.diagnostics);
        CommitSearch(s, atOnce);
        EXPECT_TRUE(s.ALL_JOHAP == records);
        EXPECT_EQ(s.ALL_JOHAP_CNT, apart.found);

        // Cancelled in the middle of writing over the table: the next search still sees it whole.
        std::atomic<bool> cancel{false};
        SearchControl cancelling = control;
        cancelling.cancel = &cancel;
        cancelling.progress = [&](int permille) {
            if (permille >= 500)
                cancel = true;
        };
        SearchOutcome stopped = RunSearch(s, oneShot, cancelling);
        EXPECT_EQ(stopped.status, SearchOutcome::Status::Cancelled);
        EXPECT_EQ(s.ALL_JOHAP_CNT, apart.found);
        SearchOutcome again = RunSearch(s, oneShot, control);
        EXPECT_EQ(again.found, apart.found);
        CommitSearch(s, again);
        EXPECT_TRUE(s.ALL_JOHAP == records);
    }
}

// The full-table pass on any number of threads: the same found records, histogram, miss counts and
// counts as on the calling thread alone, and a cancel from another thread stops it with the state
// as it was. (Also the ThreadSanitizer run's test of the engine's threads.)
TEST(Threads, SearchesAndCountsAgreeWhateverTheThreadCount)
{
    SearchRequest request = Request(Lines({"group|2|1|2|1", "01,02,03,04,05,06,07,08,09|0|1|2", "10,20,30,40|0|0|1",
                                           "group|1|1|1|2", "11,13,15,17,19,21,23,25|0|1|3"}));
    request.specials.expertSetting = true;
    request.specials.fix_no = u"2,9,14,21,27,33,38,44";
    request.specials.cool_no = u"5,12,17,23,30,36,41,45";
    request.specials.ratio[1] = request.specials.ratio[2] = true;
    request.specials.consecutive[1] = true;

    struct Result {
        SearchOutcome found, misses;
        ConditionCount counts;
    };
    auto run = [&](int threads) {
        Result r;
        SearchState s;
        SearchControl control;
        control.threads = threads;
        r.found = RunSearch(s, request, control);
        SearchRequest misses = request;
        misses.goal = SearchGoal::MissCounts;
        r.misses = RunSearch(s, misses, control);
        r.counts = CountFullTableConditions(request, CountGoal::PerCondition, control);
        return r;
    };
    const Result one = run(1);
    ASSERT_GT(one.found.found, 0);
    for (int threads : {2, 7}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const Result many = run(threads);
        EXPECT_EQ(many.found.found, one.found.found);
        EXPECT_TRUE(many.found.records == one.found.records);
        EXPECT_EQ(many.found.histogram, one.found.histogram);
        EXPECT_TRUE(many.misses.missCounts == one.misses.missCounts);
        EXPECT_EQ(many.counts.found, one.found.found);
        EXPECT_EQ(many.counts.alone, one.counts.alone);
    }

    SearchState s = StateWithResults();
    std::atomic<bool> cancel{false};
    std::atomic<int> reports{0};
    SearchControl control;
    control.threads = 4;
    control.cancel = &cancel;
    control.progress = [&](int) {
        if (++reports == 2) // the scan waits here for the other thread's cancel
            while (!cancel.load())
                std::this_thread::yield();
    };
    std::thread canceller([&] {
        while (reports.load() < 2)
            std::this_thread::yield();
        cancel = true;
    });
    const SearchOutcome stopped = RunSearch(s, request, control);
    canceller.join();
    EXPECT_EQ(stopped.status, SearchOutcome::Status::Cancelled);
    ExpectStateWithResults(s);
}
