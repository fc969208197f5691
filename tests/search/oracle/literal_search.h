#pragma once
// A plain, literal condition search: one pass over all records per member line with the lookup
// tables exactly as the format describes them. It is slow on purpose and serves as the oracle for
// the engine (and as the literal benchmark). It takes only the engine's types from engine.h and
// calls none of its code (see the .cpp).

#include "engine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oracle {

struct LiteralResult {
    std::vector<std::int32_t> missCounts; // per record (-1: not tallied after the guard fired)
    std::vector<std::int32_t> histogram;  // records per miss count
    std::vector<std::uint8_t> found;      // records with miss count 0, in table order
    std::vector<std::u16string> messages; // plain messages in the order shown
    int requiredCount = 0;
    // Per condition (the script's groups in order, then the special conditions that take part:
    // ratio, final digit, consecutive; then the extra conditions that are on: sum, AC value, past
    // first-prize lines, closeness), per record: 1 where the record meets that condition.
    std::vector<std::vector<std::uint8_t>> meets;
};

// table: records of six bytes. requiredCount < 0: G plus the special conditions that take part.
LiteralResult LiteralSearch(const std::vector<std::uint8_t>& table, const std::vector<std::u16string>& script,
                            const search::SpecialConditions& specials, int requiredCount = -1);

std::vector<std::uint8_t> FullTable();

} // namespace oracle
