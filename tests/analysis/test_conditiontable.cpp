// The condition table against every path that meets a condition: each entry named once, its keys
// the saved settings' keys and back through config.ini unchanged, and, with the condition on, the
// analysis naming it while the record path (a package search over a small pool's lines) and the
// fused full-table count find the same lines.

#include "analysis.h"
#include "conditioncount.h"
#include "conditiontable.h"
#include "savedsettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

using conditions::ConditionEntry;
using conditions::ConditionSettings;
using conditions::ConditionTable;
using search::ConditionId;

namespace {

// Twelve numbers with consecutive pairs and shared final digits among them.
constexpr int kPool[12] = {3, 4, 9, 14, 15, 21, 25, 28, 33, 34, 40, 42};

// Draws that hold some of the pool's lines and lines close to them.
std::vector<draws::Draw> Draws()
{
    return {{1, {3, 4, 9, 14, 15, 21}, 1},
            {2, {25, 28, 33, 34, 40, 42}, 2},
            {3, {3, 9, 15, 25, 33, 40}, 4},
            {4, {1, 2, 3, 4, 5, 6}, 7}};
}

// Every line of six pool numbers takes part in the count and nothing else can: the pool group asks
// for six of its numbers. The other conditions let every line through.
ConditionSettings Base()
{
    ConditionSettings s;
    s.edit_grp1_s = {0, 0, 0, 0, 0};
    s.edit_grp1_e = {6, 6, 6, 6, 6};
    s.list_grp6 = conditions::kUserSetting;
    s.no_check.fill(false);
    for (int n : kPool)
        s.no_check[static_cast<size_t>(n - 1)] = true;
    s.edit_sno = 6;
    s.edit_eno = 6;
    return s;
}

// For each condition, settings of the base with it on (so that it drops some of the pool's lines,
// where it can be off at all).
const std::map<ConditionId, std::function<void(ConditionSettings&)>>& TurnOn()
{
    static const std::map<ConditionId, std::function<void(ConditionSettings&)>> on = {
        {ConditionId::Bands, [](ConditionSettings& s) { s.edit_grp1_s[0] = s.edit_grp1_e[0] = 1; }},
        {ConditionId::ExcludedFinalDigits, [](ConditionSettings& s) { s.chk_grp2[2] = false; }},
        {ConditionId::FinalDigitRepeats, [](ConditionSettings&) {}},
        {ConditionId::OddEven,
         [](ConditionSettings& s) { s.chk_grp4 = {false, false, false, true, false, false, false}; }},
        {ConditionId::LowHigh,
         [](ConditionSettings& s) { s.chk_grp5 = {false, false, true, true, false, false, false}; }},
        {ConditionId::FixedLongAbsent,
         [](ConditionSettings& s) {
             s.fix_no = QStringLiteral("3,4,9,14,15,21");
             s.cool_no = QStringLiteral("25,28,33,34,40,42");
             s.edit_grp6_s1 = s.edit_grp6_e1 = 3;
             s.edit_grp6_s2 = s.edit_grp6_e2 = 3;
         }},
        {ConditionId::Pool, [](ConditionSettings&) {}},
        {ConditionId::Ratio,
         [](ConditionSettings& s) {
             s.list_grp6 = conditions::kExpertSetting;
             s.fix_no = QStringLiteral("3,4,9,14,15,21");
             s.cool_no = QStringLiteral("25,28,33,34,40,42");
             s.special.chk_grp6 = {false, true, true, false, false};
         }},
        {ConditionId::SharedFinalDigits, [](ConditionSettings& s) { s.special.chkg_grp2[3] = true; }},
        {ConditionId::Consecutive, [](ConditionSettings& s) { s.special.chkg_grp3[0] = true; }},
        {ConditionId::SumRange,
         [](ConditionSettings& s) {
             s.extra.sumMin = 100;
             s.extra.sumMax = 130;
         }},
        {ConditionId::AcRange,
         [](ConditionSettings& s) {
             s.extra.acMin = 7;
             s.extra.acMax = 10;
         }},
        {ConditionId::PastWinners, [](ConditionSettings& s) { s.extra.excludeWinners = true; }},
        {ConditionId::Closeness, [](ConditionSettings& s) { s.extra.maxShared = 3; }},
    };
    return on;
}

// The C(12, 6) lines of the pool as records, ascending.
search::ByteArray PoolLines()
{
    search::ByteArray records;
    int pick[6] = {0, 1, 2, 3, 4, 5};
    while (true) {
        for (int k : pick)
            records.push_back(static_cast<std::uint8_t>(kPool[k]));
        int i = 5;
        while (i >= 0 && pick[i] == 12 - 6 + i)
            --i;
        if (i < 0)
            return records;
        ++pick[i];
        for (int j = i + 1; j < 6; ++j)
            pick[j] = pick[j - 1] + 1;
    }
}

// Lines found by the record path: a package search over the pool's lines.
std::int64_t FoundByRecords(const ConditionSettings& s)
{
    const search::RecordVerdicts v = search::JudgeRecords(analysis::RequestOf(s, Draws()), PoolLines());
    EXPECT_EQ(v.status, search::ConditionCount::Status::Done);
    return std::count(v.passed.begin(), v.passed.end(), 1);
}

} // namespace

TEST(ConditionTable, NamesEachConditionOnceWithTheSavedKeys)
{
    const auto table = ConditionTable();
    ASSERT_EQ(table.size(), static_cast<size_t>(search::kConditionIds));
    // The names the analysis, its chart and quibrant-cli show, in id order.
    const QStringList shown = {
        QStringLiteral("번호대"),        QStringLiteral("끝수 제외"),      QStringLiteral("끝수 반복"),
        QStringLiteral("홀짝"),          QStringLiteral("저고"),           QStringLiteral("당번/미출 범위"),
        QStringLiteral("고정수 포함"),   QStringLiteral("당번/미출 비율"), QStringLiteral("동끝수"),
        QStringLiteral("연속 번호"),     QStringLiteral("합계"),           QStringLiteral("AC값"),
        QStringLiteral("역대 1등 제외"), QStringLiteral("당첨번호 근접")};
    ASSERT_EQ(shown.size(), search::kConditionIds);
    std::set<QString> names;
    std::set<std::string> keys;
    for (size_t i = 0; i < table.size(); ++i) {
        const ConditionEntry& e = table[i];
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(e.id, static_cast<ConditionId>(i));
        EXPECT_FALSE(e.name.isEmpty());
        EXPECT_TRUE(names.insert(e.name).second) << "a name twice";
        EXPECT_EQ(conditions::ConditionName(e.id), e.name);
        EXPECT_EQ(e.name, shown[static_cast<qsizetype>(i)]);
        EXPECT_EQ(e.source == conditions::ConditionSource::Extra, search::IsExtra(e.id));
        EXPECT_EQ(e.source == conditions::ConditionSource::ScriptGroup, search::IsScriptGroup(e.id));
        EXPECT_EQ(e.written != nullptr, search::IsScriptGroup(e.id));
        EXPECT_EQ(e.search != nullptr && e.search->id == e.id, !search::IsScriptGroup(e.id));
        EXPECT_EQ(e.extraValue != nullptr && e.setExtraValue != nullptr, search::IsExtra(e.id));
        EXPECT_EQ(e.section, search::IsExtra(e.id) ? conditions::ExtraSection() : conditions::SettingsSection());
        for (size_t k = 0; k < e.keys.size(); ++k) {
            const conditions::SavedKey& key = e.keys[k];
            EXPECT_LE(key.lowest, key.initial) << key.name;
            EXPECT_LE(key.initial, key.highest) << key.name;
            // The design settings hold the design values: an extra condition is off.
            EXPECT_EQ(conditions::SavedValue(ConditionSettings{}, e, static_cast<int>(k)), key.initial) << key.name;
            keys.insert(key.name);
        }
        if (search::IsExtra(e.id)) {
            EXPECT_FALSE(conditions::TakesPart(e, ConditionSettings{})) << "on by design";
        }
    }
    // Every saved key belongs to a condition, and a condition's keys are saved.
    std::set<std::string> saved;
    for (const conditions::SettingKey& k : conditions::SettingKeys())
        saved.insert(k.name);
    for (const char* k : conditions::ExtraKeys())
        saved.insert(k);
    EXPECT_EQ(keys, saved);
}

TEST(ConditionTable, EveryKeyComesBackFromConfigIni)
{
    // Each key away from its design value (a range then has equal ends), saved and loaded alone.
    for (const ConditionEntry& e : ConditionTable())
        for (size_t k = 0; k < e.keys.size(); ++k) {
            const conditions::SavedKey& key = e.keys[k];
            SCOPED_TRACE(key.name);
            const int value = key.initial != key.highest ? key.highest : key.lowest;
            ConditionSettings s;
            conditions::SetSavedValue(s, e, static_cast<int>(k), value);
            conditions::IniFile ini = conditions::IniFile::FromBytes(QStringLiteral("config.ini"), {});
            conditions::WriteConditionSettings(ini, s);
            const conditions::IniFile back =
                conditions::IniFile::FromBytes(QStringLiteral("config.ini"), ini.serialized());
            EXPECT_EQ(back.readInteger(e.section, QString::fromLatin1(key.name), -1), value);
            const ConditionSettings loaded = conditions::ApplySavedSettings(back, ConditionSettings{});
            EXPECT_EQ(conditions::SavedValue(loaded, e, static_cast<int>(k)), value);
        }
}

TEST(ConditionTable, EachConditionOnIsNamedByTheAnalysisAndCountedAlikeByEveryPath)
{
    const std::int64_t base = analysis::CountLive(Base(), Draws()).found;
    ASSERT_GT(base, 0);
    for (const ConditionEntry& e : ConditionTable()) {
        SCOPED_TRACE(e.name.toStdString());
        const auto on = TurnOn().find(e.id);
        ASSERT_NE(on, TurnOn().end()) << "no settings that turn it on";
        ConditionSettings s = Base();
        on->second(s);
        ASSERT_TRUE(conditions::TakesPart(e, s));

        // The analysis: a row for each condition that takes part, by the table's names.
        const analysis::ConditionAnalysis a = analysis::Analyse(s, Draws());
        ASSERT_EQ(a.status, analysis::Outcome::Status::Done);
        std::vector<ConditionId> reported, expected;
        for (const analysis::ConditionRow& row : a.rows) {
            reported.push_back(row.id);
            EXPECT_EQ(row.name, conditions::ConditionName(row.id));
        }
        for (const ConditionEntry& other : ConditionTable())
            if (conditions::TakesPart(other, s))
                expected.push_back(other.id);
        EXPECT_EQ(reported, expected);

        // The fused count over the full table and the record path over the pool's lines.
        const std::int64_t fast = analysis::CountLive(s, Draws()).found;
        EXPECT_EQ(fast, a.combinations);
        EXPECT_EQ(FoundByRecords(s), fast);
        if (e.id != ConditionId::FinalDigitRepeats && e.id != ConditionId::Pool) { // on in the base already
            EXPECT_LT(fast, base) << "drops nothing";
        }
    }
}
