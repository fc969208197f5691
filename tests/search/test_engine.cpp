/*
 * Tests the search engine by running condition scripts and special conditions over small packages
 * and over the full table of six-number records. The helpers run every search the same way: fill
 * the working table, read the script, then take either the fused ScanAndTally route or the
 * separate route, which chains the group scan, the ratio, final-digit and consecutive steps and
 * TallyMissCounts. After either route they capture miss counts, the histogram, the records with
 * miss count 0 and every message. Passes checks one record on both routes. The oracle tests
 * compare all captured outputs with a literal search, on random samples and on the full table,
 * across thread counts.
 */
#include "engine.h"
#include "literal_search.h"
#include "script.h"
#include "textsplit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace search;

namespace {

std::vector<std::u16string> Lines(std::initializer_list<const char*> lines)
{
    std::vector<std::u16string> out;
    for (const char* l : lines)
        out.push_back(FromUtf8(l));
    return out;
}

// Each int is narrowed to uint8_t, so a value above 255 wraps (300 becomes 44); tests only pass
// 0..255.
std::vector<std::uint8_t> Rec(std::initializer_list<int> nums)
{
    std::vector<std::uint8_t> r;
    for (int n : nums)
        r.push_back(static_cast<std::uint8_t>(n));
    return r;
}

// Fused runs one ScanAndTally call; Separate runs the group scan and then each special-condition
// step as its own call.
enum class Path { Fused, Separate };

// One search's observable results: miss has one entry per record of the working table before
// filtering, hist copies SUM_GROUP_RESULT, kept holds the bytes left after keeping miss count 0,
// and yields counts calls of the yield function.
struct SearchRun {
    int found = 0;
    std::vector<std::int32_t> miss;
    std::vector<std::int32_t> hist;
    std::vector<std::uint8_t> kept;
    std::vector<std::u16string> messages;
    int yields = 0;
};

// Runs a search in `s` (its working table filled from the package or the full table, as
// FLAG_RECOMMEND says) along one of the two paths.
// `threads`: of the full-table pass (0: one per processor).
SearchRun SearchIn(SearchState& s, std::vector<std::u16string> script, const SpecialConditions& c, Path path,
                   int required = -1, int threads = 0)
{
    SearchRun out;
    // The handler captures `out` by reference, so it is cleared before returning; a shared state
    // such as FullTableState would otherwise keep a handler bound to a finished run.
    s.PlainMessage = [&](const std::u16string& t) { out.messages.push_back(t); };
    // Each search shrinks the working table when it keeps found records, so a reused state must be
    // refilled before the script is read and scanned.
    FillWorkingTable(s);
    ReadConditionScript(s, script);
    // A successful read empties the holder; a script left non-empty means the read did not
    // complete.
    EXPECT_TRUE(script.empty());
    const YieldFn yield = [&] { ++out.yields; };
    if (path == Path::Fused) {
        ScanControl control;
        control.yield = yield;
        control.threads = threads;
        // A `required` of -1 leaves the required count to the engine; `threads` reaches only the
        // full-table pass.
        out.found = ScanAndTally(s, c, control, required);
    } else {
        ScanConditionGroups(s, yield);
        // The required count starts at one per script filter, plus one when the expert setting is
        // on; each Apply step takes the running count and returns the updated one.
        int req = s.ALL_FILTER_CNT + (c.expertSetting ? 1 : 0);
        req = ApplyRatioCondition(s, c, req);
        req = ApplyFinalDigitCondition(s, c, req);
        req = ApplyConsecutiveCondition(s, c, req);
        // A non-negative `required` overrides the computed count, as the guard test does with 1.
        out.found = TallyMissCounts(s, required < 0 ? req : required);
    }
    // Miss counts are copied before KeepRecordsWithMissCount shrinks ALL_JOHAP_CNT; only the first
    // ALL_JOHAP_CNT entries belong to this table.
    out.miss.assign(s.SUM_JOHAP_RESULT.begin(), s.SUM_JOHAP_RESULT.begin() + s.ALL_JOHAP_CNT);
    out.hist = s.SUM_GROUP_RESULT;
    KeepRecordsWithMissCount(s, out.found, 0);
    out.kept.assign(s.ALL_JOHAP.begin(), s.ALL_JOHAP.end());
    s.PlainMessage = nullptr;
    return out;
}

// A search over `table` (as a package).
SearchRun Search(const std::vector<std::uint8_t>& table, std::vector<std::u16string> script, const SpecialConditions& c,
                 Path path, int required = -1)
{
    SearchState s;
    // A fresh state per call: the bytes go to RECOMMEND_JOHAP, and FLAG_RECOMMEND makes
    // FillWorkingTable copy them in place of the full table.
    s.RECOMMEND_JOHAP.assign(table.begin(), table.end());
    s.FLAG_RECOMMEND = true;
    return SearchIn(s, std::move(script), c, path, required);
}

// The full table is built once per test binary: one engine state keeps it for every full-table
// search (each refills its working table from the kept copy), and the oracle has its own copy.
SearchState& FullTableState()
{
    // A function-local static, built on first use and reused by every full-table test, each of
    // which refills its working table first.
    static SearchState s;
    return s;
}

const std::vector<std::uint8_t>& OracleFullTable()
{
    static const std::vector<std::uint8_t> table = oracle::FullTable();
    return table;
}

// Declared ahead because the formula test uses it before its definition; both unnamed namespaces
// of this file are the same namespace.
void ExpectSameAsOracle(const std::vector<std::uint8_t>& table, const std::vector<std::u16string>& script,
                        const SpecialConditions& c, Path path);

// Runs one record on both routes and requires them to agree; true when that record is found.
bool Passes(const std::vector<std::u16string>& script, const std::vector<std::uint8_t>& rec,
            const SpecialConditions& c = {})
{
    const SearchRun a = Search(rec, script, c, Path::Separate);
    const SearchRun b = Search(rec, script, c, Path::Fused);
    EXPECT_EQ(a.found, b.found);
    return a.found == 1;
}

} // namespace

TEST(FullTable, OrderAndCount)
{
    SearchState s;
    BuildFullCombinationTable(s);
    // 8145060 is the number of ways to choose 6 of 45, and the byte count is six times it.
    ASSERT_EQ(s.ALL_JOHAP_CNT, 8145060);
    ASSERT_EQ(s.ALL_JOHAP.size(), 48870360u);
    // Records are ascending combinations in lexicographic order: 1..6 first, then 1,2,3,4,5,7, and
    // 40..45 last.
    EXPECT_EQ(std::vector<std::uint8_t>(s.ALL_JOHAP.begin(), s.ALL_JOHAP.begin() + 12),
              Rec({1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7}));
    EXPECT_EQ(std::vector<std::uint8_t>(s.ALL_JOHAP.end() - 6, s.ALL_JOHAP.end()), Rec({40, 41, 42, 43, 44, 45}));
    EXPECT_EQ(std::vector<std::uint8_t>(s.ALL_JOHAP.begin(), s.ALL_JOHAP.end()), OracleFullTable());
}

TEST(FullTable, PackageCopyKeepsTrailingBytesOutOfTheCount)
{
    SearchState s;
    // Fifteen bytes are two whole records plus three spare bytes: the count is 15 / 6 rounded
    // down, 2, while all 15 bytes are copied.
    s.RECOMMEND_JOHAP = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    s.FLAG_RECOMMEND = true;
    FillWorkingTable(s);
    EXPECT_EQ(s.ALL_JOHAP_CNT, 2);
    EXPECT_EQ(s.ALL_JOHAP.size(), 15u);
    // Clearing the flag returns the same state to the full table on the next fill.
    s.FLAG_RECOMMEND = false;
    FillWorkingTable(s);
    EXPECT_EQ(s.ALL_JOHAP_CNT, 8145060);
}

TEST(ScriptFormat, GroupAndMemberRules)
{
    // Group line: member count, lo, hi, group number; member line: number list, positions, lo, hi.
    // Each member counts record numbers whose final digit is its class and holds at 3..5; the
    // group allows 0 holding members.
    const auto repetition =
        Lines({"group|10|0|0|1", "01,11,21,31,41|0|3|5", "02,12,22,32,42|0|3|5", "03,13,23,33,43|0|3|5",
               "04,14,24,34,44|0|3|5", "05,15,25,35,45|0|3|5", "06,16,26,36|0|3|4", "07,17,27,37|0|3|4",
               "08,18,28,38|0|3|4", "09,19,29,39|0|3|4", "10,20,30,40|0|3|4"});
    // Here 1, 11, 21 and 31 give the first member 4, inside 3..5, so one member holds and the
    // group fails; in the next record no final digit occurs three times.
    EXPECT_FALSE(Passes(repetition, Rec({1, 11, 21, 31, 40, 45})));
    EXPECT_TRUE(Passes(repetition, Rec({1, 11, 22, 33, 40, 45})));

    // lo above hi never holds
    EXPECT_FALSE(
        Passes(Lines({"group|1|1|1|1", "10,11,12,13,14,15,16,17,18,19|0|2|1"}), Rec({10, 11, 20, 30, 40, 41})));

    // negated range: none or all three pass
    const auto negated = Lines({"group|3|-1|-2|7", "01|0|1|1", "02|0|1|1", "03|0|1|1"});
    // Each member holds when its one number is present; the range -1..-2 rejects 1 or 2 holding
    // members, so counts 0 and 3 pass.
    EXPECT_TRUE(Passes(negated, Rec({10, 11, 12, 13, 14, 15})));
    EXPECT_FALSE(Passes(negated, Rec({1, 11, 12, 13, 14, 15})));
    EXPECT_FALSE(Passes(negated, Rec({1, 2, 12, 13, 14, 15})));
    EXPECT_TRUE(Passes(negated, Rec({1, 2, 3, 13, 14, 15})));

    // hi is cut to N: two or three of three
    const auto atLeastTwo = Lines({"group|3|2|9|7", "01|0|1|1", "02|0|1|1", "03|0|1|1"});
    EXPECT_FALSE(Passes(atLeastTwo, Rec({1, 11, 12, 13, 14, 15})));
    EXPECT_TRUE(Passes(atLeastTwo, Rec({1, 2, 12, 13, 14, 15})));
    EXPECT_TRUE(Passes(atLeastTwo, Rec({1, 2, 3, 13, 14, 15})));

    // position lists
    const auto positions = Lines({"group|1|1|1|1", "01,02,03|1,2|1|2"});
    // Only the first two record numbers are checked against 01..03: counts 2, 1 and 0 against the
    // range 1..2.
    EXPECT_TRUE(Passes(positions, Rec({1, 2, 40, 41, 42, 43})));
    EXPECT_TRUE(Passes(positions, Rec({1, 10, 20, 30, 40, 45})));
    EXPECT_FALSE(Passes(positions, Rec({10, 20, 30, 40, 41, 42})));
    // a list of commas selects all positions
    EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", "45|,,|1|1"}), Rec({1, 2, 3, 4, 5, 45})));
    // a set holding 0 (from a non-number) counts every unselected position
    EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", "xx,01|1|6|6"}), Rec({1, 2, 3, 4, 5, 6})));
    // Position 1 holding 1 matches, and the five unselected positions make 6; below, 2 is not in
    // the set and only 5 remain.
    EXPECT_FALSE(Passes(Lines({"group|1|1|1|1", "xx,01|1|6|6"}), Rec({2, 3, 4, 5, 6, 7})));
    // "00" is also 0: positions 2 and 3 (values 3 and 4) do not match, and the four unselected
    // positions give 4.
    EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", "00|2,3|4|4"}), Rec({2, 3, 4, 5, 6, 7})));

    // blanks, duplicates, lines between groups, group word anywhere, quotes keep a separator
    EXPECT_TRUE(Passes(Lines({"", "x group|1|1|1|1", "01, 01 ,02|0|2|2", "anything", "group|1|1|1|2", "\"0|1\"|0|0|0"}),
                       Rec({1, 2, 3, 4, 5, 6})));
}

TEST(ScriptFormat, IntegersAreDecimalOnly)
{
    struct Row {
        const char16_t* text;
        bool ok;
        int value;
    };
    // Accepted: leading spaces, one optional '-', ASCII decimal digits, within int range. The
    // minimum is written -2147483647 - 1 because 2147483648 is not an int literal.
    const Row rows[] = {
        {u"12", true, 12},
        {u"  7", true, 7},
        {u"-3", true, -3},
        {u"007", true, 7},
        {u"2147483647", true, 2147483647},
        {u"-2147483648", true, -2147483647 - 1},
        {u"2147483648", false, 0},
        {u"-2147483649", false, 0},
        {u"+5", false, 0},
        {u"$1F", false, 0},
        {u"0x20", false, 0},
        {u"0X20", false, 0},
        {u"5 ", false, 0},
        {u"\t5", false, 0},
        {u"- 5", false, 0},
        {u"--5", false, 0},
        {u"", false, 0},
        {u" ", false, 0},
        {u"-", false, 0},
        {u"1e3", false, 0},
        {u"\uFF11", false, 0}, // a full-width digit
    };
    for (const Row& r : rows) {
        int v = 0;
        // The value is checked only on success; these rows set no expectation for v after a
        // failure.
        EXPECT_EQ(TryParseInt(r.text, v), r.ok) << ToUtf8(r.text);
        if (r.ok) {
            EXPECT_EQ(v, r.value) << ToUtf8(r.text);
        }
    }

    // A number-list item that is not a decimal number counts as 0, never as the number it spells
    // in another notation: with position 1 only, the five unselected positions contribute 0.
    const auto record = Rec({1, 2, 3, 4, 5, 45});
    EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", "45|0|1|1"}), record));
    // Each spelling of 45 reads as 0: over all positions nothing equals 0, so 1..1 fails, while
    // selecting position 1 lets the five others count and 5..5 holds.
    for (const char* item : {"$2D", "0x2D", "+45"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(Passes(Lines({"group|1|1|1|1", (std::string(item) + "|0|1|1").c_str()}), record));
        EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", (std::string(item) + "|1|5|5").c_str()}), record));
    }
    // Group and member fields likewise: a hexadecimal or signed field is a malformed script.
    for (auto script : {Lines({"group|+1|1|1|1", "01|0|1|1"}), Lines({"group|1|1|1|$1", "01|0|1|1"}),
                        Lines({"group|1|1|1|1", "01|0|0x1|1"})}) {
        SearchState s;
        EXPECT_THROW(ReadConditionScript(s, script), ScriptError) << ToUtf8(script[0]) << " / " << ToUtf8(script[1]);
    }
}

TEST(ScriptFormat, MalformedScriptsNameLineAndField)
{
    struct Case {
        std::vector<std::u16string> script;
        int line;
        const char* field;
    };
    // Each case gives the 1-based script line and a text the message must contain. A group
    // declaring 3 members with one line left, a group line inside a member list, a negative count
    // and an overflowing field are all errors.
    const Case cases[] = {
        {Lines({"group|x|1|1|1", "01|0|1|1"}), 1, "field 1"},
        {Lines({"group|1|1|1", "01|0|1|1"}), 1, "field 4"},
        {Lines({"group|1|1|1|1", "01|0|a|1"}), 2, "field 2"},
        {Lines({"group|1|1|1|1", "01|0|1"}), 2, "field 3"},
        {Lines({"group|1|1|1|1", "|0|1|1"}), 2, "field 3"}, // the empty piece is dropped
        {Lines({"x", "group|3|1|1|1", "01|0|1|1"}), 2, "member lines"},
        {Lines({"group|2|1|1|1", "01|0|1|1", "group|1|1|1|2", "01|0|1|1"}), 3, "group line"},
        {Lines({"group|-1|1|1|1"}), 1, "negative"},
        {Lines({"group|1|1|1|99999999999", "01|0|1|1"}), 1, "field 4"},
    };
    for (const Case& c : cases) {
        SearchState s;
        auto script = c.script;
        try {
            ReadConditionScript(s, script);
            // Reached only when the read threw nothing.
            ADD_FAILURE() << "no error for case at line " << c.line;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line, c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
            EXPECT_FALSE(script.empty()); // the holder is emptied only after a successful read
        }
    }
}

TEST(SpecialConditions, Choices)
{
    struct Case {
        std::vector<std::uint8_t> rec;
        int figure;
        bool consecutive[3];
    };
    // Final digits of 1,11,22,32,40,45 are 1,1,2,2,0,5, with figure 2; when a digit occurs three
    // times, as in 1,11,21, the figure here is 0. Consecutive choice 0 means no neighbours, 1 one
    // pair (3,4), and 2 two pairs (3,4 and 10,11); the run 3,4,5 meets none.
    const Case cases[] = {
        {Rec({1, 11, 22, 32, 40, 45}), 2, {true, false, false}},
        {Rec({1, 11, 21, 32, 43, 45}), 0, {true, false, false}},
        {Rec({3, 4, 5, 20, 30, 40}), 0, {false, false, false}},
        {Rec({3, 4, 10, 11, 30, 40}), 0, {false, false, true}},
        {Rec({3, 4, 10, 20, 30, 40}), 0, {false, true, false}},
        {Rec({1, 11, 2, 12, 3, 13}), 3, {true, false, false}},
    };
    // The last record is stored unsorted: 1, 2 and 3 are never stored next to each other, so
    // choice 0 holds.
    for (const Case& c : cases) {
        EXPECT_EQ(SharedFinalDigitFigure(c.rec.data()), c.figure);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(MeetsConsecutiveChoice(c.rec.data(), i), c.consecutive[i]) << i;
    }

    // "쌍동끝수" alone: only figure 2 passes; no script groups at all.
    SpecialConditions pair;
    pair.finalDigit[1] = true;
    EXPECT_TRUE(Passes({}, Rec({1, 11, 22, 32, 40, 45}), pair));
    EXPECT_FALSE(Passes({}, Rec({1, 11, 21, 32, 43, 45}), pair));

    // expert ratio: fixed 3 + long-absent 2 meets no choice; 4:2 needs six numbers in the lists
    SpecialConditions ratio;
    ratio.expertSetting = true;
    ratio.fix_no = u"1,2,3,4,x";
    ratio.cool_no = u"40,41,42";
    for (bool& b : ratio.ratio)
        b = true;
    // "x" reads as 0, so the fixed list is 1..4: 1,2,3 are fixed and 40,41 long-absent, five of
    // six, while 30 is in neither list.
    EXPECT_FALSE(Passes({}, Rec({1, 2, 3, 40, 41, 30}), ratio));
    EXPECT_TRUE(Passes({}, Rec({1, 2, 3, 4, 40, 41}), ratio));
    ratio.ratio[1] = false; // 4:2 unticked
    EXPECT_FALSE(Passes({}, Rec({1, 2, 3, 4, 40, 41}), ratio));
    // none ticked: the condition still counts and nothing passes
    SpecialConditions none;
    none.expertSetting = true;
    none.fix_no = ratio.fix_no;
    none.cool_no = ratio.cool_no;
    EXPECT_FALSE(Passes({}, Rec({1, 2, 3, 4, 40, 41}), none));
    // the lists are read as decimal integers: "$2D" and "+40" are not 45 and 40
    SpecialConditions decimal = ratio;
    decimal.ratio[1] = true;
    decimal.cool_no = u"$2D,+40,41";
    // "$2D" and "+40" read as 0, so only 41 is long-absent: 4 fixed plus 1 misses 4:2; listing 45
    // completes it.
    EXPECT_FALSE(Passes({}, Rec({1, 2, 3, 4, 41, 45}), decimal));
    decimal.cool_no = u"45,41";
    EXPECT_TRUE(Passes({}, Rec({1, 2, 3, 4, 41, 45}), decimal));
}

TEST(Formulas, ExpressionAndBracketForms)
{
    // First plus second: 10 + 15 = 25 lies in 20..30, while 1 + 15 = 16 does not.
    EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", "[1]+[2]|0|20|30"}), Rec({10, 15, 30, 31, 32, 33})));
    EXPECT_FALSE(Passes(Lines({"group|1|1|1|1", "[1]+[2]|0|20|30"}), Rec({1, 15, 30, 31, 32, 33})));
    // bracket evaluator: final digits, strictly left to right
    EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", "[1%]+[2%]|0|3|3"}), Rec({11, 22, 30, 40, 41, 42})));
    // Left to right gives (1 + 2) * 3 = 9, where usual precedence would give 7.
    EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", "[01]+[02]*[03]|0|9|9"}), Rec({1, 2, 3, 40, 41, 42})));
    // two-digit numbers: [0n] reads the whole number, [n%] its final digit
    struct Bracket {
        const char* formula;
        int value;
    };
    const auto twoDigits = Rec({12, 23, 30, 40, 41, 45});
    // With 12,23,30,40,41,45: (41 - 12) * 23 = 667, 2 + 45 = 47, 45 - 5 - 40 = 0, and [003] also
    // reads position 3, giving 30 + 3 + 30 = 63.
    for (const Bracket& b : {Bracket{"[01]+[02]", 35}, Bracket{"[05]-[01]*[02]", 667}, Bracket{"[1%]+[06]", 47},
                             Bracket{"[06]-[6%]-[04]", 0}, Bracket{"[03]+[2%]+[003]", 63}}) {
        SCOPED_TRACE(b.formula);
        const std::string holds =
            std::string(b.formula) + "|0|" + std::to_string(b.value) + "|" + std::to_string(b.value);
        const std::string misses =
            std::string(b.formula) + "|0|" + std::to_string(b.value + 1) + "|" + std::to_string(b.value + 1);
        // The exact value holds and one more fails, so each range pins the value.
        EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", holds.c_str()}), twoDigits));
        EXPECT_FALSE(Passes(Lines({"group|1|1|1|1", misses.c_str()}), twoDigits));
    }
    // positions outside the list read 0 in the expression path; / becomes div; [전수] is 0
    EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", "[6]/[1]+[전수]|1|0|0"}), Rec({2, 3, 4, 5, 6, 7})));
    EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", "[6]/[1]|0|3|3"}), Rec({2, 3, 4, 5, 6, 7})));
    // Plain [n] becomes the letter for position n, % becomes mod and / becomes div; bracket forms
    // such as [1%] are left for the bracket evaluator.
    EXPECT_EQ(RewriteFormula(u"[1]%[2]/[3]"), u"A mod B div C");
    EXPECT_EQ(RewriteFormula(u"[1%]/[2]"), u"[1%] div B");
}

TEST(Formulas, OverlongFormulasAreRefusedWithoutEvaluation)
{
    // "[1]+10" and "+0" repeated: exactly the longest formula that is evaluated, and one more.
    std::string longest = "[1]+10";
    while (longest.size() < kMaxFormulaLength)
        longest += "+0";
    ASSERT_EQ(longest.size(), kMaxFormulaLength);
    const auto record = Rec({12, 23, 30, 40, 41, 45});
    // 12 + 10 plus zeros gives 22, the range of the line.
    EXPECT_TRUE(Passes(Lines({"group|1|1|1|1", (longest + "|0|22|22").c_str()}), record));
    // One more digit keeps the value 22 but exceeds the limit, so only the length causes the
    // refusal.
    const std::string tooLong = longest + "0";

    // The 16,000 characters of "[01]" repeated, and the expression one character too long: one
    // formula error each, naming the record 0 and the formula's beginning; the lines hold for none.
    std::string repeated;
    for (int i = 0; i < 4000; ++i)
        repeated += "[01]";
    // The first 5000 records of the full table, taken as a package.
    const std::vector<std::uint8_t> sample(OracleFullTable().begin(), OracleFullTable().begin() + 6 * 5000);
    // The first group allows 0..3 holding members, so the refused lines cannot sink it. The blanks
    // around the last formula are removed, so its message matches the second.
    const auto script = Lines({"group|3|0|3|1", (repeated + "|0|0|999").c_str(), (tooLong + "|0|0|999").c_str(),
                               "01|0|1|1", "group|1|1|1|2", (" " + tooLong + " |1,2|0|999").c_str()});
    for (const Path path : {Path::Fused, Path::Separate}) {
        const SearchRun run = Search(sample, script, {}, path);
        ASSERT_EQ(run.messages.size(), 3u);
        EXPECT_EQ(run.messages[0], FromUtf8("[수식오류] " + repeated.substr(0, 40) + "… - 0"));
        EXPECT_EQ(run.messages[1], FromUtf8("[수식오류] " + tooLong.substr(0, 40) + "… - 0"));
        EXPECT_EQ(run.messages[2], run.messages[1]);
        EXPECT_EQ(run.found, 0); // the second group's only line never holds
        ExpectSameAsOracle(sample, script, {}, path);
    }
    // Reading names the refused lines, so that a caller can treat the script as malformed.
    SearchState s;
    auto lines = script;
    ReadConditionScript(s, lines);
    ASSERT_EQ(s.tables.refusedFormulas.size(), 3u);
    EXPECT_EQ(s.tables.refusedFormulas[0].line, 2);
    EXPECT_NE(std::string(s.tables.refusedFormulas[0].what()).find("formula of 16000 characters"), std::string::npos);
    EXPECT_EQ(s.tables.refusedFormulas[1].line, 3);
    EXPECT_EQ(s.tables.refusedFormulas[2].line, 6);
}

TEST(Formulas, ErrorsAreShownOncePerLineWithTheFailingRecord)
{
    // Record r holds r+1..r+6, so record 2 starts with 3.
    std::vector<std::uint8_t> table;
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 6; ++k)
            table.push_back(static_cast<std::uint8_t>(r + k + 1));
    // does not compile: record 0
    SearchRun bad = Search(table, Lines({"group|1|1|1|1", "[1]+*|0|0|999"}), {}, Path::Fused);
    // Five records fail to evaluate, yet the line reports once, naming record 0.
    ASSERT_EQ(bad.messages.size(), 1u);
    EXPECT_EQ(bad.messages[0], u"[수식오류] A+* - 0");
    EXPECT_EQ(bad.found, 0);
    // division by zero at record 2 (first number 3): records 0 and 1 still count;
    // blanks are removed before the rewrite, so a written "div" would join its neighbours
    SearchRun div = Search(table, Lines({"group|1|1|1|1", "[2]/(3-[1])+10|0|0|999"}), {}, Path::Fused);
    ASSERT_EQ(div.messages.size(), 1u);
    EXPECT_EQ(div.messages[0], u"[수식오류] B div (3-A)+10 - 2");
    // Records 3 and 4 have nonzero divisors yet are not found, so after the error the line holds
    // for no later record.
    EXPECT_EQ(div.found, 2);
}

TEST(Tally, GuardStopsAndLeavesTheRestUnselected)
{
    auto table = Rec({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Both members hold for any record (0..1), yet a required count of 1 against two groups trips
    // the guard: one message, nothing found, and both miss counts stay at -1.
    SearchRun r = Search(table, Lines({"group|1|1|1|1", "01|0|0|1", "group|1|1|1|2", "01|0|0|1"}), {}, Path::Fused, 1);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], u"[1] -1 | 1 | 2 ");
    EXPECT_EQ(r.found, 0);
    EXPECT_EQ(r.miss, (std::vector<std::int32_t>{-1, -1}));
}

TEST(Scan, YieldsOncePerGroupAndKeepsFoundRecordsInOrder)
{
    SearchState s;
    s.FLAG_RECOMMEND = false;
    FillWorkingTable(s);
    // Only 1..6 holds all six numbers of the first group; it contains 1 and lacks 45, so it meets
    // all three groups.
    auto script =
        Lines({"group|1|1|1|1", "01,02,03,04,05,06|0|6|6", "group|1|1|1|2", "01|0|1|1", "group|1|1|1|3", "45|0|0|0"});
    ReadConditionScript(s, script);
    int yields = 0;
    const int found = ScanAndTally(s, {}, [&] { ++yields; });
    EXPECT_EQ(yields, 3);
    EXPECT_EQ(found, 1);
    // Entry 0 equals the number of records with no miss, the one found.
    EXPECT_EQ(s.SUM_GROUP_RESULT.size(), 7u);
    EXPECT_EQ(s.SUM_GROUP_RESULT[0], 1);
    KeepRecordsWithMissCount(s, found, 0);
    EXPECT_EQ(s.ALL_JOHAP_CNT, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(s.ALL_JOHAP.begin(), s.ALL_JOHAP.end()), Rec({1, 2, 3, 4, 5, 6}));
    // a second search scans the whole table again
    FillWorkingTable(s);
    EXPECT_EQ(s.ALL_JOHAP_CNT, 8145060);
}

// ---- the engine against the literal oracle -----------------------------------------------------

namespace {

// Builds 1 to 12 items, sometimes with an empty item from ",,". "x" and "00" read as 0, 46..95 are
// out of range, and the rest are two-digit 01..45.
std::u16string RandomList(std::mt19937& rng)
{
    std::string out;
    const int items = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < items; ++i) {
        if (i)
            out += (rng() % 10 == 0) ? ",," : ",";
        const int kind = static_cast<int>(rng() % 20);
        if (kind == 0)
            out += "x";
        else if (kind == 1)
            out += "00";
        else if (kind == 2)
            out += std::to_string(46 + rng() % 50);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(1 + rng() % 45));
            out += buf;
        }
    }
    return FromUtf8(out);
}

// Half the time "0", a quarter ",,", otherwise 1 to 4 positions drawn from 0..7, so 0 and 7 can
// occur.
std::u16string RandomPositions(std::mt19937& rng)
{
    switch (rng() % 4) {
    case 0:
    case 1:
        return u"0";
    case 2:
        return u",,";
    default: {
        std::string p;
        const int n = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i)
            p += (i ? "," : "") + std::to_string(rng() % 8);
        return FromUtf8(p);
    }
    }
}

// The fixed forms mix plain letters, bracket forms, div, % and functions, so both evaluators are
// exercised.
std::u16string RandomFormula(std::mt19937& rng)
{
    static const char* forms[] = {"[1]+[2]",       "[6]-[1]",          "[1%]+[2%]+[3%]", "[01]*[02]-[03]",
                                  "[2]div([1]-1)", "max([1],[6])-[3]", "[1]%7",          "if([1]>10,[2],[3])",
                                  "[3]*[4]/[2]"};
    return FromUtf8(forms[rng() % (sizeof forms / sizeof *forms)]);
}

std::vector<std::u16string> RandomScript(std::mt19937& rng, bool formulas)
{
    std::vector<std::u16string> lines;
    // One to five groups, numbered from 1, sometimes preceded by a line that is not a group line.
    const int groups = 1 + static_cast<int>(rng() % 5);
    for (int g = 0; g < groups; ++g) {
        if (rng() % 6 == 0)
            lines.push_back(u"ignored line");
        const int n = 1 + static_cast<int>(rng() % 6);
        // lo in 0..n+1 and hi in 0..n+2 can exceed the member count or be reversed; one time in
        // five both are negated.
        int lo = static_cast<int>(rng() % (n + 2));
        int hi = static_cast<int>(rng() % (n + 3));
        if (rng() % 5 == 0) {
            lo = -lo;
            hi = -hi;
        }
        lines.push_back(FromUtf8("group|" + std::to_string(n) + "|" + std::to_string(lo) + "|" + std::to_string(hi) +
                                 "|" + std::to_string(g + 1)));
        for (int m = 0; m < n; ++m) {
            const bool formula = formulas && rng() % 3 == 0;
            // Member lo in -3..6 and hi from lo-1 to lo+2, so lo can exceed hi; formula lines get
            // lo 0..39 and a span of up to 59.
            int mlo = static_cast<int>(rng() % 7) - (rng() % 8 == 0 ? 3 : 0);
            int mhi = mlo + static_cast<int>(rng() % 4) - 1;
            if (formula) {
                mlo = static_cast<int>(rng() % 40);
                mhi = mlo + static_cast<int>(rng() % 60);
            }
            lines.push_back((formula ? RandomFormula(rng) : RandomList(rng)) + u"|" + RandomPositions(rng) + u"|" +
                            FromUtf8(std::to_string(mlo)) + u"|" + FromUtf8(std::to_string(mhi)));
        }
    }
    return lines;
}

// Each family of boxes is switched on one time in three, with each box in it drawn at random.
SpecialConditions RandomSpecials(std::mt19937& rng)
{
    SpecialConditions c;
    if (rng() % 3 == 0) {
        c.expertSetting = true;
        c.fix_no = RandomList(rng) + u"," + RandomList(rng);
        c.cool_no = RandomList(rng) + u"," + RandomList(rng);
        for (bool& b : c.ratio)
            b = rng() % 2;
    }
    if (rng() % 3 == 0)
        for (bool& b : c.finalDigit)
            b = rng() % 2;
    if (rng() % 3 == 0)
        for (bool& b : c.consecutive)
            b = rng() % 2;
    return c;
}

void ExpectSameAsOracle(const std::vector<std::uint8_t>& table, const std::vector<std::u16string>& script,
                        const SpecialConditions& c, Path path)
{
    const oracle::LiteralResult want = oracle::LiteralSearch(table, script, c);
    const SearchRun got = Search(table, script, c, path);
    ASSERT_EQ(got.miss, want.missCounts);
    ASSERT_EQ(got.kept, want.found);
    ASSERT_EQ(got.messages, want.messages);
    // Histograms of different lengths compare as equal when the extra entries are 0.
    for (size_t d = 0; d < std::max(got.hist.size(), want.histogram.size()); ++d)
        ASSERT_EQ(d < got.hist.size() ? got.hist[d] : 0, d < want.histogram.size() ? want.histogram[d] : 0) << d;
}

} // namespace

TEST(EngineVsOracle, RandomScriptsOnSamplesOfTheTable)
{
    const auto full = oracle::FullTable();
    // The seed is traced so a failing run can be repeated.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::uint8_t> table;
        const int records = 1 + static_cast<int>(rng() % 3000);
        for (int r = 0; r < records; ++r) {
            // Starts are multiples of 6, so each copy is one whole record.
            const size_t at = 6 * (rng() % (full.size() / 6));
            table.insert(table.end(), full.begin() + static_cast<std::ptrdiff_t>(at),
                         full.begin() + static_cast<std::ptrdiff_t>(at + 6));
        }
        // Every tenth round overwrites 20 bytes at random.
        if (round % 10 == 0) // bytes a package could hold: out of range, unordered, repeated
            for (int i = 0; i < 20; ++i)
                table[rng() % table.size()] = static_cast<std::uint8_t>(rng() % 256);
        const bool formulas = round % 2 == 1;
        const auto script = RandomScript(rng, formulas);
        const auto specials = RandomSpecials(rng);
        ExpectSameAsOracle(table, script, specials, Path::Fused);
        ExpectSameAsOracle(table, script, specials, Path::Separate);
    }
}

// Three rounds of one seeded sequence of scripts, each round a test of its own so that they run
// side by side; each on one thread, on one per processor and on more threads than processors
// (other ranges, other interleavings): the same as the literal search every time.
class EngineVsOracleFullTable : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Rounds, EngineVsOracleFullTable, ::testing::Range(0, 3));

TEST_P(EngineVsOracleFullTable, Scripts)
{
    // A fixed seed: parameter k draws k+1 scripts and keeps the last, so the three tests use
    // successive scripts of one sequence.
    std::mt19937 rng(20261212);
    std::vector<std::u16string> script;
    SpecialConditions c;
    for (int round = 0; round <= GetParam(); ++round) {
        script = RandomScript(rng, false);
        c = RandomSpecials(rng);
    }
    const oracle::LiteralResult want = oracle::LiteralSearch(OracleFullTable(), script, c);
    for (int threads : {1, 0, 5}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const SearchRun got = SearchIn(FullTableState(), script, c, Path::Fused, -1, threads);
        // Entry 0 of the oracle histogram is the number of records with no miss.
        ASSERT_EQ(got.found, want.histogram[0]);
        ASSERT_EQ(got.miss, want.missCounts);
        ASSERT_EQ(got.kept, want.found);
        // One yield per group line of the script.
        ASSERT_EQ(got.yields, CountGroupLines(script));
        for (size_t d = 0; d < want.histogram.size(); ++d)
            ASSERT_EQ(d < got.hist.size() ? got.hist[d] : 0, want.histogram[d]) << d;
    }
}

// Over the full table the fused pass works the special conditions out per five-number prefix;
// each box alone and a few mixes against the record-by-record passes, and the counts of the boxes
// alone against figures worked out independently. The cases come in groups, each a test of its
// own, so that they run side by side.
namespace {

// `script` points at the static scripts inside SpecialBoxCases, so it stays valid after the cases
// are returned.
struct SpecialBoxCase {
    std::string name;
    const std::vector<std::u16string>* script;
    SpecialConditions c;
    int found; // worked out independently; -1: compared with the other path only
};

// An unknown group name yields no cases, which the test rejects.
std::vector<SpecialBoxCase> SpecialBoxCases(const std::string& group)
{
    // A group every record passes, so that a box alone decides.
    static const auto anything = Lines({"group|1|0|1|1", "01|0|0|6"});
    // Bands 0..2 and a pool of 24 numbers of which 1..5 (the record-by-record path reads the table
    // once per member line, so the script is kept short).
    static const auto relaxed =
        Lines({"group|5|5|5|1", "01,02,03,04,05,06,07,08,09|0|0|2", "10,11,12,13,14,15,16,17,18,19|0|0|2",
               "20,21,22,23,24,25,26,27,28,29|0|0|2", "30,31,32,33,34,35,36,37,38,39|0|0|2", "40,41,42,43,44,45|0|0|2",
               "group|1|1|1|2", "01,02,04,05,07,09,12,14,15,16,19,21,23,26,27,30,31,33,35,38,40,42,44,45|0|1|5"});
    SpecialConditions expert;
    expert.expertSetting = true;
    expert.fix_no = u"2,9,14,21,27,33,38,44";
    expert.cool_no = u"5,12,17,23,30,36,41,45";

    std::vector<SpecialBoxCase> cases;
    if (group == "final digits") {
        const char* digitNames[4] = {"외동끝수", "쌍동끝수", "쓰리동끝수", "동끝없음"};
        // The four counts sum to 8145060, the whole table, so the four boxes split it.
        const int digitFound[4] = {4228560, 1599280, 60160, 2257060};
        for (int i = 0; i < 4; ++i) {
            SpecialBoxCase k{digitNames[i], &anything, {}, digitFound[i]};
            k.c.finalDigit[i] = true;
            cases.push_back(k);
        }
    } else if (group == "consecutive") {
        const char* runNames[3] = {"0개 연번", "1개 연번", "2개 연번"};
        // These sum to 7676760, leaving 468300 records that meet no choice, such as those with a
        // run of three.
        const int runFound[3] = {3838380, 3290040, 548340};
        for (int i = 0; i < 3; ++i) {
            SpecialBoxCase k{runNames[i], &anything, {}, runFound[i]};
            k.c.consecutive[i] = true;
            cases.push_back(k);
        }
    } else if (group == "ratios") {
        // The lists are disjoint with 8 numbers each: 448 = C(8,5)·8, 1960 = C(8,4)·C(8,2) and
        // 3136 = 56·56, symmetric for 1:5.
        const int ratioFound[5] = {448, 1960, 3136, 1960, 448};
        for (int i = 0; i < 5; ++i) {
            SpecialBoxCase k{"ratio " + std::to_string(5 - i) + ":" + std::to_string(i + 1), &anything, expert,
                             ratioFound[i]};
            k.c.ratio[i] = true;
            cases.push_back(k);
        }
    } else if (group == "mix of runs and digits") {
        SpecialBoxCase mix{"1개 연번 + 외동끝수 + 동끝없음 over the relaxed panels", &relaxed, {}, -1};
        mix.c.consecutive[1] = true;
        mix.c.finalDigit[0] = mix.c.finalDigit[3] = true;
        cases.push_back(mix);
    } else if (group == "mix with ratios") {
        SpecialBoxCase runs{"0개 and 2개 연번 + 쌍동끝수 + ratios 4:2, 3:3", &relaxed, expert, -1};
        runs.c.consecutive[0] = runs.c.consecutive[2] = true;
        runs.c.finalDigit[1] = true;
        runs.c.ratio[1] = runs.c.ratio[2] = true;
        cases.push_back(runs);
    } else if (group == "every box") {
        SpecialBoxCase all{"every box ticked", &relaxed, expert, -1};
        for (bool& b : all.c.finalDigit)
            b = true;
        for (bool& b : all.c.consecutive)
            b = true;
        for (bool& b : all.c.ratio)
            b = true;
        cases.push_back(all);
    }
    return cases;
}

class FullTablePaths : public ::testing::TestWithParam<const char*> {};

// Test names allow only letters, digits and underscores, so spaces become underscores.
std::string GroupName(const ::testing::TestParamInfo<const char*>& group)
{
    std::string name = group.param;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(SpecialBoxes, FullTablePaths,
                         ::testing::Values("final digits", "consecutive", "ratios", "mix of runs and digits",
                                           "mix with ratios", "every box"),
                         GroupName);

TEST_P(FullTablePaths, MatchTheRecordByRecordPasses)
{
    const std::vector<SpecialBoxCase> cases = SpecialBoxCases(GetParam());
    ASSERT_FALSE(cases.empty());
    for (const SpecialBoxCase& k : cases) {
        SCOPED_TRACE(k.name);
        // All three runs share the one full-table state, each refilling its working table first.
        const SearchRun fused = SearchIn(FullTableState(), *k.script, k.c, Path::Fused);
        const SearchRun plain = SearchIn(FullTableState(), *k.script, k.c, Path::Separate);
        const SearchRun oneThread = SearchIn(FullTableState(), *k.script, k.c, Path::Fused, -1, 1);
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing vectors of millions
        // of entries.
        EXPECT_TRUE(oneThread.miss == fused.miss);
        EXPECT_EQ(oneThread.hist, fused.hist);
        EXPECT_TRUE(oneThread.kept == fused.kept);
        if (k.found >= 0) {
            EXPECT_EQ(fused.found, k.found);
        }
        EXPECT_EQ(fused.found, plain.found);
        EXPECT_TRUE(fused.miss == plain.miss);
        EXPECT_EQ(fused.hist, plain.hist);
        EXPECT_TRUE(fused.kept == plain.kept);
        EXPECT_TRUE(fused.messages.empty() && plain.messages.empty());
    }
}
