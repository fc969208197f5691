#include "conditiontable.h"

#include "savedsettings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace conditions {
namespace {

using search::ConditionId;

template <size_t N> bool AnyOf(const std::array<bool, N>& boxes, bool value)
{
    return std::find(boxes.begin(), boxes.end(), value) != boxes.end();
}

bool Always(const ConditionSettings&)
{
    return true;
}

// A control of the panels as a saved key: its limits from its kind (a spin box's own minimum and
// maximum), its design value from the design settings.
SavedKey PanelKey(const char* name)
{
    const auto keys = SettingKeys();
    const auto it =
        std::find_if(keys.begin(), keys.end(), [name](const SettingKey& k) { return std::strcmp(k.name, name) == 0; });
    if (it == keys.end())
        throw std::logic_error(std::string("no saved control ") + name);
    const QString control = QString::fromLatin1(name);
    const int initial = ValueOf(ConditionSettings{}, control);
    switch (it->kind) {
    case ControlKind::SpinEdit: {
        const SpinSpec* spin = FindSpinSpec(control);
        return {name, spin->minimum, spin->maximum, initial};
    }
    case ControlKind::ComboBox:
        return {name, kExpertSetting, kUserSetting, initial};
    case ControlKind::CheckBox:
        break;
    }
    return {name, 0, 1, initial};
}

ConditionEntry Panel(ConditionId id, const char16_t* name, std::initializer_list<const char*> keys)
{
    ConditionEntry e;
    e.id = id;
    e.source = search::IsScriptGroup(id) ? ConditionSource::ScriptGroup : ConditionSource::Special;
    e.name = QString::fromUtf16(name);
    e.section = SettingsSection();
    for (const char* key : keys)
        e.keys.push_back(PanelKey(key));
    if (!search::IsScriptGroup(id))
        e.search = &search::HooksOf(id);
    return e;
}

ConditionEntry Group(ConditionId id, const char16_t* name, std::initializer_list<const char*> keys,
                     bool (*written)(const ConditionSettings&))
{
    ConditionEntry e = Panel(id, name, keys);
    e.written = written;
    return e;
}

ConditionEntry Extra(ConditionId id, const char16_t* name, std::vector<SavedKey> keys,
                     int (*value)(const ExtraSettings&, int), void (*setValue)(ExtraSettings&, int, int))
{
    ConditionEntry e;
    e.id = id;
    e.source = ConditionSource::Extra;
    e.name = QString::fromUtf16(name);
    e.section = ExtraSection();
    e.keys = std::move(keys);
    e.search = &search::HooksOf(id);
    e.extraValue = value;
    e.setExtraValue = setValue;
    return e;
}

std::vector<ConditionEntry> BuildTable()
{
    using X = ExtraSettings;
    using C = ConditionSettings;
    std::vector<ConditionEntry> t;
    t.push_back(Group(ConditionId::Bands, u"번호대",
                      {"edit_grp1_s1", "edit_grp1_e1", "edit_grp1_s2", "edit_grp1_e2", "edit_grp1_s3", "edit_grp1_e3",
                       "edit_grp1_s4", "edit_grp1_e4", "edit_grp1_s5", "edit_grp1_e5"},
                      Always));
    t.push_back(Group(ConditionId::ExcludedFinalDigits, u"끝수 제외",
                      {"chk_grp2_1", "chk_grp2_2", "chk_grp2_3", "chk_grp2_4", "chk_grp2_5", "chk_grp2_6", "chk_grp2_7",
                       "chk_grp2_8", "chk_grp2_9", "chk_grp2_10"},
                      [](const C& s) { return AnyOf(s.chk_grp2, false); }));
    t.push_back(Group(ConditionId::FinalDigitRepeats, u"끝수 반복", {}, Always));
    t.push_back(
        Group(ConditionId::OddEven, u"홀짝",
              {"chk_grp4_1", "chk_grp4_2", "chk_grp4_3", "chk_grp4_4", "chk_grp4_5", "chk_grp4_6", "chk_grp4_7"},
              [](const C& s) { return AnyOf(s.chk_grp4, true); }));
    t.push_back(
        Group(ConditionId::LowHigh, u"저고",
              {"chk_grp5_1", "chk_grp5_2", "chk_grp5_3", "chk_grp5_4", "chk_grp5_5", "chk_grp5_6", "chk_grp5_7"},
              [](const C& s) { return AnyOf(s.chk_grp5, true); }));
    t.push_back(Group(ConditionId::FixedLongAbsent, u"당번/미출 범위",
                      {"list_grp6", "edit_grp6_s1", "edit_grp6_e1", "edit_grp6_s2", "edit_grp6_e2"}, [](const C& s) {
                          return s.list_grp6 == kUserSetting && !s.fix_no.isEmpty() && !s.cool_no.isEmpty();
                      }));
    t.push_back(Group(ConditionId::Pool, u"고정수 포함", {"edit_sno", "edit_eno"},
                      [](const C& s) { return AnyOf(s.no_check, true); }));
    t.push_back(Panel(ConditionId::Ratio, u"당번/미출 비율",
                      {"list_grp6", "chk_grp6_1", "chk_grp6_2", "chk_grp6_3", "chk_grp6_4", "chk_grp6_5"}));
    t.push_back(
        Panel(ConditionId::SharedFinalDigits, u"동끝수", {"chkg_grp2_1", "chkg_grp2_2", "chkg_grp2_3", "chkg_grp2_4"}));
    t.push_back(Panel(ConditionId::Consecutive, u"연속 번호", {"chkg_grp3_1", "chkg_grp3_2", "chkg_grp3_3"}));
    t.push_back(Extra(
        ConditionId::SumRange, u"합계",
        {{"sum_min", search::kSumLowest, search::kSumHighest, search::kSumLowest},
         {"sum_max", search::kSumLowest, search::kSumHighest, search::kSumHighest}},
        [](const X& x, int k) { return k == 0 ? x.sumMin : x.sumMax; },
        [](X& x, int k, int v) { (k == 0 ? x.sumMin : x.sumMax) = v; }));
    t.push_back(Extra(
        ConditionId::AcRange, u"AC값",
        {{"ac_min", search::kAcLowest, search::kAcHighest, search::kAcLowest},
         {"ac_max", search::kAcLowest, search::kAcHighest, search::kAcHighest}},
        [](const X& x, int k) { return k == 0 ? x.acMin : x.acMax; },
        [](X& x, int k, int v) { (k == 0 ? x.acMin : x.acMax) = v; }));
    t.push_back(Extra(
        ConditionId::PastWinners, u"역대 1등 제외", {{"exclude_winners", 0, 1, 0}},
        [](const X& x, int) { return x.excludeWinners ? 1 : 0; }, [](X& x, int, int v) { x.excludeWinners = v != 0; }));
    t.push_back(Extra(
        ConditionId::Closeness, u"당첨번호 근접", {{"max_shared", 0, search::kSharedAll, search::kSharedAll}},
        [](const X& x, int) { return x.maxShared; }, [](X& x, int, int v) { x.maxShared = v; }));
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].id != static_cast<ConditionId>(i))
            throw std::logic_error("the condition table is not in ConditionId order");
    if (t.size() != static_cast<size_t>(search::kConditionIds))
        throw std::logic_error("the condition table misses a condition");
    return t;
}

} // namespace

std::span<const ConditionEntry> ConditionTable()
{
    static const std::vector<ConditionEntry> table = BuildTable();
    return table;
}

const ConditionEntry& EntryOf(search::ConditionId id)
{
    return ConditionTable()[static_cast<size_t>(id)];
}

const QString& ConditionName(search::ConditionId id)
{
    return EntryOf(id).name;
}

bool TakesPart(const ConditionEntry& entry, const ConditionSettings& settings)
{
    if (entry.written)
        return entry.written(settings);
    // What the search is given (the past draws play no part in whether a condition is on).
    return entry.search->takesPart(SpecialConditionsOf(settings, {}));
}

int SavedValue(const ConditionSettings& settings, const ConditionEntry& entry, int key)
{
    if (entry.extraValue)
        return entry.extraValue(settings.extra, key);
    return ValueOf(settings, QString::fromLatin1(entry.keys.at(static_cast<size_t>(key)).name));
}

void SetSavedValue(ConditionSettings& settings, const ConditionEntry& entry, int key, int value)
{
    if (entry.setExtraValue)
        entry.setExtraValue(settings.extra, key, value);
    else
        SetValueOf(settings, QString::fromLatin1(entry.keys.at(static_cast<size_t>(key)).name), value);
}

} // namespace conditions
