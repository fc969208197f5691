#pragma once
// Every condition the member can set, by one name: the groups the script builder writes (by the
// panel they come from), the special conditions read from check boxes and the extra conditions. The
// search, the counts, the analysis, the saved settings and the windows all name a condition by it;
// conditions::ConditionTable describes each (its Korean name, saved keys, limits), and the search's
// SpecialHooksTable (specials.h) says what it does with each special and extra condition.
//
// The order is the counting order of a search: the script's groups, then the specials, then the
// extras; the extras are contiguous and in the order of their slots (ExtraSlot).

#include <cstdint>

namespace search {

enum class ConditionId : std::uint8_t {
    // Groups of the condition script.
    Bands,               // 출현 구간 선택: how many numbers each band contributes
    ExcludedFinalDigits, // 출현 끝수 선택: the unchecked final digits
    FinalDigitRepeats,   // no final digit three times or more (always written)
    OddEven,             // 홀짝 비율
    LowHigh,             // 저고 비율
    FixedLongAbsent,     // 당번수/장기미출수 비율, user setting: the two ranges
    Pool,                // 고정수 추출 및 선택: how many pool numbers
    // Special conditions, read from check boxes.
    Ratio,             // 당번수/장기미출수 비율 (expert setting)
    SharedFinalDigits, // 외동끝수 .. 동끝없음
    Consecutive,       // 연속 번호
    // Extra conditions (the page "추가 조건").
    SumRange,    // 합계 범위
    AcRange,     // AC값 범위
    PastWinners, // 역대 1등 번호 제외
    Closeness,   // 당첨번호 근접 제한
};
constexpr int kConditionIds = static_cast<int>(ConditionId::Closeness) + 1;

constexpr bool IsScriptGroup(ConditionId id)
{
    return id <= ConditionId::Pool;
}
constexpr bool IsExtra(ConditionId id)
{
    return id >= ConditionId::SumRange;
}

// The extra conditions' slots (0..kExtraKinds-1), the index of the arrays the extra filter keeps
// per condition.
constexpr int kExtraKinds = 4;
constexpr int ExtraSlot(ConditionId id)
{
    return static_cast<int>(id) - static_cast<int>(ConditionId::SumRange);
}
constexpr ConditionId ExtraAt(int slot)
{
    return static_cast<ConditionId>(static_cast<int>(ConditionId::SumRange) + slot);
}
static_assert(ExtraSlot(ConditionId::Closeness) == kExtraKinds - 1);

} // namespace search
