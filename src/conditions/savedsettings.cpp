#include "savedsettings.h"

#include "conditiontable.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace conditions {
namespace {

using K = ControlKind;

constexpr SettingKey kKeys[] = {
    {"chk_grp2_1", K::CheckBox},   {"chk_grp2_2", K::CheckBox},   {"chk_grp2_3", K::CheckBox},
    {"chk_grp2_4", K::CheckBox},   {"chk_grp2_5", K::CheckBox},   {"chk_grp2_6", K::CheckBox},
    {"chk_grp2_7", K::CheckBox},   {"chk_grp2_8", K::CheckBox},   {"chk_grp2_9", K::CheckBox},
    {"chk_grp2_10", K::CheckBox},  {"chkg_grp2_3", K::CheckBox},  {"chkg_grp2_2", K::CheckBox},
    {"chkg_grp2_1", K::CheckBox},  {"chkg_grp2_4", K::CheckBox},  {"chkg_grp3_1", K::CheckBox},
    {"chkg_grp3_2", K::CheckBox},  {"chkg_grp3_3", K::CheckBox},  {"chk_grp4_1", K::CheckBox},
    {"chk_grp4_2", K::CheckBox},   {"chk_grp4_3", K::CheckBox},   {"chk_grp4_4", K::CheckBox},
    {"chk_grp4_5", K::CheckBox},   {"chk_grp4_6", K::CheckBox},   {"chk_grp4_7", K::CheckBox},
    {"chk_grp5_1", K::CheckBox},   {"chk_grp5_2", K::CheckBox},   {"chk_grp5_3", K::CheckBox},
    {"chk_grp5_4", K::CheckBox},   {"chk_grp5_5", K::CheckBox},   {"chk_grp5_6", K::CheckBox},
    {"chk_grp5_7", K::CheckBox},   {"edit_grp6_s1", K::SpinEdit}, {"edit_grp6_e1", K::SpinEdit},
    {"edit_grp6_s2", K::SpinEdit}, {"edit_grp6_e2", K::SpinEdit}, {"list_grp6", K::ComboBox},
    {"chk_grp6_1", K::CheckBox},   {"chk_grp6_2", K::CheckBox},   {"chk_grp6_3", K::CheckBox},
    {"chk_grp6_4", K::CheckBox},   {"chk_grp6_5", K::CheckBox},   {"edit_sno", K::SpinEdit},
    {"edit_eno", K::SpinEdit},     {"edit_grp1_s1", K::SpinEdit}, {"edit_grp1_e1", K::SpinEdit},
    {"edit_grp1_s2", K::SpinEdit}, {"edit_grp1_e2", K::SpinEdit}, {"edit_grp1_s3", K::SpinEdit},
    {"edit_grp1_e3", K::SpinEdit}, {"edit_grp1_s4", K::SpinEdit}, {"edit_grp1_e4", K::SpinEdit},
    {"edit_grp1_s5", K::SpinEdit}, {"edit_grp1_e5", K::SpinEdit},
};
static_assert(std::size(kKeys) == 53);

constexpr SpinSpec kSpins[] = {
    {"edit_grp1_s1", 0, 6, 1, nullptr}, {"edit_grp1_e1", 0, 6, 1, "edit_grp1_s1"},
    {"edit_grp1_s2", 0, 6, 1, nullptr}, {"edit_grp1_e2", 0, 6, 1, "edit_grp1_s2"},
    {"edit_grp1_s3", 0, 6, 1, nullptr}, {"edit_grp1_e3", 0, 6, 1, "edit_grp1_s3"},
    {"edit_grp1_s4", 0, 6, 1, nullptr}, {"edit_grp1_e4", 0, 6, 1, "edit_grp1_s4"},
    {"edit_grp1_s5", 0, 6, 1, nullptr}, {"edit_grp1_e5", 0, 6, 1, "edit_grp1_s5"},
    {"edit_grp6_s1", 0, 5, 1, nullptr}, {"edit_grp6_e1", 0, 5, 1, "edit_grp6_s1"},
    {"edit_grp6_s2", 0, 5, 1, nullptr}, {"edit_grp6_e2", 0, 5, 1, "edit_grp6_s2"},
    {"edit_sno", 1, 6, 1, nullptr},     {"edit_eno", 1, 6, 5, "edit_sno"},
};
static_assert(std::size(kSpins) == 16);

bool Is(QStringView name, const char* s)
{
    return name == QLatin1String(s);
}

// "prefix" + number 1..count at the end of name, or -1.
int Index(QStringView name, const char* prefix, int count)
{
    const QLatin1String p(prefix);
    if (!name.startsWith(p))
        return -1;
    bool ok = false;
    const int n = name.mid(p.size()).toInt(&ok);
    if (!ok || n < 1 || n > count || name.mid(p.size()).startsWith(QLatin1Char('0')))
        return -1;
    return n - 1;
}

// The int member or array element holding a named control's value, or nullptr. Check boxes are
// handled through bool pointers.
int* IntSlot(ConditionSettings& s, QStringView name)
{
    int i;
    if ((i = Index(name, "edit_grp1_s", 5)) >= 0)
        return &s.edit_grp1_s[i];
    if ((i = Index(name, "edit_grp1_e", 5)) >= 0)
        return &s.edit_grp1_e[i];
    if (Is(name, "edit_grp6_s1"))
        return &s.edit_grp6_s1;
    if (Is(name, "edit_grp6_e1"))
        return &s.edit_grp6_e1;
    if (Is(name, "edit_grp6_s2"))
        return &s.edit_grp6_s2;
    if (Is(name, "edit_grp6_e2"))
        return &s.edit_grp6_e2;
    if (Is(name, "edit_sno"))
        return &s.edit_sno;
    if (Is(name, "edit_eno"))
        return &s.edit_eno;
    if (Is(name, "list_grp6"))
        return &s.list_grp6;
    return nullptr;
}

bool* BoolSlot(ConditionSettings& s, QStringView name)
{
    int i;
    if ((i = Index(name, "chk_grp2_", 10)) >= 0)
        return &s.chk_grp2[i];
    if ((i = Index(name, "chk_grp4_", 7)) >= 0)
        return &s.chk_grp4[i];
    if ((i = Index(name, "chk_grp5_", 7)) >= 0)
        return &s.chk_grp5[i];
    if ((i = Index(name, "chk_grp6_", 5)) >= 0)
        return &s.special.chk_grp6[i];
    if ((i = Index(name, "chkg_grp2_", 4)) >= 0)
        return &s.special.chkg_grp2[i];
    if ((i = Index(name, "chkg_grp3_", 3)) >= 0)
        return &s.special.chkg_grp3[i];
    return nullptr;
}

} // namespace

std::span<const SettingKey> SettingKeys()
{
    return kKeys;
}
std::span<const SpinSpec> SpinSpecs()
{
    return kSpins;
}

const SpinSpec* FindSpinSpec(QStringView name)
{
    for (const SpinSpec& s : kSpins)
        if (Is(name, s.name))
            return &s;
    return nullptr;
}

int ReadSavedValue(const IniFile& ini, const SettingKey& key)
{
    const QString name = QString::fromLatin1(key.name);
    switch (key.kind) {
    case ControlKind::CheckBox:
        return ini.readBool(SettingsSection(), name, false) ? 1 : 0;
    case ControlKind::SpinEdit:
        return ini.readInteger(SettingsSection(), name, 1);
    case ControlKind::ComboBox: {
        const int index = ini.readInteger(SettingsSection(), name, kExpertSetting);
        return index == kUserSetting ? kUserSetting : kExpertSetting;
    }
    }
    return 0;
}

int ValueOf(const ConditionSettings& s, QStringView name)
{
    auto& m = const_cast<ConditionSettings&>(s);
    if (const int* p = IntSlot(m, name))
        return *p;
    if (const bool* b = BoolSlot(m, name))
        return *b ? 1 : 0;
    return 0;
}

void SetValueOf(ConditionSettings& s, QStringView name, int value)
{
    if (int* p = IntSlot(s, name))
        *p = value;
    else if (bool* b = BoolSlot(s, name))
        *b = value != 0;
}

std::span<const char* const> ExtraKeys()
{
    static const std::vector<const char*> keys = [] {
        std::vector<const char*> k;
        for (const ConditionEntry& e : ConditionTable())
            if (e.source == ConditionSource::Extra)
                for (const SavedKey& key : e.keys)
                    k.push_back(key.name);
        return k;
    }();
    return keys;
}

namespace {

// A key's value when it is a number within lo..hi.
std::optional<int> ExtraValue(const IniFile& ini, const char* key, int lo, int hi)
{
    const QString name = QString::fromLatin1(key);
    if (!ini.hasKey(ExtraSection(), name))
        return std::nullopt;
    // Two different defaults tell a number from anything else.
    const int a = ini.readInteger(ExtraSection(), name, lo - 1);
    const int b = ini.readInteger(ExtraSection(), name, hi + 1);
    if (a != b || a < lo || a > hi)
        return std::nullopt;
    return a;
}

// An extra condition's values as saved: every key good and, for a range, its ends in order; or
// its design values (off).
void ReadExtraCondition(const IniFile& ini, const ConditionEntry& e, ExtraSettings& x)
{
    std::vector<int> values;
    for (const SavedKey& key : e.keys) {
        const std::optional<int> v = ExtraValue(ini, key.name, key.lowest, key.highest);
        values.push_back(v.value_or(key.initial));
        if (!v || (values.size() == 2 && values[0] > values[1])) {
            values.clear();
            for (const SavedKey& k : e.keys)
                values.push_back(k.initial);
            break;
        }
    }
    for (size_t k = 0; k < values.size(); ++k)
        e.setExtraValue(x, static_cast<int>(k), values[k]);
}

} // namespace

ExtraSettings ReadExtraSettings(const IniFile& ini)
{
    ExtraSettings x;
    for (const ConditionEntry& e : ConditionTable())
        if (e.source == ConditionSource::Extra)
            ReadExtraCondition(ini, e, x);
    return x;
}

void WriteExtraSettings(IniFile& ini, const ExtraSettings& x)
{
    if (x == ExtraSettings{} && !ini.hasSection(ExtraSection()))
        return;
    for (const ConditionEntry& e : ConditionTable())
        if (e.source == ConditionSource::Extra)
            for (size_t k = 0; k < e.keys.size(); ++k)
                ini.writeInteger(ExtraSection(), QString::fromLatin1(e.keys[k].name),
                                 e.extraValue(x, static_cast<int>(k)));
}

void WriteConditionSettings(IniFile& ini, const ConditionSettings& s)
{
    for (const SettingKey& key : kKeys) {
        const QString name = QString::fromLatin1(key.name);
        const int v = ValueOf(s, name);
        if (key.kind == ControlKind::CheckBox)
            ini.writeBool(SettingsSection(), name, v != 0);
        else
            ini.writeInteger(SettingsSection(), name, v);
    }
    WriteExtraSettings(ini, s.extra);
}

SpinModel::SpinModel()
{
    for (size_t i = 0; i < m_states.size(); ++i)
        m_states[i] = {kSpins[i].minimum, kSpins[i].maximum, kSpins[i].value};
}

SpinModel::State* SpinModel::find(QStringView name)
{
    for (size_t i = 0; i < m_states.size(); ++i)
        if (Is(name, kSpins[i].name))
            return &m_states[i];
    return nullptr;
}

const SpinModel::State* SpinModel::find(QStringView name) const
{
    return const_cast<SpinModel*>(this)->find(name);
}

void SpinModel::setValue(QStringView name, int value)
{
    State* st = find(name);
    if (!st)
        return;
    const int v = ClampToLimits(value, st->minimum, st->maximum);
    if (v == st->value)
        return; // no change, no change event
    st->value = v;
    for (size_t i = 0; i < m_states.size(); ++i) {
        if (kSpins[i].linkedStart && Is(name, kSpins[i].linkedStart)) {
            State& end = m_states[i];
            end.minimum = v;
            end.value = ClampToLimits(end.value, end.minimum, end.maximum);
        }
    }
}

int SpinModel::value(QStringView name) const
{
    const State* st = find(name);
    return st ? st->value : 0;
}

int SpinModel::minimum(QStringView name) const
{
    const State* st = find(name);
    return st ? st->minimum : 0;
}

ConditionSettings ApplySavedSettings(const IniFile& ini, ConditionSettings s)
{
    return ApplySavedControls(ini, std::move(s)).settings;
}

SavedControls ApplySavedControls(const IniFile& ini, ConditionSettings s)
{
    SpinModel spins;
    const auto minimums = [&spins] {
        std::array<int, 16> m{};
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = spins.minimum(QString::fromLatin1(kSpins[i].name));
        return m;
    };
    if (!ini.loaded())
        return {std::move(s), minimums()};
    for (const SpinSpec& spec : kSpins)
        spins.setValue(QString::fromLatin1(spec.name), ValueOf(s, QString::fromLatin1(spec.name)));
    for (const SettingKey& key : kKeys) {
        const QString name = QString::fromLatin1(key.name);
        const int v = ReadSavedValue(ini, key);
        if (key.kind == ControlKind::SpinEdit) {
            spins.setValue(name, v);
            // A start's change may raise its end, which comes later in ownership order anyway.
            for (const SpinSpec& spec : kSpins)
                SetValueOf(s, QString::fromLatin1(spec.name), spins.value(QString::fromLatin1(spec.name)));
        } else {
            SetValueOf(s, name, v);
        }
    }
    s.extra = ReadExtraSettings(ini);
    return {std::move(s), minimums()};
}

} // namespace conditions
