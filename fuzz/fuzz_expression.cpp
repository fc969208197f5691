// Fuzz target for the formula expression evaluator.
//
// Input: the first seven bytes (when present) give the values of the variables A..G as signed
// bytes; the rest is the expression text, one code unit per byte, except that the byte 0xFF takes
// the next two bytes as one little-endian UTF-16 code unit (so any unit, Korean or a lone surrogate,
// can occur).
//
// Invariant: AddExpression either returns an index below ExpressionCount() or throws
// ExpressionError; adding the same text again returns the same index; Evaluate either returns a
// finite value or throws ExpressionError; TruncateToInt of that value agrees with a range check.
// Anything else (another exception, a crash, a sanitizer report, a violated check) is a bug.

#include "fuzz_target.h"

#include "expression.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    double vars[7] = {};
    static const char16_t* const kNames[] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G"};
    std::size_t i = 0;
    for (; i < 7 && i < size; ++i)
        vars[i] = static_cast<double>(static_cast<std::int8_t>(data[i]));

    std::u16string text;
    while (i < size) {
        if (data[i] == 0xFF && i + 2 < size) {
            text += static_cast<char16_t>(data[i + 1] | (data[i + 2] << 8));
            i += 3;
        } else {
            text += static_cast<char16_t>(data[i++]);
        }
    }

    search::ExpressionEvaluator ev;
    for (int v = 0; v < 7; ++v)
        ev.DefineVariable(kNames[v], &vars[v]);

    int index = -1;
    try {
        index = ev.AddExpression(text);
    } catch (const search::ExpressionError&) {
        Check(ev.ExpressionCount() == 0);
        return 0;
    }
    Check(index == 0 && ev.ExpressionCount() == 1);
    Check(ev.AddExpression(text) == index);

    // Twice, as the search does record after record; random draws may differ between the two.
    for (int round = 0; round < 2; ++round) {
        try {
            const double value = ev.Evaluate(index);
            Check(std::isfinite(value));
            int out = 0;
            const bool fits = ev.TruncateToInt(value, out);
            Check(fits == (value > -2147483649.0 && value < 2147483648.0));
            if (fits)
                Check(out == static_cast<int>(std::trunc(value)));
        } catch (const search::ExpressionError&) {
        }
    }
    return 0;
}
