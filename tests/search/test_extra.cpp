// The extra conditions (sum, AC value, past first-prize lines, closeness to past draws): the AC
// value of hand-worked lines, full-table counts and found sets against the literal search, and
// the record-by-record paths (packages, back-tests) against it on small tables.

#include "conditioncount.h"
#include "draws.h"
#include "literal_search.h"
#include "pipeline.h"
#include "textsplit.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

using namespace search;

namespace {

PastDraws BuiltInPast()
{
    PastDraws past;
    for (const draws::Draw& d : draws::BuiltInDraws())
        past.push_back(d.numbers);
    return past;
}

const std::vector<std::uint8_t>& SharedFullTable()
{
    static const std::vector<std::uint8_t> table = oracle::FullTable();
    return table;
}

std::int64_t Ones(const std::vector<std::uint8_t>& flags)
{
    return std::accumulate(flags.begin(), flags.end(), std::int64_t{0});
}

// The fused search, count and per-condition count, and the plain path (a formula line forces it),
// all against one literal pass over the full table.
void CheckFullTable(const std::vector<std::u16string>& script, const SpecialConditions& specials)
{
    const oracle::LiteralResult expected = oracle::LiteralSearch(SharedFullTable(), script, specials);

    SearchRequest request;
    request.script = script;
    request.specials = specials;
    const ConditionCount counts = CountFullTableConditions(request, CountGoal::PerCondition);
    ASSERT_EQ(counts.status, ConditionCount::Status::Done);
    EXPECT_EQ(counts.found, static_cast<std::int64_t>(expected.found.size() / 6));
    ASSERT_EQ(counts.alone.size(), expected.meets.size());
    for (size_t k = 0; k < counts.alone.size(); ++k)
        EXPECT_EQ(counts.alone[k], Ones(expected.meets[k])) << "condition " << k;
    EXPECT_EQ(CountFullTableConditions(request, CountGoal::Found).found, counts.found);

    SearchState s;
    SearchOutcome fused = RunSearch(s, request);
    ASSERT_EQ(fused.status, SearchOutcome::Status::Done);
    EXPECT_EQ(fused.requiredCount, expected.requiredCount);
    EXPECT_EQ(std::vector<std::uint8_t>(fused.records.begin(), fused.records.end()), expected.found);
    EXPECT_EQ(
        std::vector<std::int32_t>(fused.histogram.begin(), fused.histogram.begin() + expected.requiredCount + 1),
        std::vector<std::int32_t>(expected.histogram.begin(), expected.histogram.begin() + expected.requiredCount + 1));

    // One more group holding for every line, written as a formula: the plain path.
    SearchRequest plain = request;
    plain.script.push_back(u"group|1|1|1|99");
    plain.script.push_back(u"[1]+[2]|0|3|999");
    SearchState t;
    const SearchOutcome slow = RunSearch(t, plain);
    ASSERT_EQ(slow.status, SearchOutcome::Status::Done);
    EXPECT_EQ(std::vector<std::uint8_t>(slow.records.begin(), slow.records.end()), expected.found);
}

} // namespace

TEST(AcValue, HandWorkedLines)
{
    struct Case {
        std::array<std::uint8_t, 6> line;
        int ac;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6}, 0},       // differences 1..5
        {{1, 3, 5, 7, 9, 11}, 0},      // 2, 4, 6, 8, 10
        {{1, 2, 3, 4, 5, 45}, 4},      // 1..4 and 40..44
        {{1, 2, 3, 5, 8, 13}, 6},      // 1..8, 10, 11, 12
        {{10, 20, 30, 31, 40, 45}, 7}, // 1, 5, 9, 10, 11, 14, 15, 20, 21, 25, 30, 35
        {{1, 2, 4, 8, 16, 32}, 10},    // all fifteen differ
        {{3, 8, 9, 22, 28, 42}, 6},    // 1, 5, 6, 13, 14, 19, 20, 25, 33, 34, 39 (6, 14, 19, 20 twice)
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcValue(c.line.data()), c.ac) << int(c.line[0]) << "," << int(c.line[5]);
}

TEST(ExtraConditions, OnlyWhatCanDropALineIsOn)
{
    ExtraConditions x;
    EXPECT_EQ(x.count(), 0);
    x.sumMin = 10; // wider than any line: still off
    x.acMax = 12;
    EXPECT_EQ(x.count(), 0);
    x.sumMax = 254;
    x.acMin = 1;
    x.excludeWinners = true;
    x.maxShared = 5;
    EXPECT_EQ(x.count(), 4);
    SpecialConditions c;
    c.extra = x;
    EXPECT_EQ(RequiredConditionCount(2, c), 6);
    EXPECT_EQ(ConditionsOf(0, {}, c), (std::vector<Condition>{{ConditionId::SumRange, -1},
                                                              {ConditionId::AcRange, -1},
                                                              {ConditionId::PastWinners, -1},
                                                              {ConditionId::Closeness, -1}}));
}

// Slow: each case is one literal pass over the full table.
TEST(ExtraConditionsFullTable, AllFourOnWithTheBuiltInDraws)
{
    SpecialConditions c;
    c.extra.sumMin = 100;
    c.extra.sumMax = 170;
    c.extra.acMin = 7;
    c.extra.acMax = 9;
    c.extra.excludeWinners = true;
    c.extra.maxShared = 3;
    c.extra.pastDraws = BuiltInPast();
    CheckFullTable({}, c);
}

TEST(ExtraConditionsFullTable, MixedWithGroupsAndSpecialConditions)
{
    // Bands of at most two numbers each, the consecutive choice "0개 연번", a low sum and closeness 4.
    std::vector<std::u16string> script{u"group|5|5|5|1",
                                       u"01,02,03,04,05,06,07,08,09|0|0|2",
                                       u"10,11,12,13,14,15,16,17,18,19|0|0|2",
                                       u"20,21,22,23,24,25,26,27,28,29|0|0|2",
                                       u"30,31,32,33,34,35,36,37,38,39|0|0|2",
                                       u"40,41,42,43,44,45|0|0|2"};
    SpecialConditions c;
    c.consecutive[0] = true;
    c.extra.sumMin = 21;
    c.extra.sumMax = 120;
    c.extra.acMin = 0;
    c.extra.acMax = 6;
    c.extra.maxShared = 4;
    c.extra.pastDraws = BuiltInPast();
    CheckFullTable(script, c);
}

TEST(ExtraConditionsFullTable, SmallThresholdsWithAFewDraws)
{
    // Closeness 1 and the past first-prize lines against seven draws, one of them twice, three
    // beginning with the same four numbers and two of those with the same five.
    SpecialConditions c;
    c.extra.excludeWinners = true;
    c.extra.maxShared = 1;
    c.extra.pastDraws = {{1, 2, 3, 4, 5, 6},       {7, 13, 21, 30, 38, 45}, {3, 9, 18, 27, 36, 44}, {1, 2, 3, 4, 5, 6},
                         {10, 11, 12, 40, 41, 42}, {1, 2, 3, 4, 5, 9},      {1, 2, 3, 4, 7, 8}};
    CheckFullTable({}, c);
    // The past first-prize lines alone: every line of the list but the draws themselves.
    SpecialConditions winners;
    winners.extra.excludeWinners = true;
    winners.extra.pastDraws = c.extra.pastDraws;
    CheckFullTable({}, winners);
    // Sharing nothing at all, and the AC range alone.
    SpecialConditions none;
    none.extra.maxShared = 0;
    none.extra.pastDraws = {c.extra.pastDraws[1], c.extra.pastDraws[2]};
    none.extra.acMin = 10;
    CheckFullTable({}, none);
}

// The full-table pass keeps what it worked out for extra values and draws; asking again with other
// draws or values must not reuse it. Counts worked out by hand: a line equal to one draw, lines
// sharing five or more with it (1 + 6 * 39), lines with AC value 0 (six numbers evenly spaced:
// 40 + 35 + ... + 5).
TEST(ExtraConditionsFullTable, WhatIsKeptFollowsTheDrawsAndTheValues)
{
    const std::array<std::uint8_t, 6> first{3, 9, 18, 27, 36, 44}, second{1, 2, 3, 4, 5, 6};
    auto count = [](const ExtraConditions& x) {
        SearchRequest request;
        request.specials.extra = x;
        const ConditionCount c = CountFullTableConditions(request, CountGoal::Found);
        EXPECT_EQ(c.status, ConditionCount::Status::Done);
        return c.found;
    };
    constexpr std::int64_t kAll = 8'145'060;
    ExtraConditions winners;
    winners.excludeWinners = true;
    winners.pastDraws = {first};
    EXPECT_EQ(count(winners), kAll - 1);
    winners.pastDraws = {first, second};
    EXPECT_EQ(count(winners), kAll - 2);
    winners.pastDraws = {first};
    EXPECT_EQ(count(winners), kAll - 1);

    ExtraConditions close;
    close.pastDraws = {first};
    close.maxShared = 5;
    EXPECT_EQ(count(close), kAll - 1);
    close.maxShared = 4;
    EXPECT_EQ(count(close), kAll - 235);
    close.pastDraws = {first, second};
    EXPECT_EQ(count(close), kAll - 2 * 235);

    ExtraConditions ac;
    ac.acMax = 0;
    EXPECT_EQ(count(ac), 180);
    ac.acMin = 1;
    ac.acMax = 10;
    EXPECT_EQ(count(ac), kAll - 180);

    // The search adds up the misses of several such conditions at once, also kept.
    auto found = [](const ExtraConditions& x) {
        SearchState s;
        SearchRequest request;
        request.specials.extra = x;
        const SearchOutcome outcome = RunSearch(s, request);
        EXPECT_EQ(outcome.status, SearchOutcome::Status::Done);
        EXPECT_EQ(outcome.histogram[1] + outcome.histogram[2], kAll - outcome.found); // one miss, or both
        return std::int64_t{outcome.found};
    };
    close.excludeWinners = true;
    close.pastDraws = {first};
    EXPECT_EQ(found(close), kAll - 235);
    close.pastDraws = {first, second};
    EXPECT_EQ(found(close), kAll - 2 * 235);
    close.pastDraws = {first};
    EXPECT_EQ(found(close), kAll - 235);
}

TEST(ExtraConditions, RecordPathsMatchTheLiteralSearch)
{
    std::mt19937 rng(20240616);
    const PastDraws past = BuiltInPast();
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A package of lines, some with repeated numbers or bytes out of range, some past draws.
        std::vector<std::uint8_t> table;
        for (int r = 0; r < 400; ++r) {
            std::array<std::uint8_t, 6> line{};
            if (r % 7 == 0) {
                line = past[rng() % past.size()];
            } else if (r % 11 == 0) {
                for (auto& b : line)
                    b = static_cast<std::uint8_t>(rng() % 256);
            } else {
                std::vector<std::uint8_t> numbers(45);
                std::iota(numbers.begin(), numbers.end(), 1);
                std::shuffle(numbers.begin(), numbers.end(), rng);
                std::copy_n(numbers.begin(), 6, line.begin());
                if (r % 3 == 0)
                    line[5] = line[0]; // a repeated number
                else
                    std::sort(line.begin(), line.end());
            }
            table.insert(table.end(), line.begin(), line.end());
        }
        SpecialConditions c;
        c.extra.sumMin = 21 + static_cast<int>(rng() % 150);
        c.extra.sumMax = c.extra.sumMin + static_cast<int>(rng() % 120);
        c.extra.acMin = static_cast<int>(rng() % 9);
        c.extra.acMax = c.extra.acMin + static_cast<int>(rng() % 4);
        c.extra.excludeWinners = rng() % 2 == 0;
        c.extra.maxShared = static_cast<int>(rng() % 7);
        c.extra.pastDraws = round % 4 == 3 ? PastDraws(past.begin(), past.begin() + 40) : past;
        c.extra.backTest = round % 5 == 4;
        c.finalDigit[3] = round % 2 == 1;
        const std::vector<std::u16string> script{u"group|1|1|1|1", u"01,02,03,04,05,06,07,08,09,10|0|0|3"};
        const oracle::LiteralResult expected = oracle::LiteralSearch(table, script, c);

        SearchState s;
        LoadPackage(s, ByteArray(table.begin(), table.end()));
        s.FLAG_RECOMMEND = true;
        SearchRequest request;
        request.script = script;
        request.specials = c;
        request.goal = SearchGoal::MissCounts;
        EXPECT_EQ(RunSearch(s, request).missCounts, expected.missCounts); // fused record pass
        request.script.push_back(u"group|1|0|1|2");
        request.script.push_back(u"[1]*0|0|0|0"); // a formula: the plain passes
        const oracle::LiteralResult plainExpected = oracle::LiteralSearch(table, request.script, c);
        EXPECT_EQ(RunSearch(s, request).missCounts, plainExpected.missCounts);
    }
}

TEST(ExtraConditions, BackTestHoldsEachDrawAgainstTheDrawsBeforeIt)
{
    const PastDraws past{{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 40, 41}, {1, 2, 3, 4, 5, 6}, {20, 21, 22, 23, 24, 25}};
    std::vector<std::uint8_t> table;
    for (const auto& d : past)
        table.insert(table.end(), d.begin(), d.end());
    SpecialConditions c;
    c.extra.excludeWinners = true;
    c.extra.maxShared = 3;
    c.extra.pastDraws = past;
    c.extra.backTest = true;
    SearchState s;
    LoadPackage(s, ByteArray(table.begin(), table.end()));
    s.FLAG_RECOMMEND = true;
    SearchRequest request;
    request.specials = c;
    request.goal = SearchGoal::MissCounts;
    // The first draw has nothing before it; the second shares four with the first; the third repeats
    // the first (both conditions missed); the fourth is far from all.
    EXPECT_EQ(RunSearch(s, request).missCounts, (std::vector<std::int32_t>{0, 1, 2, 0}));
    request.specials.extra.backTest = false; // against all four: every draw is a past first-prize line
    EXPECT_EQ(RunSearch(s, request).missCounts, (std::vector<std::int32_t>{2, 2, 2, 2}));
}
