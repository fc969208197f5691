// The live count, the condition analysis and the back-test: each equal to what the search finds for
// the same settings, each condition's counts equal to the literal search's, and the texts a member
// reads.

#include "analysis.h"
#include "drawsource.h"
#include "literal_search.h"
#include "paths.h"
#include "pipeline.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <numeric>
#include <random>

using conditions::ConditionSettings;
using search::ConditionId;

namespace {

QString NumberList(std::mt19937& rng, int count)
{
    std::vector<int> numbers(45);
    std::iota(numbers.begin(), numbers.end(), 1);
    std::shuffle(numbers.begin(), numbers.end(), rng);
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(numbers[static_cast<size_t>(i)]);
    return items.join(QLatin1Char(','));
}

// Settings a member could make, loose enough that most find something.
ConditionSettings RandomSettings(std::mt19937& rng)
{
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    auto in = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    ConditionSettings s;
    for (int b = 0; b < 5; ++b) {
        s.edit_grp1_s[static_cast<size_t>(b)] = in(0, 1);
        s.edit_grp1_e[static_cast<size_t>(b)] = in(2, 4);
    }
    for (bool& box : s.chk_grp2)
        box = chance(85);
    for (bool& box : s.chk_grp4)
        box = chance(70);
    for (bool& box : s.chk_grp5)
        box = chance(70);
    s.list_grp6 = chance(50) ? conditions::kUserSetting : conditions::kExpertSetting;
    s.fix_no = NumberList(rng, in(6, 15));
    s.cool_no = NumberList(rng, in(6, 15));
    s.edit_grp6_s1 = in(0, 2);
    s.edit_grp6_e1 = in(2, 5);
    s.edit_grp6_s2 = in(0, 1);
    s.edit_grp6_e2 = in(2, 5);
    for (bool& n : s.no_check)
        n = chance(80);
    s.edit_sno = in(1, 3);
    s.edit_eno = in(4, 6);
    for (bool& box : s.special.chkg_grp2)
        box = chance(30);
    for (bool& box : s.special.chkg_grp3)
        box = chance(40);
    for (bool& box : s.special.chk_grp6)
        box = chance(60);
    if (chance(50)) {
        s.extra.sumMin = in(21, 130);
        s.extra.sumMax = in(s.extra.sumMin, 255);
    }
    if (chance(50)) {
        s.extra.acMin = in(0, 8);
        s.extra.acMax = in(s.extra.acMin, 10);
    }
    s.extra.excludeWinners = chance(50);
    s.extra.maxShared = chance(50) ? in(3, 6) : 6;
    return s;
}

// What the window's condition search reports as found, on a state of its own.
int SearchFound(const ConditionSettings& s)
{
    search::SearchState state;
    const search::SearchOutcome outcome = search::RunSearch(state, analysis::RequestOf(s, draws::BuiltInDraws()));
    EXPECT_EQ(outcome.status, search::SearchOutcome::Status::Done);
    return outcome.found;
}

// A package search over the draws: the combinations found, as texts.
std::vector<std::string> PackageSearch(const ConditionSettings& s, const std::vector<draws::Draw>& table)
{
    search::SearchState state;
    const std::vector<std::uint8_t> records = draws::DrawRecords(table);
    search::LoadPackage(state, search::ByteArray(records.begin(), records.end()));
    state.FLAG_RECOMMEND = true;
    // Each draw held against the draws before it.
    search::SearchRequest request = analysis::RequestOf(s, table);
    request.specials.extra.backTest = true;
    const search::SearchOutcome outcome = search::RunSearch(state, request);
    std::vector<std::string> found;
    for (size_t r = 0; r < outcome.records.size() / 6; ++r) {
        draws::Draw d;
        std::copy_n(outcome.records.begin() + static_cast<std::ptrdiff_t>(6 * r), 6, d.numbers.begin());
        found.push_back(draws::NumbersText(d));
    }
    return found;
}

// Settings with every kind of condition: all seven groups and the three special conditions.
ConditionSettings EveryCondition()
{
    ConditionSettings s;
    s.edit_grp1_s = {0, 0, 0, 0, 0};
    s.edit_grp1_e = {2, 3, 2, 2, 2};
    s.chk_grp2[6] = false;
    s.chk_grp4 = {false, true, true, true, true, true, false};
    s.chk_grp5 = {false, false, true, true, true, false, false};
    s.list_grp6 = conditions::kUserSetting;
    s.fix_no = QStringLiteral("3,7,12,19,24,33,38,41");
    s.cool_no = QStringLiteral("1,9,16,22,29,35,44");
    s.edit_grp6_s1 = 0;
    s.edit_grp6_e1 = 3;
    s.edit_grp6_s2 = 0;
    s.edit_grp6_e2 = 2;
    s.no_check.fill(false);
    for (int n = 1; n <= 35; ++n)
        s.no_check[static_cast<size_t>(n - 1)] = true;
    s.edit_sno = 4;
    s.edit_eno = 6;
    s.special.chkg_grp2 = {true, true, false, true};
    s.special.chkg_grp3 = {true, true, false};
    s.extra = {90, 180, 6, 10, true, 4};
    return s;
}

} // namespace

TEST(LiveCount, EqualsWhatTheSearchFindsOnRandomSettings)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int counted = 0;
    for (int i = 0; i < 6; ++i) {
        const ConditionSettings s = RandomSettings(rng);
        SCOPED_TRACE("settings " + std::to_string(i));
        if (!analysis::ExtractionRefusalOf(s).isEmpty())
            continue;
        const analysis::LiveCount count = analysis::CountLive(s, draws::BuiltInDraws());
        ASSERT_EQ(count.status, analysis::Outcome::Status::Done);
        EXPECT_EQ(count.found, SearchFound(s));
        ++counted;
    }
    EXPECT_GE(counted, 3);
}

TEST(LiveCount, SaysWhyTheSearchWouldRefuse)
{
    ConditionSettings expert; // the design values: the expert setting, no session lists
    const analysis::LiveCount refused = analysis::CountLive(expert, draws::BuiltInDraws());
    EXPECT_EQ(refused.status, analysis::Outcome::Status::Refused);
    EXPECT_EQ(analysis::LiveCountText(refused),
              QStringLiteral("추출 불가: 전문가 설정에 필요한 당번수/미출수가 없습니다"));

    ConditionSettings pool = EveryCondition();
    pool.no_check.fill(false);
    pool.no_check[0] = pool.no_check[1] = pool.no_check[2] = true;
    EXPECT_EQ(analysis::LiveCountText(analysis::CountLive(pool, draws::BuiltInDraws())),
              QStringLiteral("추출 불가: 조합으로 구성할 숫자가 부족합니다"));
    // The search itself runs (and keeps nothing): the analysis shows what the pool costs.
    const analysis::ConditionAnalysis a = analysis::Analyse(pool, draws::BuiltInDraws());
    ASSERT_EQ(a.status, analysis::Outcome::Status::Done);
    EXPECT_EQ(a.combinations, 0);
    EXPECT_EQ(analysis::LiveCountOf(pool, a).status, analysis::Outcome::Status::Refused);
    ASSERT_EQ(a.rows.size(), 13u);
    EXPECT_EQ(a.rows[6].id, ConditionId::Pool);
    EXPECT_EQ(a.rows[6].combinations, 0);
    pool.edit_sno = 3; // three numbers for a range starting at three
    EXPECT_EQ(analysis::CountLive(pool, draws::BuiltInDraws()).status, analysis::Outcome::Status::Done);

    EXPECT_EQ(analysis::Analyse(expert, draws::BuiltInDraws()).status, analysis::Outcome::Status::Refused);
    EXPECT_EQ(analysis::RunBackTest(expert, draws::BuiltInDraws()).status, analysis::Outcome::Status::Refused);
}

TEST(ConditionAnalysis, EveryConditionAloneAsTheLiteralSearchCountsIt)
{
    const ConditionSettings s = EveryCondition();
    const std::vector<draws::Draw>& table = draws::BuiltInDraws();
    const analysis::ConditionAnalysis a = analysis::Analyse(s, table);
    ASSERT_EQ(a.status, analysis::Outcome::Status::Done);

    std::vector<ConditionId> ids;
    for (const auto& row : a.rows)
        ids.push_back(row.id);
    EXPECT_EQ(ids, (std::vector<ConditionId>{
                       ConditionId::Bands, ConditionId::ExcludedFinalDigits, ConditionId::FinalDigitRepeats,
                       ConditionId::OddEven, ConditionId::LowHigh, ConditionId::FixedLongAbsent, ConditionId::Pool,
                       ConditionId::SharedFinalDigits, ConditionId::Consecutive, ConditionId::SumRange,
                       ConditionId::AcRange, ConditionId::PastWinners, ConditionId::Closeness}));
    EXPECT_EQ(a.rows[3].name, QStringLiteral("홀짝"));
    EXPECT_EQ(a.rows[12].name, QStringLiteral("당첨번호 근접"));

    // The literal search over the full table and over the draws, condition by condition.
    // The full table is held against all draws, each draw against the draws before it.
    const search::SearchRequest request = analysis::RequestOf(s, table);
    const oracle::LiteralResult full = oracle::LiteralSearch(oracle::FullTable(), request.script, request.specials);
    const std::vector<std::uint8_t> records = draws::DrawRecords(table);
    search::SpecialConditions asOfEachDraw = request.specials;
    asOfEachDraw.extra.backTest = true;
    const oracle::LiteralResult past = oracle::LiteralSearch(records, request.script, asOfEachDraw);
    ASSERT_EQ(full.meets.size(), a.rows.size());
    for (size_t k = 0; k < a.rows.size(); ++k) {
        SCOPED_TRACE(a.rows[k].name.toStdString());
        EXPECT_EQ(a.rows[k].combinations, std::accumulate(full.meets[k].begin(), full.meets[k].end(), std::int64_t{0}));
        EXPECT_EQ(a.rows[k].draws, std::accumulate(past.meets[k].begin(), past.meets[k].end(), 0));
    }
    EXPECT_EQ(a.combinations, static_cast<std::int64_t>(full.found.size() / 6));
    EXPECT_EQ(a.drawsKept, static_cast<int>(past.found.size() / 6));
    EXPECT_EQ(a.drawCount, 1230);
    EXPECT_GT(a.drawsKept, 0);

    // Each draw's verdict: passed exactly when it missed nothing, the missed rows as the literal search has them.
    ASSERT_EQ(a.verdicts.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const analysis::DrawVerdict& v = a.verdicts[i];
        EXPECT_EQ(v.draw, table[i]);
        EXPECT_EQ(v.passed, past.missCounts[i] == 0);
        EXPECT_EQ(v.passed, v.missed.empty());
        std::vector<int> missed;
        for (size_t k = 0; k < past.meets.size(); ++k)
            if (!past.meets[k][i])
                missed.push_back(static_cast<int>(k));
        ASSERT_EQ(v.missed, missed) << "draw " << v.draw.round;
    }
}

TEST(BackTest, EqualsAPackageSearchOverTheDraws)
{
    std::mt19937 rng(11);
    std::vector<ConditionSettings> settings{EveryCondition()};
    ConditionSettings expert = EveryCondition();
    expert.list_grp6 = conditions::kExpertSetting;
    expert.special.chk_grp6 = {false, true, true, true, false};
    settings.push_back(expert);
    while (settings.size() < 6)
        settings.push_back(RandomSettings(rng));
    for (size_t i = 0; i < settings.size(); ++i) {
        SCOPED_TRACE("settings " + std::to_string(i));
        const analysis::BackTest test = analysis::RunBackTest(settings[i], draws::BuiltInDraws());
        if (test.status == analysis::Outcome::Status::Refused)
            continue;
        ASSERT_EQ(test.status, analysis::Outcome::Status::Done);
        std::vector<std::string> passed;
        for (const draws::Draw& d : test.passed)
            passed.push_back(draws::NumbersText(d));
        EXPECT_EQ(passed, PackageSearch(settings[i], draws::BuiltInDraws()));
        EXPECT_EQ(test.drawCount, 1230);
        // The analysis keeps the same draws.
        const analysis::ConditionAnalysis a = analysis::Analyse(settings[i], draws::BuiltInDraws());
        EXPECT_EQ(a.drawsKept, static_cast<int>(test.passed.size()));
    }
}

TEST(AnalysisTexts, NumbersAsAMemberReadsThem)
{
    EXPECT_EQ(analysis::CountText(0), QStringLiteral("0"));
    EXPECT_EQ(analysis::CountText(999), QStringLiteral("999"));
    EXPECT_EQ(analysis::CountText(1000), QStringLiteral("1,000"));
    EXPECT_EQ(analysis::CountText(8145060), QStringLiteral("8,145,060"));
    const struct {
        std::int64_t part, whole;
        const char* text;
    } shares[] = {{2413311, 8145060, "29.6 %"}, {0, 8145060, "0 %"},
                  {8145060, 8145060, "100 %"},  {3698, 8145060, "0.045 %"},
                  {1, 8145060, "0.000012 %"},   {8145059, 8145060, "99.9 %"},
                  {412, 1230, "33.5 %"},        {5, 0, "-"}};
    for (const auto& s : shares)
        EXPECT_EQ(analysis::PercentText(s.part, s.whole), QString::fromUtf8(s.text)) << s.part << "/" << s.whole;
    EXPECT_EQ(analysis::RatioText(analysis::KeptRatio(814506, 246, 1230)), QStringLiteral("2.00배"));
    EXPECT_EQ(analysis::RatioText(analysis::KeptRatio(0, 0, 1230)), QStringLiteral("-"));
    analysis::LiveCount count;
    count.found = 2413311;
    EXPECT_EQ(analysis::LiveCountText(count), QStringLiteral("조건 만족 조합 2,413,311 / 8,145,060 (29.6 %)"));
}

TEST(DrawSource, TheMembersFileOrTheBuiltInDraws)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    session::SetProgramFolderForTests(dir.path());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("draws.csv"));

    analysis::DrawSource source = analysis::LoadProgramDraws();
    EXPECT_TRUE(source.path.isEmpty());
    EXPECT_TRUE(source.refusal.isEmpty());
    EXPECT_EQ(source.draws.size(), 1230u);
    EXPECT_EQ(analysis::DrawSourceText(source), QStringLiteral("당첨번호 1~1,230회 (내장)"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(draws::BuiltInDrawsCsv().data(), static_cast<qsizetype>(draws::BuiltInDrawsCsv().size())));
    file.write("1231,45,1,2,3,4,5,6\n");
    file.close();
    source = analysis::LoadProgramDraws();
    EXPECT_EQ(source.path, path);
    ASSERT_EQ(source.draws.size(), 1231u);
    EXPECT_EQ(source.draws.back().numbers, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 45}));
    EXPECT_EQ(analysis::DrawSourceText(source), QStringLiteral("당첨번호 1~1,231회 (draws.csv)"));

    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("1232,1,2,3,4,5,5,6\n");
    file.close();
    source = analysis::LoadProgramDraws();
    EXPECT_TRUE(source.path.isEmpty());
    EXPECT_EQ(source.draws.size(), 1230u);
    EXPECT_TRUE(source.refusal.contains(path));
    EXPECT_TRUE(source.refusal.contains(QStringLiteral("1233번째 줄: 번호 5이(가) 두 번 있습니다(n6 칸).")))
        << source.refusal.toStdString();
    session::SetProgramFolderForTests({});
}
