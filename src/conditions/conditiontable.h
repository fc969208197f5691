#pragma once
// Every condition the member can set, described once: its id, the Korean name the analysis shows,
// the config.ini keys that save it with their limits and design ("off") values, and whether a
// search of given settings counts it. The analysis, the saved settings and the windows read names,
// keys and limits here; the search evaluates each condition by its id (search::ConditionId):
//   - a script group: BuildConditionScript writes its lines, which every path of the search reads;
//   - a special condition: search::SpecialConditions, each box's meaning in specials.h;
//   - an extra condition: search::ExtraSettings, evaluated by search::ExtraFilter (PassesRecord for
//     one record, KindMask and the full-table bitmaps for the fused pass and the count).
// Entries are in ConditionId order, which is also the order a search counts them in.

#include "settings.h"

#include <QString>

#include <span>
#include <vector>

namespace conditions {

enum class ConditionSource {
    ScriptGroup, // lines of the condition script (BuildConditionScript)
    Special,     // a pass of the search read from check boxes (SpecialConditionsOf)
    Extra,       // the page "추가 조건" (search::ExtraSettings)
};

// One config.ini key of a condition.
struct SavedKey {
    const char* name; // the key (for a control of the panels, its object name)
    int lowest;       // the values it can hold: a spin edit's design limits, 0..1 for a check box,
    int highest;      // the items of list_grp6, an extra condition's range
    int initial;      // the design value; for an extra condition, the value that leaves it off
};

struct ConditionEntry {
    search::ConditionId id;
    ConditionSource source;
    QString name;               // as the analysis' table and chart show it
    QString section;            // of config.ini: "data" (the panels) or "extra"
    std::vector<SavedKey> keys; // its saved keys (a key such as list_grp6 may serve two conditions)
    // A script group: whether BuildConditionScript writes it for these settings. Null otherwise.
    bool (*written)(const ConditionSettings& settings) = nullptr;
    // A special or extra condition: what the search does with it outside its passes (whether it
    // takes part, its share of a search of it alone). Null for a script group.
    const search::SpecialHooks* search = nullptr;
    // An extra condition's value of its key `key` (index into keys), and setting it. Null for the
    // panels' conditions, whose keys are their controls' names (ValueOf / SetValueOf).
    int (*extraValue)(const ExtraSettings& extra, int key) = nullptr;
    void (*setExtraValue)(ExtraSettings& extra, int key, int value) = nullptr;
};

// The table, one entry per ConditionId in that order.
std::span<const ConditionEntry> ConditionTable();
const ConditionEntry& EntryOf(search::ConditionId id);
// Its Korean name ("번호대", "홀짝", "AC값", ...).
const QString& ConditionName(search::ConditionId id);

// Whether a search of these settings counts the condition as one of its own: a group the builder
// writes, a special pass that takes part, an extra condition that is on.
bool TakesPart(const ConditionEntry& entry, const ConditionSettings& settings);

// The value of key `key` (index into entry.keys) in these settings, and setting it.
int SavedValue(const ConditionSettings& settings, const ConditionEntry& entry, int key);
void SetSavedValue(ConditionSettings& settings, const ConditionEntry& entry, int key, int value);

} // namespace conditions
