/*
 * Tests the expression evaluator that the search uses for formula lines. Text is compiled by
 * AddExpression into an index, and Evaluate runs that index. Variables are bound by pointer
 * through DefineVariable, so each evaluation reads the current values. The tests check operator
 * and function values, precedence, compile errors with 1-based positions, and the nesting and
 * operand limits. They also check runtime errors raised as ExpressionError, caching of identical
 * text until ClearExpressions, seeded random draws, and TruncateToInt's range check. A failed
 * compile must keep nothing, and a failed evaluation must leave the evaluator usable.
 */
#include "expression.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

using search::ExpressionError;
using search::ExpressionEvaluator;

namespace {

// Written with enough digits to round to the nearest double. It is the expected value for pi, the
// arc functions and degtorad, within the value test's tolerance.
constexpr double kPi = 3.14159265358979323846;

// Each byte becomes one code unit (Latin-1).
std::u16string U16(std::string_view bytes)
{
    std::u16string out;
    // Each byte goes through unsigned char before widening. A byte such as '\xEC' then becomes
    // U+00EC instead of a sign-extended negative value, which is the code unit the error test
    // expects in its message.
    for (char c : bytes)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

// An evaluator with A..G bound the way the search binds them, holding the record 10 15 30 31 32 33.
class ExpressionTest : public ::testing::Test {
protected:
    // Binds A..G to the addresses of vars, so tests that write vars[i] after compiling see the new
    // value at the next Evaluate. gtest builds a fresh fixture for each test, so vars starts from
    // its initial values every time.
    void SetUp() override
    {
        const char16_t* names[] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G"};
        for (int i = 0; i < 7; ++i)
            ev.DefineVariable(names[i], &vars[i]);
    }

    // Compile and evaluate in one step. An ExpressionError from either stage propagates, and the
    // value test catches it per case.
    double Eval(std::string_view text) { return ev.Evaluate(ev.AddExpression(U16(text))); }

    // Returns the compile message. On success it returns "(compiled)", which holds none of the
    // expected fragments, so the substring check fails and prints the text.
    std::string CompileError(std::string_view text)
    {
        try {
            ev.AddExpression(U16(text));
        } catch (const ExpressionError& e) {
            return e.what();
        }
        return "(compiled)";
    }

    // AddExpression sits outside the try on purpose. A compile error escapes the test as an
    // uncaught exception and is never mistaken for a runtime error.
    std::string RuntimeError(std::string_view text)
    {
        const int index = ev.AddExpression(U16(text));
        try {
            ev.Evaluate(index);
        } catch (const ExpressionError& e) {
            return e.what();
        }
        return "(evaluated)";
    }

    // A=10, B=15, C=30, D=31, E=32, F=33, G=0. For example, "A+B*2-C div 3" gives 10+30-10 = 30.
    double vars[7] = {10, 15, 30, 31, 32, 33, 0};
    ExpressionEvaluator ev;
};

struct ValueCase {
    const char* text;
    double expected;
};

TEST_F(ExpressionTest, ValuesOfOperatorsFunctionsAndPrecedence)
{
    // Traced examples of the rules these cases pin down. In "2^3^2" = 2^9 = 512, power groups to
    // the right. In "-2^2" = -4 and "-3!" = -6, power and factorial bind tighter than unary minus.
    // In "not 1 = -2" = 1, not applies before the comparison. The div and mod operators truncate
    // their operands first ("7.5 mod 2" is 7 mod 2), round toward zero, and give mod the
    // dividend's sign ("-7 mod 3" = -1). The round function sends halves to even. The if function
    // evaluates only the chosen branch, so "1 div 0" there never runs.
    const ValueCase cases[] = {
        // the engine's rewritten formulas
        {"A+B", 25},
        {"A+B*2-C div 3", 30},
        {"(A+B) mod 7", 4},
        // precedence and associativity
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"10-4-3", 3},
        {"2*3^2", 18},
        {"2^3^2", 512},
        {"-2^2", -4},
        {"2^-1", 0.5},
        {"1+2=3", 1},
        {"1+2<>3", 0},
        {"1<2 and 2<3", 1},
        {"1 or 2 and 0", 1},
        {"1 or 2 and 3", 3},
        {"5 xor 1 or 8", 12},
        {"3<2<1", 1}, // (3<2)<1 = 0<1
        {"not 1 = -2", 1},
        // comparisons
        {"2=2", 1},
        {"2<>2", 0},
        {"1<2", 1},
        {"2<1", 0},
        {"2>1", 1},
        {"1>2", 0},
        {"2<=2", 1},
        {"3<=2", 0},
        {"2>=2", 1},
        {"1>=2", 0},
        // bitwise logic on truncated integers
        {"1 and 1", 1},
        {"2 and 1", 0},
        {"6 and 3", 2},
        {"1.9 and 1", 1},
        {"4 or 1", 5},
        {"3 xor 1", 2},
        {"not 0", -1},
        {"not -1", 0},
        {"not 0 and 5", 5},
        // division
        {"7/2", 3.5},
        {"7 div 2", 3},
        {"-7 div 2", -3},
        {"7 div -2", -3},
        {"7.9 div 2.9", 3},
        {"7 mod 3", 1},
        {"-7 mod 3", -1},
        {"7 mod -3", 1},
        {"7.5 mod 2", 1},
        {"-9223372036854775808 div -1", 9223372036854775808.0},
        {"-9223372036854775808 mod -1", 0},
        // unary, numbers, blanks, case
        {"-A", -10},
        {"+A", 10},
        {"- -3", 3},
        {"1 - -2", 3},
        {"1+-2", -1},
        {".5", 0.5},
        {"5.", 5},
        {"007", 7},
        {"1e3", 1000},
        {"2.5E-2", 0.025},
        {"1.5e+2", 150},
        {"  1 +\t2 ", 3},
        {"a+b", 25},
        {"ABS(-3)", 3},
        {"Pi", kPi},
        {"7 DIV 2 MoD 2", 1},
        // factorial
        {"0!", 1},
        {"3!", 6},
        {"-3!", -6},
        {"3!!", 720},
        {"2^3!", 64},
        {"(A-7)!", 6},
        // functions
        {"abs(-2.5)", 2.5},
        {"sqr(3)", 9},
        {"sqrt(16)", 4},
        {"round(2.5)", 2},
        {"round(3.5)", 4},
        {"round(-2.5)", -2},
        {"round(2.6)", 3},
        {"round(-2.4)", -2},
        {"trunc(-2.7)", -2},
        {"trunc(2.7)", 2},
        {"max(3,7)", 7},
        {"min(3,7)", 3},
        {"max(-1, min(A, B))", 10},
        {"if(1,2,3)", 2},
        {"if(0,2,3)", 3},
        {"if(0.5,2,3)", 2},
        {"if(A>B, A, B)", 15},
        {"if(1, 5, 1 div 0)", 5},
        {"if(0, 1 div 0, 7)", 7},
        {"if(0,1,if(1,2,3))+1", 3},
        {"exp(0)", 1},
        {"ln(exp(2))", 2},
        {"log10(1000)", 3},
        {"logN(2, 8)", 3},
        {"power(2,10)", 1024},
        {"pow(9,0.5)", 3},
        {"0^0", 1},
        {"(-2)^3", -8},
        {"intpower(2,3.9)", 8},
        {"intpower(2,-2)", 0.25},
        {"intpower(-2,3)", -8},
        {"sin(0)", 0},
        {"cos(0)", 1},
        {"tan(0)", 0},
        {"arcsin(1)", kPi / 2},
        {"arccos(1)", 0},
        {"arctan(1)", kPi / 4},
        {"arctan2(1,1)", kPi / 4},
        {"arctan2(0,-1)", kPi},
        {"sinh(0)", 0},
        {"cosh(0)", 1},
        {"tanh(0)", 0},
        {"arcsinh(0)", 0},
        {"arccosh(1)", 0},
        {"arctanh(0)", 0},
        {"degtorad(180)", kPi},
        {"radtodeg(pi)", 180},
        {"randg(4, 0)", 4},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The tolerance is relative above 1 and absolute below it. For example, 720 allows
            // 7.2e-10, and 0.025 allows 1e-12. Catching per case keeps one failing case from
            // hiding the rest.
            EXPECT_NEAR(Eval(c.text), c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected)));
        } catch (const ExpressionError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// 170! is about 7.257e306, the largest factorial a double can hold. 171! overflows and appears
// among the runtime errors.
TEST_F(ExpressionTest, FactorialTopsOutAt170)
{
    EXPECT_GT(Eval("170!"), 7.25e306);
    EXPECT_TRUE(std::isfinite(Eval("170!")));
}

struct ErrorCase {
    const char* text;
    // Matched as a substring, so a case names only the part of the message it cares about.
    const char* fragment; // must occur in the message
};

TEST_F(ExpressionTest, SyntaxErrorsNameThePositionAndTheProblem)
{
    // Positions count UTF-16 code units from 1. An error at the end of the text reports length
    // plus one, for example position 3 for "1+". Identifiers are reported in lower case ('h',
    // 'a'), matching case-insensitive lookup. "--" and "++" are rejected as operators, while "-
    // -3" with a blank parses as two signs.
    const ErrorCase cases[] = {
        {"", "position 1: empty expression"},
        {"   ", "empty expression"},
        {"1+", "position 3: unexpected end of expression"},
        {"(1+2", "position 5: expected ')'"},
        {"1+2)", "position 4: unexpected ')'"},
        {"1 2", "position 3: unexpected number"},
        {"2A", "position 2: unexpected 'A' after a number"},
        {"1e", "malformed number"},
        {"1e+", "malformed number"},
        {"1e999", "number out of range"},
        {"3 # 4", "position 3: unexpected character '#'"},
        {"[1]+1", "position 1: unexpected character '['"},
        {"1+\xEC", "unexpected character U+00EC"},
        {"foo", "unknown identifier 'foo'"},
        {"H+1", "unknown identifier 'h'"},
        {"sin", "function 'sin' needs arguments"},
        {"if", "'if' needs arguments"},
        {"sin(1,2)", "'sin' takes 1 argument"},
        {"max(1)", "expected ','"},
        {"max(1,2,3)", "'max' takes 2 arguments"},
        {"if(1,2)", "expected ','"},
        {"if(1,2,3,4)", "'if' takes 3 arguments"},
        {"A(1)", "'a' is not a function"},
        {"pi(1)", "'pi' is not a function"},
        {"div 3", "expected a value, found 'div'"},
        {"1 + * 2", "position 5: expected a value, found '*'"},
        {"()", "expected a value, found ')'"},
        {"max(,1)", "expected a value, found ','"},
        {"1 in 2", "position 3: operator 'in'"},
        {"A++", "position 2: operator '++'"},
        {"A--B", "position 2: operator '--'"},
        {"--2", "operator '--'"},
        {"A:=1", "operator ':='"},
        {"pos(1)", "function 'pos'"},
        {"A!=B", "operator '!='"},
        {"1 ** 2", "expected a value, found '*'"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(CompileError(c.text).find(c.fragment), std::string::npos) << CompileError(c.text);
    }
    // Every case threw, so the count staying at 0 shows a failed compile stores nothing.
    EXPECT_EQ(ev.ExpressionCount(), 0); // nothing half-compiled was kept
}

TEST_F(ExpressionTest, NonAsciiTextIsRejectedWithItsCodeUnit)
{
    try {
        // Scanning stops at the first bad character, so '[' at position 1 is reported rather than
        // the non-ASCII text after it.
        ev.AddExpression(u"[전수]");
        FAIL();
    } catch (const ExpressionError& e) {
        EXPECT_NE(std::string(e.what()).find("'['"), std::string::npos) << e.what();
    }
    try {
        ev.AddExpression(u"1+전");
        FAIL();
    } catch (const ExpressionError& e) {
        // The message names a non-ASCII character by its UTF-16 code unit in hexadecimal, at its
        // code-unit position.
        EXPECT_NE(std::string(e.what()).find("position 3: unexpected character U+C804"), std::string::npos) << e.what();
    }
}

TEST_F(ExpressionTest, NestingIsLimitedBeforeTheStackRunsOut)
{
    // The message text ties kMaxNesting to 200. Exactly n parentheses compile and n+1 do not.
    // 100000 parentheses are refused at compile time without exhausting the call stack.
    const int n = ExpressionEvaluator::kMaxNesting;
    auto parens = [](int k) { return std::string(k, '(') + "1" + std::string(k, ')'); };
    EXPECT_EQ(Eval(parens(n)), 1);
    EXPECT_NE(CompileError(parens(n + 1)).find("nesting deeper than 200"), std::string::npos);
    EXPECT_NE(CompileError(parens(100000)).find("nesting"), std::string::npos);

    // Alternating "not " and "- " gives n+1 nested unary operators, so unary signs count toward
    // nesting just as parentheses do. The right-grouped power chain and the nested abs calls below
    // are checked the same way.
    std::string signs;
    for (int i = 0; i <= n; ++i)
        signs += i % 2 ? "- " : "not ";
    EXPECT_NE(CompileError(signs + "1").find("nesting"), std::string::npos);
    std::string powers;
    for (int i = 0; i <= n; ++i)
        powers += "2^";
    EXPECT_NE(CompileError(powers + "0").find("nesting"), std::string::npos);
    std::string calls;
    for (int i = 0; i <= n; ++i)
        calls += "abs(";
    EXPECT_NE(CompileError(calls + "1" + std::string(n + 1, ')')).find("nesting"), std::string::npos);

    // Within the nesting limit, an expression whose operands pile up beyond the fixed stack
    // is refused rather than evaluated.
    std::string piled;
    // Each "1+2*(" level is 150 deep, within the 200 limit, but it leaves operands and operators
    // pending until the inner group closes.
    for (int i = 0; i < 150; ++i)
        piled += "1+2*(";
    EXPECT_NE(CompileError(piled + "1" + std::string(150, ')')).find("expression too complex"), std::string::npos);

    // A long flat expression needs no depth at all.
    std::string flat = "0";
    for (int i = 0; i < 10000; ++i)
        flat += "+1";
    EXPECT_EQ(Eval(flat), 10000);
}

TEST_F(ExpressionTest, RuntimeErrorsRaiseInsteadOfYieldingNaN)
{
    // In "1 div 0.5" the divisor truncates to 0. The value 1e19 lies beyond the 64-bit integer
    // range of about 9.22e18, so div, mod, the bitwise operators and the intpower exponent refuse
    // it. In "logN(1, 5)", base 1 would divide by ln 1 = 0.
    const ErrorCase cases[] = {
        {"1/0", "division by zero"},
        {"A/(B-15)", "division by zero"},
        {"1 div 0", "division by zero in 'div'"},
        {"1 div 0.5", "division by zero in 'div'"},
        {"1 mod 0", "division by zero in 'mod'"},
        {"sqrt(-1)", "sqrt"},
        {"ln(0)", "ln"},
        {"ln(-1)", "ln"},
        {"log10(0)", "log10"},
        {"logN(1, 5)", "base"},
        {"logN(2, 0)", "logN"},
        {"arcsin(2)", "arcsin"},
        {"arccos(-1.5)", "arccos"},
        {"arccosh(0.5)", "arccosh"},
        {"arctanh(1)", "arctanh"},
        {"0^-1", "zero raised to a negative power"},
        {"intpower(0,-1)", "zero raised to a negative power"},
        {"(-8)^(1/3)", "fractional power"},
        {"10^400", "overflow"},
        {"exp(1000)", "overflow in exp"},
        {"1e308*10", "overflow in '*'"},
        {"1e308+1e308", "overflow in '+'"},
        {"sqr(1e200)", "overflow"},
        {"sinh(1000)", "overflow"},
        {"3.5!", "factorial"},
        {"(-1)!", "factorial"},
        {"171!", "factorial"},
        {"1e19 div 1", "out of range for 'div'"},
        {"1 mod -1e19", "out of range for 'mod'"},
        {"not 1e19", "out of range for 'not'"},
        {"1e19 and 1", "out of range for 'and'"},
        {"1 or -1e19", "out of range for 'or'"},
        {"1e19 xor 1", "out of range for 'xor'"},
        {"intpower(2, 1e19)", "out of range for 'intpower'"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(RuntimeError(c.text).find(c.fragment), std::string::npos) << RuntimeError(c.text);
    }
    // A failed evaluation leaves the evaluator usable.
    EXPECT_EQ(Eval("A+1"), 11);
}

TEST_F(ExpressionTest, VariableThatHoldsNoFiniteNumberIsAnError)
{
    const int index = ev.AddExpression(u"0*A");
    // Both NaN and infinity are refused when the variable holds them.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        vars[0] = bad;
        EXPECT_THROW(ev.Evaluate(index), ExpressionError);
    }
}

TEST_F(ExpressionTest, VariablesAreReadAtEachEvaluation)
{
    // Lower-case a and g resolve to the upper-case bindings. The result is 10*2 + 0 = 20, and
    // after the writes 21*2 + 0.5 = 42.5.
    const int index = ev.AddExpression(u"a*2 + g");
    EXPECT_EQ(ev.Evaluate(index), 20);
    vars[0] = 21;
    vars[6] = 0.5;
    EXPECT_EQ(ev.Evaluate(index), 42.5);

    // Binding a name again moves compiled expressions to the new value.
    double other = 100;
    // The compiled index is not recompiled, yet it now reads other: 100*2 + 0.5 = 200.5.
    ev.DefineVariable(u"A", &other);
    EXPECT_EQ(ev.Evaluate(index), 200.5);

    // A bound name hides the constant of the same name.
    double myPi = 3;
    ev.DefineVariable(u"PI", &myPi);
    EXPECT_EQ(Eval("pi"), 3);
}

TEST_F(ExpressionTest, DefineVariableRefusesNamesThatCannotBeWritten)
{
    double x = 0;
    // The evaluator refuses empty names, names with a leading digit, blanks, hyphens or non-ASCII
    // text, operator words in any case, and function names.
    for (std::u16string_view name : {u"", u"1a", u"a b", u"a-b", u"div", u"NOT", u"if", u"sin", u"Max", u"전수"})
        EXPECT_THROW(ev.DefineVariable(name, &x), ExpressionError);
    EXPECT_THROW(ev.DefineVariable(u"x", nullptr), ExpressionError);
    // A leading underscore and later digits are accepted, and lookup ignores case, so "_X2" reads
    // x.
    ev.DefineVariable(u"_x2", &x);
    x = 4;
    EXPECT_EQ(Eval("_X2*2"), 8);
}

TEST_F(ExpressionTest, SameTextReturnsTheCachedIndexUntilCleared)
{
    const int first = ev.AddExpression(u"A+B");
    const int second = ev.AddExpression(u"A*B");
    EXPECT_NE(first, second);
    EXPECT_EQ(ev.AddExpression(u"A+B"), first);
    EXPECT_EQ(ev.AddExpression(u"A+B"), first);
    EXPECT_EQ(ev.AddExpression(u"A*B"), second);
    EXPECT_EQ(ev.ExpressionCount(), 2);
    EXPECT_EQ(ev.Evaluate(first), 25);
    EXPECT_EQ(ev.Evaluate(second), 150);

    // A failed compile adds nothing and does not disturb the cache.
    EXPECT_THROW(ev.AddExpression(u"A+"), ExpressionError);
    EXPECT_EQ(ev.AddExpression(u"A*B"), second);
    EXPECT_EQ(ev.ExpressionCount(), 2);

    // Clearing invalidates old indices and numbering restarts at 0, while the variable bindings
    // survive.
    ev.ClearExpressions();
    EXPECT_EQ(ev.ExpressionCount(), 0);
    EXPECT_THROW(ev.Evaluate(first), ExpressionError);
    EXPECT_EQ(ev.AddExpression(u"A*B"), 0); // compiled afresh; the variables are still bound
    EXPECT_EQ(ev.Evaluate(0), 150);
    EXPECT_THROW(ev.Evaluate(1), ExpressionError);
    EXPECT_THROW(ev.Evaluate(-1), ExpressionError);
}

TEST_F(ExpressionTest, RandomDrawsRepeatPerSeed)
{
    const int index = ev.AddExpression(u"random");
    // Reseeding restarts the generator. Each of the 1000 draws lies in [0, 1), and seed 42 replays
    // the same sequence exactly.
    ev.SetRandomSeed(42);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i) {
        first.push_back(ev.Evaluate(index));
        ASSERT_GE(first.back(), 0.0);
        ASSERT_LT(first.back(), 1.0);
    }
    ev.SetRandomSeed(42);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(ev.Evaluate(index), first[static_cast<size_t>(i)]) << i;
    EXPECT_NE(first[0], first[1]);

    // Two evaluators that were never seeded produce the same first draw.
    ExpressionEvaluator fresh1, fresh2; // new evaluators start alike
    EXPECT_EQ(fresh1.Evaluate(fresh1.AddExpression(u"random")), fresh2.Evaluate(fresh2.AddExpression(u"random")));
}

TEST_F(ExpressionTest, RandGDrawsAroundItsMeanWithItsDeviation)
{
    ev.SetRandomSeed(7);
    // The standard error of the mean over 20000 draws with deviation 2 is 2/sqrt(20000) ≈ 0.014,
    // so the 0.1 bound is about seven standard errors. The deviation comes from the mean of
    // squares minus the squared mean.
    const int index = ev.AddExpression(u"randg(5, 2)");
    const int n = 20000;
    double sum = 0, sumSq = 0;
    for (int i = 0; i < n; ++i) {
        const double v = ev.Evaluate(index);
        sum += v;
        sumSq += v * v;
    }
    const double mean = sum / n;
    const double sd = std::sqrt(sumSq / n - mean * mean);
    EXPECT_NEAR(mean, 5.0, 0.1);
    EXPECT_NEAR(sd, 2.0, 0.1);
}

// Truncation goes toward zero. 2147483647.99 gives INT_MAX, and -2147483648.99 gives INT_MIN.
// 2147483648.0, infinities and NaN fail, and out keeps its sentinel 12345.
TEST(TruncateToInt, TruncatesTowardZeroWithinIntRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        bool ok;
        int out;
    } cases[] = {
        {0.0, true, 0},
        {-0.0, true, 0},
        {2.9, true, 2},
        {-2.9, true, -2},
        {999.999, true, 999},
        {2147483647.0, true, INT_MAX},
        {2147483647.99, true, INT_MAX},
        {2147483648.0, false, 0},
        {-2147483648.0, true, INT_MIN},
        {-2147483648.99, true, INT_MIN},
        {-2147483649.0, false, 0},
        {1e300, false, 0},
        {-1e300, false, 0},
        {inf, false, 0},
        {-inf, false, 0},
        {std::nan(""), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        int out = 12345;
        EXPECT_EQ(ExpressionEvaluator::TruncateToInt(c.v, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.out : 12345); // untouched on failure
    }
}

} // namespace

TEST(Expression, KnowsWhichExpressionsDraw)
{
    ExpressionEvaluator e;
    double a = 0, bound = 0;
    e.DefineVariable(u"A", &a);
    // The check works on the compiled expression. A randg call inside an if branch counts even
    // though it runs only when A > 1.
    EXPECT_TRUE(e.Draws(e.AddExpression(u"A + random")));
    EXPECT_TRUE(e.Draws(e.AddExpression(u"if(A > 1, randg(0, 1), 0)")));
    EXPECT_FALSE(e.Draws(e.AddExpression(u"A * 2 div 3")));
    // Index 7 was never compiled, and Draws reports false for it.
    EXPECT_FALSE(e.Draws(7));
    e.DefineVariable(u"random", &bound); // a bound name hides the constant
    // Clearing is needed here. Without it, the cached text "A + random" would return the earlier
    // index, which was compiled when random was still the constant.
    e.ClearExpressions();
    EXPECT_FALSE(e.Draws(e.AddExpression(u"A + random")));
}
