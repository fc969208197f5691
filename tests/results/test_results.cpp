// The result display's plain logic: the cyclic shuffle and the sample, the attributes, the count
// texts, the header sort and the saved file.

#include "display.h"
#include "sample.h"
#include "savefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using Rec = std::array<std::uint8_t, 6>;

// The first n records of the full table, in its order.
std::vector<std::uint8_t> DistinctTable(int n)
{
    std::vector<std::uint8_t> out;
    Rec r{1, 2, 3, 4, 5, 6};
    for (int i = 0; i < n; ++i) {
        out.insert(out.end(), r.begin(), r.end());
        int k = 5;
        while (k >= 0 && r[static_cast<size_t>(k)] == 40 + k)
            --k;
        if (k < 0)
            break;
        ++r[static_cast<size_t>(k)];
        for (int j = k + 1; j < 6; ++j)
            r[static_cast<size_t>(j)] = static_cast<std::uint8_t>(r[static_cast<size_t>(j - 1)] + 1);
    }
    return out;
}

std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        m_path = fs::temp_directory_path() / ("qb_results_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// --- Shuffle and sample -------------------------------------------------------------------------

TEST(Shuffle, IsOneCycleThroughEveryEntry)
{
    for (std::uint64_t seed : {1ull, 2ull, 77ull, 12345ull}) {
        std::mt19937_64 rng(seed);
        for (std::int32_t n : {2, 3, 4, 7, 50, 1001}) {
            const auto list = results::ShuffledIndexList(n, rng);
            ASSERT_EQ(static_cast<std::int32_t>(list.size()), n);
            // Following entry -> index from 0 must visit all n entries before coming back: a single
            // cycle, so in particular no entry stays in place.
            std::vector<bool> seen(static_cast<size_t>(n), false);
            std::int32_t at = 0, steps = 0;
            do {
                ASSERT_GE(at, 0);
                ASSERT_LT(at, n);
                ASSERT_FALSE(seen[static_cast<size_t>(at)]) << "seed " << seed << " n " << n;
                seen[static_cast<size_t>(at)] = true;
                at = list[static_cast<size_t>(at)];
                ++steps;
            } while (at != 0);
            EXPECT_EQ(steps, n) << "seed " << seed << " n " << n;
        }
    }
}

TEST(Shuffle, SmallListsAndBothCyclesOfThree)
{
    std::mt19937_64 rng(99);
    EXPECT_TRUE(results::ShuffledIndexList(0, rng).empty());
    EXPECT_EQ(results::ShuffledIndexList(1, rng), std::vector<std::int32_t>{0});
    EXPECT_EQ(results::ShuffledIndexList(2, rng), (std::vector<std::int32_t>{1, 0}));
    // Three entries have two cyclic arrangements; the draws must reach both about equally often.
    int first = 0;
    const int runs = 4000;
    for (int i = 0; i < runs; ++i)
        first += results::ShuffledIndexList(3, rng) == std::vector<std::int32_t>{1, 2, 0} ? 1 : 0;
    EXPECT_GT(first, runs * 45 / 100);
    EXPECT_LT(first, runs * 55 / 100);
}

// The drawn prefix must be distributed exactly as the first entries of the full cyclic shuffle:
// every prefix that one can give occurs, no other, and each about (count-k-1)!/(count-1)! of the
// time (for k = count: 1/(count-1)!).
TEST(Sample, PrefixDrawnDirectlyMatchesTheFullShuffle)
{
    struct Case {
        std::int32_t count, shown, expectedPrefixes;
    } cases[] = {{2, 1, 1}, {3, 1, 2}, {4, 2, 6}, {5, 3, 24}, {4, 4, 6}, {6, 2, 20}};
    const int runs = 48000;
    for (const Case& c : cases) {
        std::mt19937_64 oracleRng(1000 + static_cast<std::uint64_t>(c.count * 10 + c.shown));
        std::mt19937_64 rng(2000 + static_cast<std::uint64_t>(c.count * 10 + c.shown));
        std::map<std::vector<std::int32_t>, int> full, direct;
        for (int r = 0; r < runs; ++r) {
            auto list = results::ShuffledIndexList(c.count, oracleRng);
            list.resize(static_cast<size_t>(c.shown));
            ++full[list];
            ++direct[results::SampledIndexList(c.count, c.shown, rng)];
        }
        ASSERT_EQ(static_cast<int>(full.size()), c.expectedPrefixes) << c.count << "/" << c.shown;
        ASSERT_EQ(direct.size(), full.size()) << c.count << "/" << c.shown;
        const double expected = static_cast<double>(runs) / c.expectedPrefixes;
        for (const auto& [prefix, n] : direct) {
            ASSERT_TRUE(full.count(prefix)) << "a prefix the full shuffle never gives, " << c.count << "/" << c.shown;
            EXPECT_NEAR(n, expected, expected * 0.1) << c.count << "/" << c.shown;
            EXPECT_NEAR(full[prefix], expected, expected * 0.1) << c.count << "/" << c.shown;
        }
    }
}

TEST(Sample, DirectPrefixOfLargeCountsIsDistinctAndInRange)
{
    std::mt19937_64 rng(5);
    EXPECT_TRUE(results::SampledIndexList(0, 10, rng).empty());
    EXPECT_TRUE(results::SampledIndexList(10, 0, rng).empty());
    EXPECT_EQ(results::SampledIndexList(10, 50, rng).size(), 10u); // clamped to the count
    const auto list = results::SampledIndexList(8145060, 5000, rng);
    ASSERT_EQ(list.size(), 5000u);
    std::set<std::int32_t> seen(list.begin(), list.end());
    EXPECT_EQ(seen.size(), list.size());
    EXPECT_GE(*seen.begin(), 0);
    EXPECT_LT(*seen.rbegin(), 8145060);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_NE(list[i], static_cast<std::int32_t>(i)) << "an entry stayed in place";
    // A full draw is one cycle through every entry.
    const auto cycle = results::SampledIndexList(1001, 1001, rng);
    std::int32_t at = 0, steps = 0;
    do {
        at = cycle[static_cast<size_t>(at)];
        ++steps;
    } while (at != 0 && steps <= 1001);
    EXPECT_EQ(steps, 1001);
}

TEST(Sample, ShownCountAndMembership)
{
    struct Case {
        int count, limit, shown;
    } cases[] = {{1000, 50, 50}, {8, 10, 8}, {10, 10, 10}, {1, 5, 1}, {20, 0, 0}, {20, -3, 0}, {0, 10, 0}};
    std::mt19937_64 rng(7);
    for (const Case& c : cases) {
        const auto table = DistinctTable(c.count);
        const auto sample = results::DrawSample(table.data(), c.count, c.limit, u"", u"", rng);
        ASSERT_EQ(static_cast<int>(sample.rows.size()), c.shown) << c.count << " / " << c.limit;
        std::set<std::string> all, shown;
        for (int i = 0; i < c.count; ++i)
            all.insert(results::CombinationText(table.data() + 6 * i));
        for (const auto& row : sample.rows) {
            EXPECT_TRUE(all.count(row.combination)) << row.combination;
            EXPECT_TRUE(shown.insert(row.combination).second) << "shown twice: " << row.combination;
        }
    }
}

TEST(Sample, OneRecordIsShownAndRepeatedDrawsDiffer)
{
    std::mt19937_64 rng(3);
    const std::vector<std::uint8_t> one{3, 11, 19, 24, 38, 45};
    const auto single = results::DrawSample(one.data(), 1, 10, u"", u"", rng);
    ASSERT_EQ(single.rows.size(), 1u);
    EXPECT_EQ(single.rows[0].combination, "03,11,19,24,38,45");

    const auto table = DistinctTable(200);
    auto texts = [&](int limit) {
        std::vector<std::string> out;
        for (const auto& r : results::DrawSample(table.data(), 200, limit, u"", u"", rng).rows)
            out.push_back(r.combination);
        return out;
    };
    EXPECT_NE(texts(200), texts(200)); // same set, fresh order
    EXPECT_NE(texts(20), texts(20));   // fresh sample
}

TEST(Sample, AGeneratorRunsOnAndItsSeedRepeatsIt)
{
    std::mt19937_64 rng(42);
    const auto a = results::ShuffledIndexList(100, rng);
    const auto b = results::ShuffledIndexList(100, rng);
    EXPECT_NE(a, b);
    std::mt19937_64 again(42);
    EXPECT_EQ(results::ShuffledIndexList(100, again), a);
}

// --- Attributes ---------------------------------------------------------------------------------

TEST(Attributes, ExampleRecords)
{
    struct Case {
        Rec rec;
        const char16_t* fix;
        const char16_t* cool;
        const char* text;
        int sum;
        const char *oddEven, *lowHigh, *fixedAbsent;
    } cases[] = {
        {{3, 11, 19, 24, 38, 45}, u"3,24", u"45", "03,11,19,24,38,45", 140, "4:2", "4:2", "2:1"},
        {{6, 7, 8, 9, 16, 17}, u"", u"", "06,07,08,09,16,17", 63, "3:3", "0:6", "0:0"},
        {{1, 2, 3, 4, 5, 10}, u"", u"", "01,02,03,04,05,10", 25, "3:3", "6:0", "0:0"},
        // 10, 20, 30, 40 and 45 are low numbers.
        {{10, 20, 30, 40, 44, 45}, u"", u"", "10,20,30,40,44,45", 189, "1:5", "6:0", "0:0"},
        {{40, 41, 42, 43, 44, 45}, u"", u"", "40,41,42,43,44,45", 255, "3:3", "6:0", "0:0"},
        // A number in both lists counts on both sides.
        {{1, 2, 3, 4, 5, 6}, u"5", u"5", "01,02,03,04,05,06", 21, "3:3", "5:1", "1:1"},
        // Pieces that are not numbers 1..45 are ignored; blanks before a number are allowed.
        {{1, 2, 3, 4, 5, 6}, u"x,0,46,-1, 2,,3", u"6,abc,99", "01,02,03,04,05,06", 21, "3:3", "5:1", "2:1"},
        // Decimal only: a trailing blank, a plus sign and hexadecimal forms are not numbers.
        {{3, 11, 19, 24, 38, 45}, u"3,24 ,+11", u"$2D,0x2D", "03,11,19,24,38,45", 140, "4:2", "4:2", "1:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(results::CombinationText(c.rec.data()), c.text);
        EXPECT_EQ(results::CombinationSum(c.rec.data()), c.sum);
        EXPECT_EQ(results::OddEvenRatio(c.rec.data()), c.oddEven);
        EXPECT_EQ(results::LowHighRatio(c.rec.data()), c.lowHigh);
        EXPECT_EQ(results::FixedAbsentRatio(c.rec.data(), c.fix, c.cool), c.fixedAbsent);

        std::mt19937_64 rng(1);
        const auto row = results::DrawSample(c.rec.data(), 1, 1, c.fix, c.cool, rng).rows.at(0);
        EXPECT_EQ(row.combination, c.text);
        EXPECT_EQ(row.sum, c.sum);
        EXPECT_EQ(row.oddEven, c.oddEven);
        EXPECT_EQ(row.lowHigh, c.lowHigh);
        EXPECT_EQ(row.fixedAbsent, c.fixedAbsent);
    }
}

// --- Counts and messages ------------------------------------------------------------------------

TEST(Messages, GroupedCounts)
{
    const std::pair<long long, const char*> cases[] = {
        {0, "0"},         {7, "7"},        {999, "999"},        {1000, "1,000"},
        {6000, "6,000"},  {1001, "1,001"}, {999999, "999,999"}, {8145060, "8,145,060"},
        {-1234, "-1,234"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(results::GroupedCount(value), text) << value;
}

TEST(Messages, ShortFormUpToTheLimitLongFormAbove)
{
    EXPECT_EQ(results::FoundMessageText(1000, 1000), "[ 1,000 ]개의 조합이 검색되었습니다.");
    EXPECT_EQ(results::FoundMessageText(3, 1000), "[ 3 ]개의 조합이 검색되었습니다.");
    EXPECT_EQ(results::FoundMessageText(1001, 1000),
              "[ 1,001 ]개의 조합이 검색되었습니다.\n\n이중에서 [ 1,000 ]개의 자료를 무작위로 선택하여 표시합니다!");
    EXPECT_EQ(results::FoundSampleMessageText(8, 10),
              "[ 8 ]개의 조합이 검색되었습니다.\n\n이중에서 [ 10 ]개의 자료를 무작위로 선택하여 표시합니다!");
    EXPECT_EQ(results::DisplayLimit(false, 50, 7), 50);
    EXPECT_EQ(results::DisplayLimit(true, 50, 7), 7);
}

// --- Header sort --------------------------------------------------------------------------------

TEST(HeaderSort, DirectionAscendingFirstThenToggles)
{
    int column = -1;
    bool ascending = true;
    const std::pair<int, bool> clicks[] = {{1, true}, {1, false}, {1, true}, {0, true},
                                           {1, true}, {1, false}, {2, true}};
    for (const auto& [clicked, expected] : clicks) {
        ascending = results::NextSortAscending(column, ascending, clicked);
        EXPECT_EQ(ascending, expected) << "click on " << clicked;
        column = clicked;
    }
}

TEST(HeaderSort, SumByValueOtherColumnsAsText)
{
    auto row = [](const char* text, int sum, const char* oe) {
        results::ResultRow r;
        r.combination = text;
        r.sum = sum;
        r.oddEven = oe;
        return r;
    };
    std::vector<results::ResultRow> rows{row("10,20,30,40,44,45", 189, "1:5"), row("01,02,03,04,05,06", 21, "3:3"),
                                         row("05,11,12,13,14,44", 99, "3:3"), row("05,11,12,13,15,44", 100, "4:2")};
    auto column = [&](auto get) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(get(r));
        return out;
    };
    auto sums = [&] { return column([](const results::ResultRow& r) { return std::to_string(r.sum); }); };
    auto texts = [&] { return column([](const results::ResultRow& r) { return r.combination; }); };

    results::SortRows(rows, 1, true);
    EXPECT_EQ(sums(), (std::vector<std::string>{"21", "99", "100", "189"}));
    results::SortRows(rows, 1, false);
    EXPECT_EQ(sums(), (std::vector<std::string>{"189", "100", "99", "21"}));
    results::SortRows(rows, 0, true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"01,02,03,04,05,06", "05,11,12,13,14,44", "05,11,12,13,15,44",
                                                 "10,20,30,40,44,45"}));
    results::SortRows(rows, 2, false);
    EXPECT_EQ(column([](const results::ResultRow& r) { return r.oddEven; }),
              (std::vector<std::string>{"4:2", "3:3", "3:3", "1:5"}));
}

// --- Saved file ---------------------------------------------------------------------------------

TEST(SavedFile, BlocksOfFiveWithCrLf)
{
    auto lines = [](int n) {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i)
            out.push_back("L" + std::to_string(i));
        return out;
    };
    EXPECT_EQ(results::SavedFileText({}), "");
    EXPECT_EQ(results::SavedFileText({""}), "\r\n"); // the grid's single empty row
    EXPECT_EQ(results::SavedFileText(lines(4)), "L1\r\nL2\r\nL3\r\nL4\r\n");
    EXPECT_EQ(results::SavedFileText(lines(5)), "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\n\r\n");
    EXPECT_EQ(results::SavedFileText(lines(7)), "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\n\r\nL6\r\nL7\r\n");
    EXPECT_EQ(results::SavedFileText(lines(10)),
              "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\n\r\nL6\r\nL7\r\nL8\r\nL9\r\nL10\r\n\r\n");
}

TEST(SavedFile, WriteCreatesAndReplaces)
{
    TempDir dir;
    const fs::path target = dir.path() / "out.txt";
    for (const std::string bytes : {"first\r\n", "02\r\n"}) {
        const base::Expected<void> written = results::WriteFileAtomically(target, bytes);
        ASSERT_TRUE(written) << written.reason();
        EXPECT_EQ(ReadBytes(target), bytes);
    }
    ASSERT_TRUE(results::WriteFileAtomically(target, ""));
    EXPECT_EQ(fs::file_size(target), 0u);
    // Only the target is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SavedFile, FailedWriteReportsAndLeavesNothingBehind)
{
    TempDir dir;
    // A folder that does not exist.
    const base::Expected<void> missing = results::WriteFileAtomically(dir.path() / "missing" / "out.txt", "x\r\n");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.reason().empty());

    // A target that cannot be replaced by a file (a non-empty folder): it stays as it was, and the
    // temporary file is removed.
    const fs::path blocked = dir.path() / "blocked.txt";
    fs::create_directories(blocked);
    {
        std::ofstream(blocked / "keep") << "good";
    }
    const base::Expected<void> replaced = results::WriteFileAtomically(blocked, "x\r\n");
    ASSERT_FALSE(replaced);
    EXPECT_FALSE(replaced.reason().empty());
    EXPECT_EQ(ReadBytes(blocked / "keep"), "good");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

} // namespace
