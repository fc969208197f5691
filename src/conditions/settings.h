#pragma once
// The condition panels as a plain value, and the condition script built from it.
//
// Arrays are indexed from 0 for the control numbered 1: chk_grp2[0] is chk_grp2_1,
// edit_grp1_s[4] is edit_grp1_s5, no_check[i] is pool item i (the number i + 1).

#include "engine.h"
#include "pipeline.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace conditions {

// Conditions the search evaluates itself; the script builder never reads them.
struct SpecialSettings {
    std::array<bool, 4> chkg_grp2{}; // shared final digits: 외동끝수, 쌍동끝수, 쓰리동끝수, 동끝없음
    std::array<bool, 3> chkg_grp3{}; // consecutive pairs: 0개, 1개, 2개 연번
    std::array<bool, 5> chk_grp6{true, true, true, true, true}; // expert ratios 5:1 .. 1:5

    bool operator==(const SpecialSettings&) const = default;
};

// The extra conditions (the tab "추가 조건"): the search's own value, which the search request extends
// with the past draws.
using ExtraSettings = search::ExtraSettings;

// list_grp6 items.
constexpr int kExpertSetting = 0; // "전문가"
constexpr int kUserSetting = 1;   // "사용자"

// Every control value the builder and the search read. Member initialisers are the window's
// design values.
struct ConditionSettings {
    std::array<int, 5> edit_grp1_s{1, 1, 1, 1, 1}; // bands 01-09, 10-19, 20-29, 30-39, 40-45
    std::array<int, 5> edit_grp1_e{1, 1, 1, 1, 1};
    std::array<bool, 10> chk_grp2{true, true, true, true, true, true, true, true, true, true};
    std::array<bool, 7> chk_grp4{true, true, true, true, true, true, true}; // odd:even 6:0 .. 0:6
    std::array<bool, 7> chk_grp5{true, true, true, true, true, true, true}; // low:high 6:0 .. 0:6
    int list_grp6 = kExpertSetting;
    int edit_grp6_s1 = 1, edit_grp6_e1 = 1; // fixed-number range
    int edit_grp6_s2 = 1, edit_grp6_e2 = 1; // long-absent range
    std::array<bool, 45> no_check = AllChecked();
    int edit_sno = 1, edit_eno = 5;
    QString fix_no; // the session's lists as the service sent them
    QString cool_no;
    SpecialSettings special;
    ExtraSettings extra;

    static constexpr std::array<bool, 45> AllChecked()
    {
        std::array<bool, 45> a{};
        a.fill(true);
        return a;
    }
    bool operator==(const ConditionSettings&) const = default;
};

struct ConditionScript {
    std::vector<std::u16string> lines;
    int ALL_FILTER_CNT = 0;                  // lines containing "group|"
    std::vector<search::ConditionId> groups; // what each group stands for (a script group's id), in script order
};

// The condition script for these settings: band group, excluded final digits (when any box is
// unchecked), final-digit repeats, odd:even and low:high groups (when any ratio is checked),
// fixed/long-absent group (user setting with both lists non-empty), pool group (when any number
// is checked); groups numbered 1, 2, ... in that order. Validates nothing: values go in as given.
ConditionScript BuildConditionScript(const ConditionSettings& settings);

// The special conditions the search reads from the panels (the expert ratio, shared final digits,
// consecutive numbers) with the session's fixed and long-absent lists, and the extra conditions
// held against these past draws.
search::SpecialConditions SpecialConditionsOf(const ConditionSettings& settings, const search::PastDraws& pastDraws);

// The condition search's precondition, for every front end: in the expert setting the ratio pass
// needs the fixed and the long-absent numbers, so the search must not start when either is empty.
bool ExpertSettingLacksNumbers(const ConditionSettings& settings);

// The search request for these settings and the script the builder made from them: the special and
// extra conditions (the extras held against `pastDraws`), and the required count of the script's
// group lines plus the passes that take part.
search::SearchRequest ConditionSearchRequest(const ConditionSettings& settings, std::vector<std::u16string> script,
                                             const search::PastDraws& pastDraws);

} // namespace conditions
