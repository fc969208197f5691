#pragma once
// The expression evaluator behind formula member lines: compiles a small infix language over
// doubles once into postfix code and evaluates it per combination record with the variables read
// at each evaluation.
//
// Language (identifiers and keywords are case-insensitive; blanks between tokens are ignored):
//   numbers      12  3.5  .5  5.  1e3  2.5E-2
//   variables    any name bound with DefineVariable; the constants pi and random (a uniform draw
//                in [0, 1) at every evaluation). A bound variable hides a constant of the same name.
//   precedence, lowest first:
//     or xor                       bitwise on the truncated 64-bit integers of the operands
//     and                          bitwise, likewise: 1 and 1 = 1, 2 and 1 = 0
//     = <> < > <= >=               1 when true, 0 when false; chains read left to right
//     + -
//     * / div mod                  "/" real division; div and mod work on the truncated operands:
//                                  div truncates toward zero, mod takes the sign of the dividend
//     unary - + not                not is bitwise on the truncated integer: not 0 = -1
//     ^                            power, right-associative; binds tighter than a unary sign on its
//                                  left (-2^2 = -4) and takes one on its right (2^-1 = 0.5)
//     postfix !                    factorial of an integer 0..170 (3! = 6, -3! = -6)
//   functions    abs sqr sqrt round trunc exp ln log10 sin cos tan arcsin arccos arctan sinh cosh
//                tanh arcsinh arccosh arctanh degtorad radtodeg (one argument); max min logN(base,x)
//                power(b,e) pow(b,e) intpower(b,e) arctan2(y,x) randg(mean,sd) (two arguments);
//                if(x,y,z) gives y when x is non-zero, else z, and evaluates only the branch taken.
//                round is banker's rounding (half to even); intpower truncates its exponent.
//   rejected     "in", "++", "--" (written together; "1 - -2" with a blank is fine), ":=", "pos" and
//                "!=" are syntax errors that name the operator: the language has no sets, strings,
//                assignment or increments, and not-equal is "<>".
//
// Errors. AddExpression throws ExpressionError for text that does not compile; the message gives
// the 1-based character position ("syntax error at position 4: ..."). Nesting deeper than
// kMaxNesting (parentheses, function calls, unary signs and powers) is a syntax error, so no input
// can exhaust the call stack. Evaluate throws ExpressionError at run time for division or div/mod
// by zero, arguments outside a function's domain (sqrt(-1), ln(0), arcsin(2)), results that
// overflow, integers out of range for div/mod/and/or/xor/not/intpower, bad factorial operands and
// variables that hold NaN or infinity. Evaluate otherwise always returns a finite value.
//
// One evaluator belongs to one thread (random draws change its state).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace search {

struct ExpressionError : std::runtime_error {
    using runtime_error::runtime_error;
};

class ExpressionEvaluator {
public:
    static constexpr int kMaxNesting = 200;
    // Operand stack of one evaluation; an expression that would need more is a syntax error.
    static constexpr int kMaxStack = 256;

    ExpressionEvaluator();

    // Drops every compiled expression; variable bindings stay.
    void ClearExpressions();

    // Binds `name` (a letter or "_" followed by letters, digits and "_"; read case-insensitively)
    // to `*value`, which every Evaluate reads afresh. Binding a name again moves the binding, also
    // for expressions already compiled. An invalid name or a null pointer throws ExpressionError.
    void DefineVariable(std::u16string_view name, double* value);

    // Compiles `text` and returns its 0-based index; the same text again returns the cached index
    // (cheap enough to call once per record). A syntax error throws ExpressionError.
    int AddExpression(std::u16string_view text);

    // Evaluates the expression at `index` (an index that AddExpression returned since the last
    // ClearExpressions). A run-time error or an unknown index throws ExpressionError. Never allocates.
    double Evaluate(int index) const;

    // Number of compiled expressions.
    int ExpressionCount() const { return static_cast<int>(m_expressions.size()); }

    // Whether the expression at `index` draws from the generator (random, randg): only then does
    // the order of evaluations change its values.
    bool Draws(int index) const;

    // Restarts the generator behind random and randg; a new evaluator starts from a fixed seed.
    void SetRandomSeed(std::uint64_t seed);

    // Truncates toward zero into `out`; false (out untouched) when v is NaN, infinite or its
    // truncation lies outside the int range.
    static bool TruncateToInt(double v, int& out);

    // One step of the postfix code; public only so the compiler in the .cpp can build it.
    struct Instruction {
        std::uint8_t op;
        std::uint32_t arg; // variable slot or jump target
        double value;      // constant
    };

private:
    struct Compiled {
        std::vector<Instruction> code;
    };

    double NextUniform() const;

    std::vector<Compiled> m_expressions;
    std::unordered_map<std::u16string, int> m_cache;
    // The engine adds the same text before every evaluation; this skips hashing it.
    std::u16string m_lastText;
    int m_lastIndex = -1;

    std::unordered_map<std::string, std::uint32_t> m_variableSlots; // lower-case name -> slot
    std::vector<double*> m_variables;                               // slot -> bound value

    mutable std::uint64_t m_randomState = 0;

    friend class ExpressionCompiler;
};

} // namespace search
