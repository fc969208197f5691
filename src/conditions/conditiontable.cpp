#include "conditiontable.h"

#include "savedsettings.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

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

// A control of the panels as a saved key: its limits from its kind and spin specification, its
// design value from the design settings.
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
        const SpinSpec* spec = FindSpinSpec(control);
        return {name, spec->minimum, spec->maximum, initial};
    }
    case ControlKind::ComboBox:
        return {name, kExpertSetting, kUserSetting, initial};
    case ControlKind::CheckBox:
        break;
    }
    return {name, 0, 1, initial};
}

ConditionEntry Panel(ConditionId id, ConditionSource source, const char16_t* name,
                     std::initializer_list<const char*> keys, bool (*takesPart)(const ConditionSettings&))
{
    ConditionEntry e;
    e.id = id;
    e.source = source;
    e.name = QString::fromUtf16(name);
    e.section = SettingsSection();
    for (const char* key : keys)
        e.keys.push_back(PanelKey(key));
    e.takesPart = takesPart;
    return e;
}

ConditionEntry Extra(ConditionId id, const char16_t* name, std::vector<SavedKey> keys,
                     bool (*takesPart)(const ConditionSettings&), int (*value)(const ExtraSettings&, int),
                     void (*setValue)(ExtraSettings&, int, int))
{
    ConditionEntry e;
    e.id = id;
    e.source = ConditionSource::Extra;
    e.name = QString::fromUtf16(name);
    e.section = ExtraSection();
    e.keys = std::move(keys);
    e.takesPart = takesPart;
    e.extraValue = value;
    e.setExtraValue = setValue;
    return e;
}

std::vector<ConditionEntry> BuildTable()
{
    using S = ConditionSource;
    using X = ExtraSettings;
    using C = ConditionSettings;
    std::vector<ConditionEntry> t;
    t.push_back(Panel(ConditionId::Bands, S::ScriptGroup, u"번호대",
                      {"edit_grp1_s1", "edit_grp1_e1", "edit_grp1_s2", "edit_grp1_e2", "edit_grp1_s3", "edit_grp1_e3",
                       "edit_grp1_s4", "edit_grp1_e4", "edit_grp1_s5", "edit_grp1_e5"},
                      Always));
    t.push_back(Panel(ConditionId::ExcludedFinalDigits, S::ScriptGroup, u"끝수 제외",
                      {"chk_grp2_1", "chk_grp2_2", "chk_grp2_3", "chk_grp2_4", "chk_grp2_5", "chk_grp2_6", "chk_grp2_7",
                       "chk_grp2_8", "chk_grp2_9", "chk_grp2_10"},
                      [](const C& s) { return AnyOf(s.chk_grp2, false); }));
    t.push_back(Panel(ConditionId::FinalDigitRepeats, S::ScriptGroup, u"끝수 반복", {}, Always));
    t.push_back(
        Panel(ConditionId::OddEven, S::ScriptGroup, u"홀짝",
              {"chk_grp4_1", "chk_grp4_2", "chk_grp4_3", "chk_grp4_4", "chk_grp4_5", "chk_grp4_6", "chk_grp4_7"},
              [](const C& s) { return AnyOf(s.chk_grp4, true); }));
    t.push_back(
        Panel(ConditionId::LowHigh, S::ScriptGroup, u"저고",
              {"chk_grp5_1", "chk_grp5_2", "chk_grp5_3", "chk_grp5_4", "chk_grp5_5", "chk_grp5_6", "chk_grp5_7"},
              [](const C& s) { return AnyOf(s.chk_grp5, true); }));
    t.push_back(Panel(ConditionId::FixedLongAbsent, S::ScriptGroup, u"당번/미출 범위",
                      {"list_grp6", "edit_grp6_s1", "edit_grp6_e1", "edit_grp6_s2", "edit_grp6_e2"}, [](const C& s) {
                          return s.list_grp6 == kUserSetting && !s.fix_no.isEmpty() && !s.cool_no.isEmpty();
                      }));
    t.push_back(Panel(ConditionId::Pool, S::ScriptGroup, u"고정수 포함", {"edit_sno", "edit_eno"},
                      [](const C& s) { return AnyOf(s.no_check, true); }));
    t.push_back(Panel(ConditionId::Ratio, S::Special, u"당번/미출 비율",
                      {"list_grp6", "chk_grp6_1", "chk_grp6_2", "chk_grp6_3", "chk_grp6_4", "chk_grp6_5"},
                      [](const C& s) { return s.list_grp6 == kExpertSetting; }));
    t.push_back(Panel(ConditionId::SharedFinalDigits, S::Special, u"동끝수",
                      {"chkg_grp2_1", "chkg_grp2_2", "chkg_grp2_3", "chkg_grp2_4"},
                      [](const C& s) { return AnyOf(s.special.chkg_grp2, true); }));
    t.push_back(Panel(ConditionId::Consecutive, S::Special, u"연속 번호", {"chkg_grp3_1", "chkg_grp3_2", "chkg_grp3_3"},
                      [](const C& s) { return AnyOf(s.special.chkg_grp3, true); }));
    t.push_back(Extra(
        ConditionId::SumRange, u"합계",
        {{"sum_min", search::kSumLowest, search::kSumHighest, search::kSumLowest},
         {"sum_max", search::kSumLowest, search::kSumHighest, search::kSumHighest}},
        [](const C& s) { return s.extra.sumOn(); }, [](const X& x, int k) { return k == 0 ? x.sumMin : x.sumMax; },
        [](X& x, int k, int v) { (k == 0 ? x.sumMin : x.sumMax) = v; }));
    t.push_back(Extra(
        ConditionId::AcRange, u"AC값",
        {{"ac_min", search::kAcLowest, search::kAcHighest, search::kAcLowest},
         {"ac_max", search::kAcLowest, search::kAcHighest, search::kAcHighest}},
        [](const C& s) { return s.extra.acOn(); }, [](const X& x, int k) { return k == 0 ? x.acMin : x.acMax; },
        [](X& x, int k, int v) { (k == 0 ? x.acMin : x.acMax) = v; }));
    t.push_back(Extra(
        ConditionId::PastWinners, u"역대 1등 제외", {{"exclude_winners", 0, 1, 0}},
        [](const C& s) { return s.extra.winnersOn(); }, [](const X& x, int) { return x.excludeWinners ? 1 : 0; },
        [](X& x, int, int v) { x.excludeWinners = v != 0; }));
    t.push_back(Extra(
        ConditionId::Closeness, u"당첨번호 근접", {{"max_shared", 0, search::kSharedAll, search::kSharedAll}},
        [](const C& s) { return s.extra.closenessOn(); }, [](const X& x, int) { return x.maxShared; },
        [](X& x, int, int v) { x.maxShared = v; }));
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
