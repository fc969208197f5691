#include "specials.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace search {
namespace {

template <size_t N> void Copy(const bool (&from)[N], bool (&to)[N])
{
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

constexpr SpecialHooks kHooks[] = {
    {ConditionId::Ratio, [](const SpecialConditions& c) { return c.expertSetting; },
     [](const SpecialConditions& c, SpecialConditions& alone) {
         alone.expertSetting = true;
         Copy(c.ratio, alone.ratio);
         alone.fix_no = c.fix_no;
         alone.cool_no = c.cool_no;
     }},
    {ConditionId::SharedFinalDigits, [](const SpecialConditions& c) { return AnyOf(c.finalDigit, 4); },
     [](const SpecialConditions& c, SpecialConditions& alone) { Copy(c.finalDigit, alone.finalDigit); }},
    {ConditionId::Consecutive, [](const SpecialConditions& c) { return AnyOf(c.consecutive, 3); },
     [](const SpecialConditions& c, SpecialConditions& alone) { Copy(c.consecutive, alone.consecutive); }},
    {ConditionId::SumRange, [](const SpecialConditions& c) { return c.extra.sumOn(); },
     [](const SpecialConditions& c, SpecialConditions& alone) {
         alone.extra.sumMin = c.extra.sumMin;
         alone.extra.sumMax = c.extra.sumMax;
     }},
    {ConditionId::AcRange, [](const SpecialConditions& c) { return c.extra.acOn(); },
     [](const SpecialConditions& c, SpecialConditions& alone) {
         alone.extra.acMin = c.extra.acMin;
         alone.extra.acMax = c.extra.acMax;
     }},
    {ConditionId::PastWinners, [](const SpecialConditions& c) { return c.extra.winnersOn(); },
     [](const SpecialConditions&, SpecialConditions& alone) { alone.extra.excludeWinners = true; }},
    {ConditionId::Closeness, [](const SpecialConditions& c) { return c.extra.closenessOn(); },
     [](const SpecialConditions& c, SpecialConditions& alone) { alone.extra.maxShared = c.extra.maxShared; }},
};
static_assert(std::size(kHooks) == static_cast<size_t>(kConditionIds - static_cast<int>(ConditionId::Ratio)));

constexpr bool InIdOrder()
{
    for (size_t i = 0; i < std::size(kHooks); ++i)
        if (static_cast<size_t>(kHooks[i].id) != static_cast<size_t>(ConditionId::Ratio) + i)
            return false;
    return true;
}
static_assert(InIdOrder());

} // namespace

std::span<const SpecialHooks> SpecialHooksTable()
{
    return kHooks;
}

const SpecialHooks& HooksOf(ConditionId id)
{
    return kHooks[static_cast<size_t>(id) - static_cast<size_t>(ConditionId::Ratio)];
}

int RequiredConditionCount(int groupCount, const SpecialConditions& c)
{
    int count = groupCount;
    for (const SpecialHooks& h : kHooks)
        count += h.takesPart(c) ? 1 : 0;
    return count;
}

} // namespace search
