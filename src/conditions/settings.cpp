#include "settings.h"

#include <cstdio>

namespace conditions {
namespace {

constexpr const char16_t* kBandLists[5] = {u"01,02,03,04,05,06,07,08,09", u"10,11,12,13,14,15,16,17,18,19",
                                           u"20,21,22,23,24,25,26,27,28,29", u"30,31,32,33,34,35,36,37,38,39",
                                           u"40,41,42,43,44,45"};

// Pieces of the excluded-final-digit list, in box order (final digit 1..9, then 0).
constexpr const char16_t* kFinalDigitPieces[10] = {
    u"01,11,21,31,41,", u"02,12,22,32,42,", u"03,13,23,33,43,", u"04,14,24,34,44,", u"05,15,25,35,45,",
    u"06,16,26,36,",    u"07,17,27,37,",    u"08,18,28,38,",    u"09,19,29,39,",    u"10,20,30,40,"};

constexpr const char16_t* kRepeatLines[10] = {u"01,11,21,31,41|0|3|5", u"02,12,22,32,42|0|3|5", u"03,13,23,33,43|0|3|5",
                                              u"04,14,24,34,44|0|3|5", u"05,15,25,35,45|0|3|5", u"06,16,26,36|0|3|4",
                                              u"07,17,27,37|0|3|4",    u"08,18,28,38|0|3|4",    u"09,19,29,39|0|3|4",
                                              u"10,20,30,40|0|3|4"};

constexpr const char16_t* kOddList = u"01,03,05,07,09,11,13,15,17,19,21,23,25,27,29,31,33,35,37,39,41,43,45";
constexpr const char16_t* kHighList = u"06,07,08,09,16,17,18,19,26,27,28,29,36,37,38,39";

std::u16string Num(int v)
{
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%d", v);
    return std::u16string(buf, buf + n);
}

std::u16string Group(int members, int lo, int hi, int k)
{
    return u"group|" + Num(members) + u"|" + Num(lo) + u"|" + Num(hi) + u"|" + Num(k);
}

std::u16string Member(std::u16string_view list, int lo, int hi)
{
    return std::u16string(list) + u"|0|" + Num(lo) + u"|" + Num(hi);
}

// A ratio group: the checked boxes' lines, preceded by a group line when there is at least one.
bool AppendRatioGroup(std::vector<std::u16string>& out, const std::array<bool, 7>& boxes, const char16_t* list,
                      bool countsFirstFigure, int& k)
{
    std::vector<std::u16string> members;
    for (int i = 0; i < 7; ++i) {
        if (!boxes[i])
            continue;
        const int n = countsFirstFigure ? 6 - i : i; // caption i reads (6-i):i
        members.push_back(Member(list, n, n));
    }
    if (members.empty())
        return false;
    out.push_back(Group(int(members.size()), 1, 1, k++));
    out.insert(out.end(), members.begin(), members.end());
    return true;
}

} // namespace

search::SpecialConditions SpecialConditionsOf(const ConditionSettings& settings, const search::PastDraws& pastDraws)
{
    search::SpecialConditions c;
    c.expertSetting = settings.list_grp6 == kExpertSetting;
    for (int i = 0; i < 5; ++i)
        c.ratio[i] = settings.special.chk_grp6[static_cast<size_t>(i)];
    for (int i = 0; i < 4; ++i)
        c.finalDigit[i] = settings.special.chkg_grp2[static_cast<size_t>(i)];
    for (int i = 0; i < 3; ++i)
        c.consecutive[i] = settings.special.chkg_grp3[static_cast<size_t>(i)];
    c.fix_no = settings.fix_no.toStdU16String();
    c.cool_no = settings.cool_no.toStdU16String();
    static_cast<search::ExtraSettings&>(c.extra) = settings.extra;
    if (c.extra.winnersOn() || c.extra.closenessOn())
        c.extra.pastDraws = pastDraws;
    return c;
}

bool ExpertSettingLacksNumbers(const ConditionSettings& settings)
{
    return settings.list_grp6 == kExpertSetting && (settings.fix_no.isEmpty() || settings.cool_no.isEmpty());
}

search::SearchRequest ConditionSearchRequest(const ConditionSettings& settings, std::vector<std::u16string> script,
                                             const search::PastDraws& pastDraws)
{
    search::SearchRequest request;
    request.specials = SpecialConditionsOf(settings, pastDraws);
    request.requiredCount = search::RequiredConditionCount(search::CountGroupLines(script), request.specials);
    request.script = std::move(script);
    return request;
}

ConditionScript BuildConditionScript(const ConditionSettings& s)
{
    ConditionScript script;
    auto& out = script.lines;
    int k = 1;

    auto& groups = script.groups;
    out.push_back(Group(5, 5, 5, k++));
    for (int b = 0; b < 5; ++b)
        out.push_back(Member(kBandLists[b], s.edit_grp1_s[b], s.edit_grp1_e[b]));
    groups.push_back(search::ConditionId::Bands);

    std::u16string excluded;
    for (int i = 0; i < 10; ++i)
        if (!s.chk_grp2[i])
            excluded += kFinalDigitPieces[i];
    if (!excluded.empty()) {
        excluded.pop_back();
        out.push_back(Group(1, 1, 1, k++));
        out.push_back(Member(excluded, 0, 0));
        groups.push_back(search::ConditionId::ExcludedFinalDigits);
    }

    out.push_back(Group(10, 0, 0, k++));
    for (const char16_t* line : kRepeatLines)
        out.emplace_back(line);
    groups.push_back(search::ConditionId::FinalDigitRepeats);

    if (AppendRatioGroup(out, s.chk_grp4, kOddList, true, k))
        groups.push_back(search::ConditionId::OddEven);
    if (AppendRatioGroup(out, s.chk_grp5, kHighList, false, k))
        groups.push_back(search::ConditionId::LowHigh);

    if (!s.fix_no.isEmpty() && !s.cool_no.isEmpty() && s.list_grp6 == kUserSetting) {
        out.push_back(Group(2, 2, 2, k++));
        out.push_back(Member(s.fix_no.toStdU16String(), s.edit_grp6_s1, s.edit_grp6_e1));
        out.push_back(Member(s.cool_no.toStdU16String(), s.edit_grp6_s2, s.edit_grp6_e2));
        groups.push_back(search::ConditionId::FixedLongAbsent);
    }

    std::u16string pool;
    for (int i = 0; i < 45; ++i) {
        if (!s.no_check[i])
            continue;
        const int n = i + 1;
        pool += char16_t(u'0' + n / 10);
        pool += char16_t(u'0' + n % 10);
        pool += u',';
    }
    if (!pool.empty()) {
        pool.pop_back();
        out.push_back(Group(1, 1, 1, k));
        out.push_back(Member(pool, s.edit_sno, s.edit_eno));
        groups.push_back(search::ConditionId::Pool);
    }

    script.ALL_FILTER_CNT = search::CountGroupLines(out);
    return script;
}

} // namespace conditions
