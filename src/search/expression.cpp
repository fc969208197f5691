#include "expression.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace search {
namespace {

enum Op : std::uint8_t {
    kPushConst,
    kPushVar,
    kRandom,
    kJumpIfZero, // pops the condition
    kJump,
    // one operand
    kNeg,
    kNot,
    kFactorial,
    kAbs,
    kSqr,
    kSqrt,
    kRound,
    kTrunc,
    kExp,
    kLn,
    kLog10,
    kSin,
    kCos,
    kTan,
    kArcSin,
    kArcCos,
    kArcTan,
    kSinh,
    kCosh,
    kTanh,
    kArcSinh,
    kArcCosh,
    kArcTanh,
    kDegToRad,
    kRadToDeg,
    // two operands
    kAdd,
    kSub,
    kMul,
    kDiv,
    kIntDiv,
    kMod,
    kPow,
    kEq,
    kNe,
    kLt,
    kGt,
    kLe,
    kGe,
    kAnd,
    kOr,
    kXor,
    kMax,
    kMin,
    kLogN,
    kIntPower,
    kArcTan2,
    kRandG,
};

int StackEffect(Op op)
{
    if (op == kPushConst || op == kPushVar || op == kRandom)
        return 1;
    if (op == kJumpIfZero)
        return -1;
    if (op >= kAdd)
        return -1;
    return 0;
}

struct Function {
    const char* name;
    int arity;
    Op op;
};

constexpr Function kFunctions[] = {
    {"abs", 1, kAbs},           {"sqr", 1, kSqr},           {"sqrt", 1, kSqrt},       {"round", 1, kRound},
    {"trunc", 1, kTrunc},       {"exp", 1, kExp},           {"ln", 1, kLn},           {"log10", 1, kLog10},
    {"sin", 1, kSin},           {"cos", 1, kCos},           {"tan", 1, kTan},         {"arcsin", 1, kArcSin},
    {"arccos", 1, kArcCos},     {"arctan", 1, kArcTan},     {"sinh", 1, kSinh},       {"cosh", 1, kCosh},
    {"tanh", 1, kTanh},         {"arcsinh", 1, kArcSinh},   {"arccosh", 1, kArcCosh}, {"arctanh", 1, kArcTanh},
    {"degtorad", 1, kDegToRad}, {"radtodeg", 1, kRadToDeg}, {"max", 2, kMax},         {"min", 2, kMin},
    {"logn", 2, kLogN},         {"power", 2, kPow},         {"pow", 2, kPow},         {"intpower", 2, kIntPower},
    {"arctan2", 2, kArcTan2},   {"randg", 2, kRandG},
};

const Function* FindFunction(const std::string& name)
{
    for (const Function& f : kFunctions)
        if (name == f.name)
            return &f;
    return nullptr;
}

bool IsReservedWord(const std::string& name)
{
    return name == "div" || name == "mod" || name == "and" || name == "or" || name == "xor" || name == "not" ||
           name == "if" || name == "in" || name == "pos";
}

bool IsIdentStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool IsIdentPart(char16_t c)
{
    return IsIdentStart(c) || IsDigit(c);
}
char LowerAscii(char16_t c)
{
    return static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
}

// Lower-case ASCII name, or empty when `name` is not an identifier.
std::string IdentifierKey(std::u16string_view name)
{
    if (name.empty() || !IsIdentStart(name[0]))
        return {};
    std::string key;
    for (char16_t c : name) {
        if (!IsIdentPart(c))
            return {};
        key += LowerAscii(c);
    }
    return key;
}

std::string Describe(char16_t c)
{
    if (c >= 0x20 && c < 0x7f)
        return std::string("'") + static_cast<char>(c) + "'";
    static const char kHex[] = "0123456789ABCDEF";
    std::string s = "U+";
    for (int shift = 12; shift >= 0; shift -= 4)
        s += kHex[(c >> shift) & 0xF];
    return s;
}

[[noreturn]] void RuntimeError(const char* what)
{
    throw ExpressionError(std::string("evaluation error: ") + what);
}

constexpr double kTwo63 = 9223372036854775808.0;

std::int64_t ToInt64(double v, const char* what)
{
    if (!(v >= -kTwo63 && v < kTwo63))
        RuntimeError(what);
    return static_cast<std::int64_t>(v);
}

double Checked(double r, const char* what)
{
    if (!std::isfinite(r))
        RuntimeError(what);
    return r;
}

double BankersRound(double v)
{
    const double r = std::round(v); // half away from zero
    if (std::fabs(v - std::trunc(v)) == 0.5)
        return 2.0 * std::round(v / 2.0);
    return r;
}

double Power(double base, double exponent)
{
    if (base == 0.0 && exponent < 0.0)
        RuntimeError("zero raised to a negative power");
    const double r = std::pow(base, exponent);
    if (std::isnan(r))
        RuntimeError("negative base raised to a fractional power");
    return Checked(r, "overflow in power");
}

const std::array<double, 171>& FactorialTable()
{
    static const std::array<double, 171> table = [] {
        std::array<double, 171> t{};
        t[0] = 1.0;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * static_cast<double>(i);
        return t;
    }();
    return table;
}

// The arithmetic steps of the evaluation loop, chosen at compile time: each case of the loop's one
// switch instantiates its own step, so the loop keeps a single jump table and nothing is called.
// Each takes its operands and returns the result or throws the evaluation error.
template <Op> constexpr bool kNotAStep = false;

// The one-operand steps.
template <Op kOp> inline double OneOperand(double x)
{
    if constexpr (kOp == kNeg) {
        return -x;
    } else if constexpr (kOp == kNot) {
        return static_cast<double>(~ToInt64(x, "integer out of range for 'not'"));
    } else if constexpr (kOp == kFactorial) {
        if (!(x >= 0.0 && x <= 170.0) || x != std::trunc(x))
            RuntimeError("factorial needs an integer from 0 to 170");
        return FactorialTable()[static_cast<size_t>(x)];
    } else if constexpr (kOp == kAbs) {
        return std::fabs(x);
    } else if constexpr (kOp == kSqr) {
        return Checked(x * x, "overflow in sqr");
    } else if constexpr (kOp == kSqrt) {
        if (x < 0.0)
            RuntimeError("sqrt of a negative number");
        return std::sqrt(x);
    } else if constexpr (kOp == kRound) {
        return BankersRound(x);
    } else if constexpr (kOp == kTrunc) {
        return std::trunc(x);
    } else if constexpr (kOp == kExp) {
        return Checked(std::exp(x), "overflow in exp");
    } else if constexpr (kOp == kLn) {
        if (!(x > 0.0))
            RuntimeError("ln of a number that is not positive");
        return std::log(x);
    } else if constexpr (kOp == kLog10) {
        if (!(x > 0.0))
            RuntimeError("log10 of a number that is not positive");
        return std::log10(x);
    } else if constexpr (kOp == kDegToRad) {
        return x * (3.14159265358979323846 / 180.0);
    } else if constexpr (kOp == kRadToDeg) {
        return Checked(x * (180.0 / 3.14159265358979323846), "overflow in radtodeg");
    } else if constexpr (kOp == kSin) {
        return std::sin(x);
    } else if constexpr (kOp == kCos) {
        return std::cos(x);
    } else if constexpr (kOp == kTan) {
        return Checked(std::tan(x), "tan out of range");
    } else if constexpr (kOp == kArcSin) {
        if (!(x >= -1.0 && x <= 1.0))
            RuntimeError("arcsin of a number outside -1..1");
        return std::asin(x);
    } else if constexpr (kOp == kArcCos) {
        if (!(x >= -1.0 && x <= 1.0))
            RuntimeError("arccos of a number outside -1..1");
        return std::acos(x);
    } else if constexpr (kOp == kArcTan) {
        return std::atan(x);
    } else if constexpr (kOp == kSinh) {
        return Checked(std::sinh(x), "overflow in sinh");
    } else if constexpr (kOp == kCosh) {
        return Checked(std::cosh(x), "overflow in cosh");
    } else if constexpr (kOp == kTanh) {
        return std::tanh(x);
    } else if constexpr (kOp == kArcSinh) {
        return std::asinh(x);
    } else if constexpr (kOp == kArcCosh) {
        if (!(x >= 1.0))
            RuntimeError("arccosh of a number below 1");
        return std::acosh(x);
    } else if constexpr (kOp == kArcTanh) {
        if (!(x > -1.0 && x < 1.0))
            RuntimeError("arctanh of a number outside the open range -1..1");
        return std::atanh(x);
    } else {
        static_assert(kNotAStep<kOp>, "not a step of this family");
    }
}

// The two-operand steps but randg, which draws: a (op) x.
template <Op kOp> inline double TwoOperands(double a, double x)
{
    if constexpr (kOp == kAdd) {
        return Checked(a + x, "overflow in '+'");
    } else if constexpr (kOp == kSub) {
        return Checked(a - x, "overflow in '-'");
    } else if constexpr (kOp == kMul) {
        return Checked(a * x, "overflow in '*'");
    } else if constexpr (kOp == kDiv) {
        if (x == 0.0)
            RuntimeError("division by zero");
        return Checked(a / x, "overflow in '/'");
    } else if constexpr (kOp == kIntDiv) {
        const std::int64_t ia = ToInt64(a, "integer out of range for 'div'");
        const std::int64_t ib = ToInt64(x, "integer out of range for 'div'");
        if (ib == 0)
            RuntimeError("division by zero in 'div'");
        return ib == -1 ? -static_cast<double>(ia) : static_cast<double>(ia / ib);
    } else if constexpr (kOp == kMod) {
        const std::int64_t ia = ToInt64(a, "integer out of range for 'mod'");
        const std::int64_t ib = ToInt64(x, "integer out of range for 'mod'");
        if (ib == 0)
            RuntimeError("division by zero in 'mod'");
        return ib == -1 ? 0.0 : static_cast<double>(ia % ib);
    } else if constexpr (kOp == kPow) {
        return Power(a, x);
    } else if constexpr (kOp == kMax) {
        return a >= x ? a : x;
    } else if constexpr (kOp == kMin) {
        return a <= x ? a : x;
    } else if constexpr (kOp == kLogN) {
        if (!(a > 0.0) || a == 1.0)
            RuntimeError("logN needs a positive base other than 1");
        if (!(x > 0.0))
            RuntimeError("logN of a number that is not positive");
        return std::log(x) / std::log(a);
    } else if constexpr (kOp == kIntPower) {
        return Power(a, static_cast<double>(ToInt64(x, "integer out of range for 'intpower'")));
    } else if constexpr (kOp == kArcTan2) {
        return std::atan2(a, x);
    } else if constexpr (kOp == kEq) {
        return a == x ? 1.0 : 0.0;
    } else if constexpr (kOp == kNe) {
        return a != x ? 1.0 : 0.0;
    } else if constexpr (kOp == kLt) {
        return a < x ? 1.0 : 0.0;
    } else if constexpr (kOp == kGt) {
        return a > x ? 1.0 : 0.0;
    } else if constexpr (kOp == kLe) {
        return a <= x ? 1.0 : 0.0;
    } else if constexpr (kOp == kGe) {
        return a >= x ? 1.0 : 0.0;
    } else if constexpr (kOp == kAnd) {
        return static_cast<double>(ToInt64(a, "integer out of range for 'and'") &
                                   ToInt64(x, "integer out of range for 'and'"));
    } else if constexpr (kOp == kOr) {
        return static_cast<double>(ToInt64(a, "integer out of range for 'or'") |
                                   ToInt64(x, "integer out of range for 'or'"));
    } else if constexpr (kOp == kXor) {
        return static_cast<double>(ToInt64(a, "integer out of range for 'xor'") ^
                                   ToInt64(x, "integer out of range for 'xor'"));
    } else {
        static_assert(kNotAStep<kOp>, "not a step of this family");
    }
}

// A standard normal sample from u1 in (0, 1] and u2 in [0, 1) (Box-Muller).
inline double NormalSample(double u1, double u2)
{
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

std::uint64_t SplitMix64(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint64_t kDefaultSeed = 0x5EED0F0E7A11ull;

} // namespace

// Recursive-descent compiler from text to postfix code. Every level of recursion counts towards
// kMaxNesting, and the operand stack depth is tracked while emitting, so the code it produces
// never overruns the fixed evaluation stack.
class ExpressionCompiler {
public:
    ExpressionCompiler(const ExpressionEvaluator& owner, std::u16string_view text) : m_owner(owner), m_text(text)
    {
        Next();
    }

    std::vector<ExpressionEvaluator::Instruction> Compile()
    {
        if (m_kind == Token::End)
            Fail(m_tokenStart, "empty expression");
        ParseOr();
        if (m_kind != Token::End)
            Fail(m_tokenStart, "unexpected " + TokenText() + " after a complete expression");
        return std::move(m_code);
    }

private:
    enum class Token { End, Number, Ident, Symbol };

    const ExpressionEvaluator& m_owner;
    std::u16string_view m_text;
    size_t m_pos = 0;

    Token m_kind = Token::End;
    size_t m_tokenStart = 0;
    double m_number = 0;
    std::string m_word; // identifier in lower case, or the symbol

    std::vector<ExpressionEvaluator::Instruction> m_code;
    int m_depth = 0;
    int m_nesting = 0;

    [[noreturn]] void Fail(size_t at, const std::string& what) const
    {
        throw ExpressionError("syntax error at position " + std::to_string(at + 1) + ": " + what);
    }

    std::string TokenText() const
    {
        switch (m_kind) {
        case Token::End:
            return "end of expression";
        case Token::Number:
            return "number";
        case Token::Ident:
        case Token::Symbol:
            return "'" + m_word + "'";
        }
        return {};
    }

    void Next()
    {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t' || m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n'))
            ++m_pos;
        m_tokenStart = m_pos;
        if (m_pos >= m_text.size()) {
            m_kind = Token::End;
            m_word.clear();
            return;
        }
        const char16_t c = m_text[m_pos];
        if (IsDigit(c) || (c == u'.' && m_pos + 1 < m_text.size() && IsDigit(m_text[m_pos + 1]))) {
            LexNumber();
            return;
        }
        if (IsIdentStart(c)) {
            m_word.clear();
            while (m_pos < m_text.size() && IsIdentPart(m_text[m_pos]))
                m_word += LowerAscii(m_text[m_pos++]);
            m_kind = Token::Ident;
            if (m_word == "in")
                Fail(m_tokenStart, "operator 'in' is not supported (there are no sets)");
            if (m_word == "pos")
                Fail(m_tokenStart, "function 'pos' is not supported (there are no strings)");
            return;
        }
        const char16_t d = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : u'\0';
        static constexpr std::u16string_view kTwoChar[] = {u"<>", u"<=", u">=", u"++", u"--", u":=", u"!="};
        for (std::u16string_view sym : kTwoChar) {
            if (c == sym[0] && d == sym[1]) {
                m_word = {static_cast<char>(sym[0]), static_cast<char>(sym[1])};
                m_kind = Token::Symbol;
                if (m_word == "++" || m_word == "--")
                    Fail(m_tokenStart, "operator '" + m_word + "' is not supported (no increments)");
                if (m_word == ":=")
                    Fail(m_tokenStart, "operator ':=' is not supported (no assignment)");
                if (m_word == "!=")
                    Fail(m_tokenStart, "operator '!=' is not supported (not-equal is '<>')");
                m_pos += 2;
                return;
            }
        }
        if (std::u16string_view(u"+-*/^()=<>,!").find(c) == std::u16string_view::npos)
            Fail(m_pos, "unexpected character " + Describe(c));
        m_word = std::string(1, static_cast<char>(c));
        m_kind = Token::Symbol;
        ++m_pos;
    }

    void LexNumber()
    {
        std::string digits;
        auto take = [&] {
            while (m_pos < m_text.size() && IsDigit(m_text[m_pos]))
                digits += static_cast<char>(m_text[m_pos++]);
        };
        take();
        if (m_pos < m_text.size() && m_text[m_pos] == u'.') {
            digits += '.';
            ++m_pos;
            take();
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            size_t p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == u'+' || m_text[p] == u'-'))
                ++p;
            if (p >= m_text.size() || !IsDigit(m_text[p]))
                Fail(m_tokenStart, "malformed number (exponent without digits)");
            digits += 'e';
            for (++m_pos; m_pos < p; ++m_pos)
                digits += static_cast<char>(m_text[m_pos]);
            take();
        }
        if (m_pos < m_text.size() && IsIdentStart(m_text[m_pos]))
            Fail(m_pos, "unexpected " + Describe(m_text[m_pos]) + " after a number");
        double v = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v))
            Fail(m_tokenStart, "number out of range");
        m_number = v;
        m_kind = Token::Number;
    }

    bool IsSymbol(const char* s) const { return m_kind == Token::Symbol && m_word == s; }
    bool IsWord(const char* s) const { return m_kind == Token::Ident && m_word == s; }

    void Expect(const char* symbol, const char* context)
    {
        if (!IsSymbol(symbol))
            Fail(m_tokenStart, std::string("expected '") + symbol + "' " + context + ", found " + TokenText());
        Next();
    }

    size_t Emit(Op op, std::uint32_t arg = 0, double value = 0)
    {
        m_depth += StackEffect(op);
        if (m_depth > ExpressionEvaluator::kMaxStack)
            Fail(m_tokenStart, "expression too complex");
        m_code.push_back({op, arg, value});
        return m_code.size() - 1;
    }

    void Enter()
    {
        if (++m_nesting > ExpressionEvaluator::kMaxNesting)
            Fail(m_tokenStart, "nesting deeper than " + std::to_string(ExpressionEvaluator::kMaxNesting));
    }
    void Leave() { --m_nesting; }

    void ParseOr()
    {
        ParseAnd();
        for (;;) {
            Op op;
            if (IsWord("or"))
                op = kOr;
            else if (IsWord("xor"))
                op = kXor;
            else
                return;
            Next();
            ParseAnd();
            Emit(op);
        }
    }

    void ParseAnd()
    {
        ParseComparison();
        while (IsWord("and")) {
            Next();
            ParseComparison();
            Emit(kAnd);
        }
    }

    void ParseComparison()
    {
        ParseAdditive();
        for (;;) {
            Op op;
            if (IsSymbol("="))
                op = kEq;
            else if (IsSymbol("<>"))
                op = kNe;
            else if (IsSymbol("<"))
                op = kLt;
            else if (IsSymbol(">"))
                op = kGt;
            else if (IsSymbol("<="))
                op = kLe;
            else if (IsSymbol(">="))
                op = kGe;
            else
                return;
            Next();
            ParseAdditive();
            Emit(op);
        }
    }

    void ParseAdditive()
    {
        ParseMultiplicative();
        for (;;) {
            Op op;
            if (IsSymbol("+"))
                op = kAdd;
            else if (IsSymbol("-"))
                op = kSub;
            else
                return;
            Next();
            ParseMultiplicative();
            Emit(op);
        }
    }

    void ParseMultiplicative()
    {
        ParseUnary();
        for (;;) {
            Op op;
            if (IsSymbol("*"))
                op = kMul;
            else if (IsSymbol("/"))
                op = kDiv;
            else if (IsWord("div"))
                op = kIntDiv;
            else if (IsWord("mod"))
                op = kMod;
            else
                return;
            Next();
            ParseUnary();
            Emit(op);
        }
    }

    void ParseUnary()
    {
        Op op;
        if (IsSymbol("-"))
            op = kNeg;
        else if (IsWord("not"))
            op = kNot;
        else if (IsSymbol("+")) {
            Enter();
            Next();
            ParseUnary();
            Leave();
            return;
        } else {
            ParsePower();
            return;
        }
        Enter();
        Next();
        ParseUnary();
        Emit(op);
        Leave();
    }

    void ParsePower()
    {
        ParsePostfix();
        if (IsSymbol("^")) {
            Enter();
            Next();
            ParseUnary(); // right-associative; the exponent may carry a sign
            Emit(kPow);
            Leave();
        }
    }

    void ParsePostfix()
    {
        ParsePrimary();
        while (IsSymbol("!")) {
            Emit(kFactorial);
            Next();
        }
    }

    void ParsePrimary()
    {
        switch (m_kind) {
        case Token::Number:
            Emit(kPushConst, 0, m_number);
            Next();
            return;
        case Token::Symbol:
            if (IsSymbol("(")) {
                Enter();
                Next();
                ParseOr();
                Expect(")", "to close '('");
                Leave();
                return;
            }
            Fail(m_tokenStart, "expected a value, found " + TokenText());
        case Token::End:
            Fail(m_tokenStart, "unexpected end of expression");
        case Token::Ident:
            ParseIdentifier();
            return;
        }
    }

    void ParseIdentifier()
    {
        const std::string name = m_word;
        const size_t at = m_tokenStart;
        Next();
        const bool call = IsSymbol("(");
        if (name == "if") {
            if (!call)
                Fail(at, "'if' needs arguments: if(x, y, z)");
            ParseIf();
            return;
        }
        if (const Function* f = FindFunction(name)) {
            if (!call)
                Fail(at, "function '" + name + "' needs arguments");
            Enter();
            Next();
            for (int i = 0; i < f->arity; ++i) {
                if (i > 0)
                    Expect(",", ("between the arguments of '" + name + "'").c_str());
                ParseOr();
            }
            if (!IsSymbol(")"))
                Fail(m_tokenStart, "'" + name + "' takes " + std::to_string(f->arity) +
                                       (f->arity == 1 ? " argument" : " arguments") + ", found " + TokenText());
            Next();
            Emit(f->op);
            Leave();
            return;
        }
        if (IsReservedWord(name))
            Fail(at, "expected a value, found '" + name + "'");
        if (call)
            Fail(at, "'" + name + "' is not a function");
        if (auto it = m_owner.m_variableSlots.find(name); it != m_owner.m_variableSlots.end()) {
            Emit(kPushVar, it->second);
            return;
        }
        if (name == "pi") {
            Emit(kPushConst, 0, 3.14159265358979323846);
            return;
        }
        if (name == "random") {
            Emit(kRandom);
            return;
        }
        Fail(at, "unknown identifier '" + name + "'");
    }

    // if(x, y, z): x; jump-if-zero to z; y; jump past z; z.
    void ParseIf()
    {
        Enter();
        Next();
        ParseOr();
        Expect(",", "between the arguments of 'if'");
        const size_t toElse = Emit(kJumpIfZero);
        const int depthBefore = m_depth;
        ParseOr();
        Expect(",", "between the arguments of 'if'");
        const size_t toEnd = Emit(kJump);
        m_code[toElse].arg = static_cast<std::uint32_t>(m_code.size());
        m_depth = depthBefore;
        ParseOr();
        if (!IsSymbol(")"))
            Fail(m_tokenStart, "'if' takes 3 arguments, found " + TokenText());
        Next();
        m_code[toEnd].arg = static_cast<std::uint32_t>(m_code.size());
        Leave();
    }
};

ExpressionEvaluator::ExpressionEvaluator() : m_randomState(kDefaultSeed) {}

void ExpressionEvaluator::ClearExpressions()
{
    m_expressions.clear();
    m_cache.clear();
    m_lastText.clear();
    m_lastIndex = -1;
}

void ExpressionEvaluator::DefineVariable(std::u16string_view name, double* value)
{
    const std::string key = IdentifierKey(name);
    if (key.empty())
        throw ExpressionError("invalid variable name");
    if (IsReservedWord(key) || FindFunction(key))
        throw ExpressionError("variable name '" + key + "' is a reserved word");
    if (value == nullptr)
        throw ExpressionError("variable '" + key + "' bound to nothing");
    if (auto it = m_variableSlots.find(key); it != m_variableSlots.end()) {
        m_variables[it->second] = value;
        return;
    }
    m_variableSlots.emplace(key, static_cast<std::uint32_t>(m_variables.size()));
    m_variables.push_back(value);
}

int ExpressionEvaluator::AddExpression(std::u16string_view text)
{
    if (m_lastIndex >= 0 && text == m_lastText)
        return m_lastIndex;
    std::u16string key(text);
    auto it = m_cache.find(key);
    int index;
    if (it != m_cache.end()) {
        index = it->second;
    } else {
        Compiled compiled{ExpressionCompiler(*this, text).Compile()};
        index = static_cast<int>(m_expressions.size());
        m_expressions.push_back(std::move(compiled));
        m_cache.emplace(key, index);
    }
    m_lastText = std::move(key);
    m_lastIndex = index;
    return index;
}

bool ExpressionEvaluator::Draws(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_expressions.size()))
        return false;
    for (const Instruction& in : m_expressions[static_cast<size_t>(index)].code)
        if (in.op == kRandom || in.op == kRandG)
            return true;
    return false;
}

void ExpressionEvaluator::SetRandomSeed(std::uint64_t seed)
{
    m_randomState = seed;
}

double ExpressionEvaluator::NextUniform() const
{
    return static_cast<double>(SplitMix64(m_randomState) >> 11) * 0x1.0p-53;
}

bool ExpressionEvaluator::TruncateToInt(double v, int& out)
{
    // Comparisons with NaN are false; the bounds are the first values whose truncation leaves int.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return false;
    out = static_cast<int>(v);
    return true;
}

// One case of the evaluation loop's switch per step of a family.
#define QB_ONE_OPERAND_STEP(op)                                                                                        \
    case op:                                                                                                           \
        x = OneOperand<op>(x);                                                                                         \
        break
// The top operand (x) is popped.
#define QB_TWO_OPERAND_STEP(op)                                                                                        \
    case op:                                                                                                           \
        a = TwoOperands<op>(a, x);                                                                                     \
        --sp;                                                                                                          \
        break

double ExpressionEvaluator::Evaluate(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_expressions.size()))
        throw ExpressionError("no compiled expression at index " + std::to_string(index));
    const Instruction* const code = m_expressions[static_cast<size_t>(index)].code.data();
    const size_t size = m_expressions[static_cast<size_t>(index)].code.size();
    double* const* const vars = m_variables.data();

    // Two unused slots below the first operand keep "the operand below the top" addressable.
    double stack[kMaxStack + 2];
    int sp = 1; // index of the top operand
    size_t pc = 0;
    while (pc < size) {
        const Instruction& in = code[pc++];
        double& x = stack[sp];     // the top operand, the only one of a one-operand step
        double& a = stack[sp - 1]; // a two-operand step computes a (op) x into a
        switch (static_cast<Op>(in.op)) {
        case kPushConst:
            stack[++sp] = in.value;
            break;
        case kPushVar: {
            const double v = *vars[in.arg];
            if (!std::isfinite(v))
                RuntimeError("a variable holds no finite number");
            stack[++sp] = v;
            break;
        }
        case kRandom:
            stack[++sp] = NextUniform();
            break;
        case kJumpIfZero:
            --sp;
            if (x == 0.0)
                pc = in.arg;
            break;
        case kJump:
            pc = in.arg;
            break;
            QB_ONE_OPERAND_STEP(kNeg);
            QB_ONE_OPERAND_STEP(kNot);
            QB_ONE_OPERAND_STEP(kFactorial);
            QB_ONE_OPERAND_STEP(kAbs);
            QB_ONE_OPERAND_STEP(kSqr);
            QB_ONE_OPERAND_STEP(kSqrt);
            QB_ONE_OPERAND_STEP(kRound);
            QB_ONE_OPERAND_STEP(kTrunc);
            QB_ONE_OPERAND_STEP(kExp);
            QB_ONE_OPERAND_STEP(kLn);
            QB_ONE_OPERAND_STEP(kLog10);
            QB_ONE_OPERAND_STEP(kSin);
            QB_ONE_OPERAND_STEP(kCos);
            QB_ONE_OPERAND_STEP(kTan);
            QB_ONE_OPERAND_STEP(kArcSin);
            QB_ONE_OPERAND_STEP(kArcCos);
            QB_ONE_OPERAND_STEP(kArcTan);
            QB_ONE_OPERAND_STEP(kSinh);
            QB_ONE_OPERAND_STEP(kCosh);
            QB_ONE_OPERAND_STEP(kTanh);
            QB_ONE_OPERAND_STEP(kArcSinh);
            QB_ONE_OPERAND_STEP(kArcCosh);
            QB_ONE_OPERAND_STEP(kArcTanh);
            QB_ONE_OPERAND_STEP(kDegToRad);
            QB_ONE_OPERAND_STEP(kRadToDeg);
            QB_TWO_OPERAND_STEP(kAdd);
            QB_TWO_OPERAND_STEP(kSub);
            QB_TWO_OPERAND_STEP(kMul);
            QB_TWO_OPERAND_STEP(kDiv);
            QB_TWO_OPERAND_STEP(kIntDiv);
            QB_TWO_OPERAND_STEP(kMod);
            QB_TWO_OPERAND_STEP(kPow);
            QB_TWO_OPERAND_STEP(kEq);
            QB_TWO_OPERAND_STEP(kNe);
            QB_TWO_OPERAND_STEP(kLt);
            QB_TWO_OPERAND_STEP(kGt);
            QB_TWO_OPERAND_STEP(kLe);
            QB_TWO_OPERAND_STEP(kGe);
            QB_TWO_OPERAND_STEP(kAnd);
            QB_TWO_OPERAND_STEP(kOr);
            QB_TWO_OPERAND_STEP(kXor);
            QB_TWO_OPERAND_STEP(kMax);
            QB_TWO_OPERAND_STEP(kMin);
            QB_TWO_OPERAND_STEP(kLogN);
            QB_TWO_OPERAND_STEP(kIntPower);
            QB_TWO_OPERAND_STEP(kArcTan2);
        case kRandG: {
            // 1 - u lies in (0, 1], so the logarithm in NormalSample is finite.
            const double u1 = 1.0 - NextUniform();
            const double u2 = NextUniform();
            a = Checked(a + x * NormalSample(u1, u2), "overflow in randg");
            --sp;
            break;
        }
        default:
            RuntimeError("corrupt code");
        }
    }
    return stack[2];
}

#undef QB_ONE_OPERAND_STEP
#undef QB_TWO_OPERAND_STEP

} // namespace search
