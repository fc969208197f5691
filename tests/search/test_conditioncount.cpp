// Counting without searching: the full-table counts (found, and each condition alone) against the
// literal search, the fall-back through the search for scripts the fused pass does not take, and the
// verdicts on a small table against a package search.

#include "conditioncount.h"
#include "literal_search.h"
#include "textsplit.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace search;

namespace {

// Converts each UTF-8 line with FromUtf8 into the script form that both LiteralSearch and the
// search take.
std::vector<std::u16string> Lines(const std::vector<std::string>& lines)
{
    std::vector<std::u16string> out;
    for (const std::string& l : lines)
        out.push_back(FromUtf8(l));
    return out;
}

// kOdd lists the odd numbers 1..45, and kHigh the numbers ending in 6..9. Each kRepeat line covers
// one final digit, reads all positions and hits when a record holds 3 to 5 (or 3 to 4) of its
// numbers.
const std::string kOdd = "01,03,05,07,09,11,13,15,17,19,21,23,25,27,29,31,33,35,37,39,41,43,45";
const std::string kHigh = "06,07,08,09,16,17,18,19,26,27,28,29,36,37,38,39";
const std::string kRepeat[10] = {"01,11,21,31,41|0|3|5", "02,12,22,32,42|0|3|5", "03,13,23,33,43|0|3|5",
                                 "04,14,24,34,44|0|3|5", "05,15,25,35,45|0|3|5", "06,16,26,36|0|3|4",
                                 "07,17,27,37|0|3|4",    "08,18,28,38|0|3|4",    "09,19,29,39|0|3|4",
                                 "10,20,30,40|0|3|4"};

// A script of the builder's kind: bands lo..hi each, an excluded final digit, the repeats, two
// odd:even and three low:high ratios, a fixed/long-absent group and a pool of 30 numbers.
std::vector<std::u16string> BuilderLikeScript()
{
    // Group 1 needs all five band members to hit. Group 2's single member hits only when no number
    // ends in 5. Group 3 accepts 0 hits, so no final digit may occur three or more times. Groups 4
    // and 5 need exactly one member each: three or four odd numbers and one to three high ones.
    std::vector<std::string> l{"group|5|5|5|1",
                               "01,02,03,04,05,06,07,08,09|0|0|2",
                               "10,11,12,13,14,15,16,17,18,19|0|0|3",
                               "20,21,22,23,24,25,26,27,28,29|0|1|2",
                               "30,31,32,33,34,35,36,37,38,39|0|0|2",
                               "40,41,42,43,44,45|0|0|2",
                               "group|1|1|1|2",
                               "05,15,25,35,45|0|0|0",
                               "group|10|0|0|3"};
    l.insert(l.end(), std::begin(kRepeat), std::end(kRepeat));
    l.push_back("group|2|1|1|4");
    l.push_back(kOdd + "|0|3|3");
    l.push_back(kOdd + "|0|4|4");
    l.push_back("group|3|1|1|5");
    for (int n : {1, 2, 3})
        l.push_back(kHigh + "|0|" + std::to_string(n) + "|" + std::to_string(n));
    l.push_back("group|2|2|2|6");
    l.push_back("3,8,13,21,34|0|0|2");
    l.push_back("2,11,19,27,40,44|0|1|3");
    l.push_back("group|1|1|1|7");
    std::string pool;
    for (int n = 1; n <= 30; ++n)
        pool += (n > 1 ? "," : "") + std::string(n < 10 ? "0" : "") + std::to_string(n);
    l.push_back(pool + "|0|3|6");
    return Lines(l);
}

// Turns on the ratio special and, for consecutive numbers, the cases of no neighbour pair and of
// exactly one.
SpecialConditions ExpertSpecials()
{
    SpecialConditions c;
    c.expertSetting = true;
    c.ratio[1] = true; // 4:2
    c.ratio[2] = true; // 3:3
    // 30 stands in both lists, so it counts toward the fixed and the cool tally alike.
    c.fix_no = u"2,9,14,21,27,33,38,44,7,16,30";
    c.cool_no = u"5,12,17,23,30,36,41,45,1,10,20";
    c.consecutive[0] = true;
    c.consecutive[1] = true;
    return c;
}

// finalDigit[0] asks for exactly one final digit held twice, and [3] for none; consecutive[2] asks
// for two separate neighbour pairs.
SpecialConditions DigitSpecials()
{
    SpecialConditions c;
    c.finalDigit[0] = true; // 외동끝수
    c.finalDigit[3] = true; // 동끝없음
    c.consecutive[2] = true;
    return c;
}

const std::vector<std::uint8_t>& FullTable()
{
    // Built once and shared by every test; it holds every ascending line, 48870360 bytes.
    static const std::vector<std::uint8_t> table = oracle::FullTable();
    return table;
}

// For each condition, the number of records meeting it in the literal search, compared with the
// engine's alone counts.
std::vector<std::int64_t> Sums(const std::vector<std::vector<std::uint8_t>>& meets)
{
    std::vector<std::int64_t> sums;
    for (const auto& m : meets)
        sums.push_back(std::accumulate(m.begin(), m.end(), std::int64_t{0}));
    return sums;
}

SearchRequest Request(std::vector<std::u16string> script, SpecialConditions specials, int required = -1)
{
    SearchRequest r;
    r.script = std::move(script);
    r.specials = std::move(specials);
    // -1 leaves the required count to be derived from the conditions that take part.
    r.requiredCount = required;
    return r;
}

} // namespace

TEST(ConditionCount, FullTableCountsEqualTheLiteralSearchForEveryConditionAlone)
{
    struct Case {
        const char* name;
        SearchRequest request;
    };
    // In the second case the formula keeps its brackets after Rewrite, so the oracle evaluates it
    // with BracketValues: a hit when the first number plus the second lies in 20..45.
    const Case cases[] = {
        {"expert ratio and consecutive numbers", Request(BuilderLikeScript(), ExpertSpecials())},
        {"shared final digits, a bracket formula (through the search)",
         Request(Lines({"group|2|1|2|1", "01,02,03,04,05,06,07,08,09|0|1|2", "[01]+[02]|0|20|45", "group|1|1|1|2",
                        "10,20,30,40|0|0|1"}),
                 DigitSpecials())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const oracle::LiteralResult literal = oracle::LiteralSearch(FullTable(), c.request.script, c.request.specials);
        const ConditionCount count = CountFullTableConditions(c.request, CountGoal::PerCondition);
        ASSERT_EQ(count.status, ConditionCount::Status::Done) << count.error;
        EXPECT_EQ(count.found, static_cast<std::int64_t>(literal.found.size() / 6));
        EXPECT_EQ(count.alone, Sums(literal.meets));
        EXPECT_EQ(count.conditions.size(), literal.meets.size());
        // The Found goal must give the same found count as the per-condition goal.
        EXPECT_EQ(CountFullTableConditions(c.request, CountGoal::Found).found, count.found);
        // The pass on one thread counts the same.
        SearchControl oneThread;
        oneThread.threads = 1;
        const ConditionCount single = CountFullTableConditions(c.request, CountGoal::PerCondition, oneThread);
        EXPECT_EQ(single.found, count.found);
        EXPECT_EQ(single.alone, count.alone);
        EXPECT_EQ(CountFullTableConditions(c.request, CountGoal::Found, oneThread).found, count.found);
        // Each alone count is the found count of the search with that condition only.
        for (size_t k = 0; k < count.conditions.size(); ++k) {
            SearchState s;
            const SearchOutcome alone = RunSearch(s, AloneRequest(c.request, count.conditions[k]));
            EXPECT_EQ(alone.found, count.alone[k]) << "condition " << k;
        }
    }
}

TEST(ConditionCount, ConditionsAreTheGroupsThenTheSpecialsThatTakePart)
{
    using K = ConditionId;
    // Groups by the names the request gives them; one it does not name is a band group.
    EXPECT_EQ(ConditionsOf(2, {K::OddEven}, ExpertSpecials()),
              (std::vector<Condition>{{K::OddEven, 0}, {K::Bands, 1}, {K::Ratio, -1}, {K::Consecutive, -1}}));
    EXPECT_EQ(ConditionsOf(1, {K::Pool}, DigitSpecials()),
              (std::vector<Condition>{{K::Pool, 0}, {K::SharedFinalDigits, -1}, {K::Consecutive, -1}}));
    // The lines of one group, found past a stray line; a special alone has no script.
    const SearchRequest request = Request(Lines({"group|1|1|1|1", "01|0|1|1", "stray", "group|2|1|2|2", "02|0|1|1",
                                                 "03|0|1|1", "group|1|1|1|3", "04|0|1|1"}),
                                          ExpertSpecials());
    EXPECT_EQ(AloneRequest(request, {K::Bands, 1}).script, Lines({"group|2|1|2|2", "02|0|1|1", "03|0|1|1"}));
    const SearchRequest ratio = AloneRequest(request, {K::Ratio, -1});
    EXPECT_TRUE(ratio.script.empty());
    EXPECT_TRUE(ratio.specials.expertSetting);
    EXPECT_FALSE(ratio.specials.consecutive[0]);
    EXPECT_EQ(ratio.specials.fix_no, request.specials.fix_no);
    EXPECT_EQ(ratio.requiredCount, 1);
}

TEST(ConditionCount, CountsWhatTheSearchFindsWhereTheTallyGuardFires)
{
    // One group required of two: records that pass both set the guard off, and the search counts
    // only the records before the first of them.
    const SearchRequest request =
        Request(Lines({"group|1|1|1|1", "01|0|0|0", "group|1|1|1|2", "44,45|0|0|1"}), SpecialConditions{}, 1);
    // Group 1's member hits when 1 is absent, and group 2's when the record holds at most one of
    // 44 and 45. With requiredCount 1, a record meeting both has one condition more than required.
    SearchState s;
    const SearchOutcome searched = RunSearch(s, request);
    const ConditionCount count = CountFullTableConditions(request, CountGoal::Found);
    EXPECT_EQ(count.found, searched.found);
    EXPECT_EQ(count.diagnostics, searched.diagnostics);
    ASSERT_EQ(count.diagnostics.size(), 1u); // the guard's message
}

TEST(ConditionCount, RefusedScriptsAndCancelledCounts)
{
    const ConditionCount bad =
        CountFullTableConditions(Request(Lines({"group|1|1|1|1", "01|0|x|1"}), {}), CountGoal::PerCondition);
    EXPECT_EQ(bad.status, ConditionCount::Status::ScriptRejected);
    EXPECT_EQ(bad.errorLine, 2);

    // The flag is set before any call, so both goals must report Cancelled, for the band script
    // and the bracket-formula script alike.
    std::atomic<bool> cancel{true};
    SearchControl control;
    control.cancel = &cancel;
    for (const SearchRequest& request :
         {Request(BuilderLikeScript(), ExpertSpecials()), Request(Lines({"group|1|1|1|1", "[01]|0|1|1"}), {})}) {
        EXPECT_EQ(CountFullTableConditions(request, CountGoal::Found, control).status,
                  ConditionCount::Status::Cancelled);
        EXPECT_EQ(CountFullTableConditions(request, CountGoal::PerCondition, control).status,
                  ConditionCount::Status::Cancelled);
    }
}

TEST(ConditionCount, CountsReportRisingProgress)
{
    std::vector<int> seen;
    SearchControl control;
    // Progress arrives in permille; the test wants it never falling and never above 1000.
    control.progress = [&](int permille) { seen.push_back(permille); };
    CountFullTableConditions(Request(BuilderLikeScript(), ExpertSpecials()), CountGoal::PerCondition, control);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.back(), 1000);
}

TEST(RecordVerdicts, EachVerdictIsThatOfTheLiteralSearchOverTheRecords)
{
    // Every 997th record of the table: a small table of many kinds of records.
    ByteArray records;
    // Takes records 0, 997, 1994 and so on, so the small table stays in ascending lexicographic
    // order.
    for (size_t r = 0; r < FullTable().size() / 6; r += 997)
        records.insert(records.end(), FullTable().begin() + static_cast<std::ptrdiff_t>(6 * r),
                       FullTable().begin() + static_cast<std::ptrdiff_t>(6 * r + 6));
    const std::vector<std::uint8_t> table(records.begin(), records.end());
    for (const SearchRequest& request :
         {Request(BuilderLikeScript(), ExpertSpecials()), Request(BuilderLikeScript(), DigitSpecials())}) {
        const oracle::LiteralResult literal = oracle::LiteralSearch(table, request.script, request.specials);
        const RecordVerdicts verdicts = JudgeRecords(request, records);
        ASSERT_EQ(verdicts.status, ConditionCount::Status::Done);
        ASSERT_EQ(verdicts.passed.size(), table.size() / 6);
        for (size_t r = 0; r < verdicts.passed.size(); ++r)
            ASSERT_EQ(verdicts.passed[r], literal.missCounts[r] == 0 ? 1 : 0) << "record " << r;
        EXPECT_EQ(verdicts.meets, literal.meets);
        // At least one record must pass, so the comparison cannot succeed on all zeros alone.
        EXPECT_GT(std::accumulate(verdicts.passed.begin(), verdicts.passed.end(), 0), 0);
    }
    // The header announces two members but only one member line follows, so the script is rejected
    // and no verdicts are given.
    const RecordVerdicts bad = JudgeRecords(Request(Lines({"group|2|1|1|1", "01|0|1|1"}), {}), records);
    EXPECT_EQ(bad.status, ConditionCount::Status::ScriptRejected);
    EXPECT_TRUE(bad.passed.empty());
}
