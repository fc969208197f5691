#pragma once
// The special conditions read from check boxes (the fixed:long-absent ratio, the shared final
// digits, the consecutive numbers) and the extra conditions beside them, with their meaning for one
// record as every path of the search evaluates it.

#include "extrafilter.h"

#include <cstdint>
#include <span>
#include <string>

namespace search {

struct SpecialConditions {
    bool expertSetting = false; // list_grp6 on "전문가": the fixed:long-absent ratio takes part
    bool ratio[5] = {};         // chk_grp6_1..5: 5:1, 4:2, 3:3, 2:4, 1:5
    std::u16string fix_no;      // the session's fixed numbers
    std::u16string cool_no;     // the session's long-absent numbers
    bool finalDigit[4] = {};    // chkg_grp2_1..4: 외동끝수, 쌍동끝수, 쓰리동끝수, 동끝없음
    bool consecutive[3] = {};   // chkg_grp3_1..3: 0개, 1개, 2개 연번
    ExtraConditions extra;      // sum, AC value, past first-prize lines, closeness to past draws
};

// What the search does with a special or extra condition outside its passes (the passes themselves
// never look here): whether it takes part, and its share of the settings for a search of it alone.
struct SpecialHooks {
    ConditionId id;
    bool (*takesPart)(const SpecialConditions& c);
    // Copies what the condition reads of `from` into `alone`, whose other conditions are off.
    void (*keepAlone)(const SpecialConditions& from, SpecialConditions& alone);
};
// From ConditionId::Ratio to the last extra condition, in ConditionId order.
std::span<const SpecialHooks> SpecialHooksTable();
// The hooks of a special or extra condition (not a script group).
const SpecialHooks& HooksOf(ConditionId id);

// The required condition count of a script with G group lines under the given special conditions:
// G, plus one for each special or extra condition that takes part (the expert ratio, a ticked
// final-digit or consecutive box, an extra condition that is on).
int RequiredConditionCount(int groupCount, const SpecialConditions& c);

// Scan order helpers for the literal meaning of the special choices (shared with tests):
// SharedFinalDigitFigure(rec), how many final digits exactly two numbers share;
// MeetsConsecutiveChoice(rec, choice), choice 0..2: no, one, two runs of two consecutive numbers.
// Then the boxes against a record: AnyOf (any of the first n ticked), MeetsFinalDigitChoice (the
// figure), MeetsRatioChoice (a ticked box i, 1..5, holds for 6 - i fixed and i long-absent numbers;
// fix and cool are the two lists' flags by number), MeetsAnyConsecutive.
inline int SharedFinalDigitFigure(const std::uint8_t* rec)
{
    int counters[10] = {};
    for (int k = 0; k < 6; ++k)
        ++counters[rec[k] % 10];
    int figure = 0;
    for (int d = 0; d < 10; ++d)
        figure += counters[d] == 2 ? 1 : 0;
    return figure;
}

inline bool MeetsConsecutiveChoice(const std::uint8_t* rec, int choice)
{
    int gap[5];
    for (int k = 0; k < 5; ++k)
        gap[k] = static_cast<int>(rec[k + 1]) - static_cast<int>(rec[k]);
    int run[6] = {};
    for (int w = 1; w <= 5; ++w)
        for (int start = 0; start + w <= 5; ++start) {
            bool all = true;
            for (int j = start; j < start + w; ++j)
                all = all && gap[j] == 1;
            run[w] += all ? 1 : 0;
        }
    switch (choice) {
    case 0:
        return run[1] + run[2] + run[3] + run[4] + run[5] == 0;
    case 1:
        return run[1] == 1 && run[2] == 0;
    case 2:
        return run[1] == 2 && run[2] == 0;
    default:
        return false;
    }
}

inline bool AnyOf(const bool* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (b[i])
            return true;
    return false;
}

inline bool MeetsFinalDigitChoice(const SpecialConditions& c, int figure)
{
    return (c.finalDigit[3] && figure == 0) || (c.finalDigit[0] && figure == 1) || (c.finalDigit[1] && figure == 2) ||
           (c.finalDigit[2] && figure == 3);
}

inline bool MeetsRatioChoice(const SpecialConditions& c, const bool fix[46], const bool cool[46],
                             const std::uint8_t* rec)
{
    int fc = 0, cc = 0;
    for (int k = 0; k < 6; ++k) {
        fc += (rec[k] <= 45 && fix[rec[k]]) ? 1 : 0;
        cc += (rec[k] <= 45 && cool[rec[k]]) ? 1 : 0;
    }
    return cc >= 1 && cc <= 5 && fc == 6 - cc && c.ratio[cc - 1];
}

inline bool MeetsAnyConsecutive(const SpecialConditions& c, const std::uint8_t* rec)
{
    for (int i = 0; i < 3; ++i)
        if (c.consecutive[i] && MeetsConsecutiveChoice(rec, i))
            return true;
    return false;
}

} // namespace search
