#pragma once
// The saved condition settings ("config.ini", section "data"): one key per control, in the order
// the main window owns its controls, and the spin edits' limits and range linking so that a
// headless reader restores exactly what the window would.

#include "inifile.h"
#include "settings.h"

#include <QString>

#include <array>
#include <span>

namespace conditions {

enum class ControlKind { CheckBox, SpinEdit, ComboBox };

struct SettingKey {
    const char* name; // the control's name, which is also the key
    ControlKind kind;
};

// The 53 keys in ownership order: what SaveConditionSettings writes and LoadConditionSettings reads.
std::span<const SettingKey> SettingKeys();

inline const QString& SettingsSection()
{
    static const QString s = QStringLiteral("data");
    return s;
}

// The extra conditions' section and its keys, in the order they are written.
inline const QString& ExtraSection()
{
    static const QString s = QStringLiteral("extra");
    return s;
}
std::span<const char* const> ExtraKeys(); // sum_min, sum_max, ac_min, ac_max, exclude_winners, max_shared

// The extra conditions as saved, under the keys and limits of their ConditionTable entries. A
// missing section or key, a value that is not a number or lies outside its limits (sum 21..255, AC
// 0..10, exclude_winners 0/1, max_shared 0..6) loads that condition as off; a range is off as a pair
// when either end is bad or the start exceeds the end.
ExtraSettings ReadExtraSettings(const IniFile& ini);
// Writes the six keys into the section "extra" when any condition is on or the section exists
// already (so a file written with every extra off is what it was without them).
void WriteExtraSettings(IniFile& ini, const ExtraSettings& extra);

// Design limits of a spin edit and the start edit whose value becomes its minimum (range pairs).
struct SpinSpec {
    const char* name;
    int minimum;
    int maximum;
    int value;
    const char* linkedStart; // nullptr for a start edit
};
std::span<const SpinSpec> SpinSpecs();
const SpinSpec* FindSpinSpec(QStringView name);

// A spin edit's value brought into its limits.
constexpr int ClampToLimits(int value, int minimum, int maximum)
{
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

// The value a control takes from the file: check box 0/1 (unchecked when missing or not a
// number), spin edit (1 when missing or not a number), combo box index (0 when missing, not a
// number, or not an item of list_grp6).
int ReadSavedValue(const IniFile& ini, const SettingKey& key);

// Reads and writes one control's value in a settings value, by key name. Unknown names: 0 / no-op.
int ValueOf(const ConditionSettings& s, QStringView name);
void SetValueOf(ConditionSettings& s, QStringView name, int value);

// Writes the 53 keys into the "data" section (existing keys in place, missing keys appended), then
// the extra conditions (WriteExtraSettings).
void WriteConditionSettings(IniFile& ini, const ConditionSettings& s);

// Spin edits with limits and range linking as the window's controls behave: setting a value
// clamps it; when a start changes, its end's minimum becomes the start's value (raising the end).
class SpinModel {
public:
    SpinModel(); // design state
    void setValue(QStringView name, int value);
    int value(QStringView name) const;
    int minimum(QStringView name) const;

private:
    struct State {
        int minimum, maximum, value;
    };
    State* find(QStringView name);
    const State* find(QStringView name) const;
    std::array<State, 16> m_states{};
};

// What LoadConditionSettings leaves in the controls, starting from `s` with spin edits at their
// design limits: nothing changes when the file was not loaded; otherwise every key is applied in
// ownership order with its default when missing, and the extra conditions are read
// (ReadExtraSettings). The expert/user switch is not run.
ConditionSettings ApplySavedSettings(const IniFile& ini, ConditionSettings s);

// The same load with the spin edits' minimums it leaves (the range linking), in SpinSpecs() order:
// what the window puts into its controls, minimum first, then the value.
struct SavedControls {
    ConditionSettings settings;
    std::array<int, 16> minimums{};
};
SavedControls ApplySavedControls(const IniFile& ini, ConditionSettings s);

} // namespace conditions
