/*
 * Judges each six-byte record of a table against a group script and the special and extra
 * conditions with direct loops. It turns the per-record tallies into miss counts, a histogram, the
 * matching records and messages. LiteralSearch parses each group header and its member lines into
 * Grp and Member tables. A member's hit per record comes from a number-list count, from
 * BracketValues when brackets survive Rewrite, or from the engine's expression evaluator. Group
 * hits are checked against the group's accept table; then the specials and
 * ExtraConditionsLiterally add to the same per-record sum, each appending one meets vector in that
 * order.
 */
#include "literal_search.h"

#include "expression.h"

#include <algorithm>
#include <array>
#include <set>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

// Everything the format says is read here with readers of the oracle's own, written from the
// format's words and sharing no code with the engine: splitting, integers, blanks, number lists,
// the formula rewrite and the bracket-formula evaluator. Only the expression evaluator is the
// engine's, as the platform's evaluator stands behind it (it has its own tests).

namespace oracle {
namespace {

// The reserve size used by FullTable: six bytes for each of the 8145060 ascending lines of six
// numbers from 1..45.
constexpr std::size_t kTableBytes = 48870360;
constexpr std::size_t kLongestFormula = 256; // longer formulas are refused
constexpr std::size_t kRefusedShown = 40;    // characters of a refused formula in its message

// Each char becomes one UTF-16 unit as it stands, so only ASCII text, such as the decimal digits
// it is given here, comes out right.
std::u16string Widen(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// The splitter at single characters: NUL, CR, LF and both quotes separate too; CR and LF are
// skipped at a piece's start; a quote opens a stretch that only the same quote closes, and the
// quotes stay in the piece; empty pieces are dropped.
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator)
{
    std::vector<std::u16string> pieces;
    auto separates = [&](char16_t c) {
        return c == separator || c == u'\0' || c == u'\r' || c == u'\n' || c == u'\'' || c == u'"';
    };
    // Example with separator ',': "1,'a,b',,2" gives "1", "'a,b'" and "2". The quoted stretch
    // keeps its comma, and the empty piece between the two commas is dropped. A quote that is
    // never closed runs to the end of the text, separators included.
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == u'\r' || text[i] == u'\n'))
            ++i;
        std::u16string piece;
        // The quote that opened the current stretch, or 0 outside one; the other kind of quote
        // inside a stretch is kept as an ordinary character.
        char16_t open = 0;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c == u'\'' || c == u'"') {
                if (open == 0)
                    open = c;
                else if (open == c)
                    open = 0;
            } else if (open == 0 && separates(c)) {
                break;
            }
            piece += c;
        }
        if (!piece.empty())
            pieces.push_back(piece);
        // Past the end this leaves i beyond text.size(), which ends the outer loop.
        ++i; // over the separator (or past the end)
    }
    return pieces;
}

// A decimal integer with leading blanks allowed and an optional minus sign; nothing else.
bool Decimal(const std::u16string& text, long long& out)
{
    // Only leading blanks are skipped; a blank after the digits fails the digit loop below, so "
    // 12" parses and "12 " does not.
    std::size_t i = text.find_first_not_of(u' ');
    if (i == std::u16string::npos)
        return false;
    const bool minus = text[i] == u'-';
    if (minus)
        ++i;
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        // Stopping once v passes 10^10 keeps v*10 far below the long long limit; any value that
        // large is outside int and would fail the range check anyway. Examples: "-" alone fails at
        // the size check, "-007" gives -7.
        if (text[i] < u'0' || text[i] > u'9' || v > 10000000000LL)
            return false;
        v = v * 10 + (text[i] - u'0');
    }
    v = minus ? -v : v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = v;
    return true;
}

// Throws on anything Decimal rejects, so a malformed numeric field in a group header or member
// line aborts the whole LiteralSearch.
int ToInt(const std::u16string& s)
{
    long long v = 0;
    if (!Decimal(s, v))
        throw std::runtime_error("not an integer");
    return static_cast<int>(v);
}

std::u16string WithoutBlanks(const std::u16string& s)
{
    std::u16string out;
    for (char16_t c : s)
        if (c != u' ')
            out += c;
    return out;
}

// The numbers 0..45 a comma list names; an item that is not a number names 0.
std::vector<std::uint8_t> Flags(const std::u16string& list)
{
    // Indexed by number, so slot 0 is real and an item such as "x" sets flags[0]. Example:
    // "3,x,50" sets flags[3] and flags[0]; 50 is out of range and ignored.
    std::vector<std::uint8_t> flags(46, 0);
    for (const auto& item : Split(list, u',')) {
        long long v = 0;
        if (!Decimal(item, v))
            v = 0;
        if (v >= 0 && v <= 45)
            flags[static_cast<std::size_t>(v)] = 1;
    }
    return flags;
}

// Replaces non-overlapping occurrences from left to right; every call here passes a non-empty
// pattern. Example: "a/b/c" with "/" to " div " gives "a div b div c".
std::u16string ReplaceEvery(std::u16string s, const std::u16string& from, const std::u16string& to)
{
    std::u16string out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = s.find(from, at)) != std::u16string::npos; at = hit + from.size())
        out += s.substr(at, hit - at) + to;
    return out + s.substr(at);
}

// Single-digit tokens [1]..[6] become the variables A..F, the seventh token becomes G, and "/"
// becomes " div ". "%" becomes " mod " only when no '[' is left. Example: "[1]+[2]/3" becomes "A+B
// div 3", while "[01]+[02]" keeps its brackets and is later handled by BracketValues, which reads
// "%" itself.
std::u16string Rewrite(const std::u16string& text)
{
    std::u16string s = text;
    const char16_t* tokens[] = {u"[1]", u"[2]", u"[3]", u"[4]", u"[5]", u"[6]", u"[전수]"};
    const char16_t* letters[] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G"};
    for (int k = 0; k < 7; ++k)
        s = ReplaceEvery(s, tokens[k], letters[k]);
    s = ReplaceEvery(s, u"/", u" div ");
    if (s.find(u'[') == std::u16string::npos)
        s = ReplaceEvery(s, u"%", u" mod ");
    return s;
}

// The record is the zero-based index of the record the message is about.
std::u16string FormulaError(const std::u16string& formula, std::size_t record)
{
    return u"[수식오류] " + formula + u" - " + Widen(std::to_string(record));
}

bool IsOperator(char16_t c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

// The bracket-formula evaluator, literally: one value per record; a record from which on a
// division by zero occurred gets -1 (never holds) and the first such record is reported.
std::vector<std::int64_t> BracketValues(const std::vector<std::uint8_t>& table, const std::u16string& text,
                                        std::vector<std::u16string>& messages)
{
    // One bracket term: at is the number read, which names a record position when it is 1..6;
    // divisor is the modulus applied to the record's byte.
    struct Position {
        int at, divisor;
    };
    std::vector<Position> positions;
    std::vector<int> operators;
    // Scan: '[' followed by a digit starts a term of up to three digits. A run of up to three
    // operator characters counts as one operator, decided by its first character. Anything else is
    // skipped. Both lists stop growing at 3000 entries.
    const std::size_t last = text.empty() ? 0 : text.size() - 1; // the last character is not read
    for (std::size_t i = 0; i < last;) {
        // Digits at or past the last character are not read, matching the scan's bound.
        const auto digit = [&](std::size_t k) { return k < last && text[k] >= u'0' && text[k] <= u'9'; };
        if (text[i] == u'[' && digit(i + 1)) {
            // The divisor is 10 when the character right after the first digit is '%', else 100.
            // Example: "[1%]" gives number 1 and divisor 10, so a byte 23 contributes 3. "[01]"
            // gives number 1 and divisor 100, so bytes up to 45 pass unchanged.
            const int divisor = i + 2 < text.size() && text[i + 2] == u'%' ? 10 : 100;
            int number = 0;
            std::size_t k = i + 1;
            for (int n = 0; n < 3 && digit(k); ++n, ++k)
                number = number * 10 + (text[k] - u'0');
            if (positions.size() < 3000)
                positions.push_back({number, divisor});
            i = k;
        } else if (IsOperator(text[i])) {
            const char16_t first = text[i];
            std::size_t k = i + 1;
            for (int n = 1; n < 3 && k < last && IsOperator(text[k]); ++n)
                ++k;
            if (operators.size() < 3000)
                operators.push_back(first == u'+' ? 1 : first == u'-' ? 2 : first == u'*' ? 3 : 4);
            i = k;
        } else {
            ++i;
        }
    }

    const std::size_t records = table.size() / 6;
    std::vector<std::int64_t> values(records, 0);
    std::size_t firstFailure = records;
    for (std::size_t r = 0; r < records; ++r) {
        std::uint32_t t = 0; // 32-bit arithmetic that wraps around
        // The chain stops at the first term numbered 0, and terms numbered above 6 read 0.
        for (std::size_t k = 0; k < positions.size() && positions[k].at != 0; ++k) {
            const int number = positions[k].at <= 6 ? table[6 * r + static_cast<std::size_t>(positions[k].at - 1)] : 0;
            const std::uint32_t v = static_cast<std::uint32_t>(number % positions[k].divisor);
            // Term k takes operator k-1; a term left without an operator gets -1 and matches no
            // branch, so it is skipped.
            const int op = k == 0 ? 0 : (k - 1 < operators.size() ? operators[k - 1] : -1);
            // Division by zero leaves t as it was and only notes the earliest failing record.
            // Other divisions are signed 32-bit and truncate toward zero.
            if (op == 0)
                t = v;
            else if (op == 1)
                t += v;
            else if (op == 2)
                t -= v;
            else if (op == 3)
                t *= v;
            else if (op == 4 && v == 0)
                firstFailure = std::min(firstFailure, r);
            else if (op == 4)
                t = static_cast<std::uint32_t>(static_cast<std::int32_t>(t) / static_cast<std::int32_t>(v));
        }
        // Example: "[01]+[02]" on the record 1 2 3 4 5 6 gives terms {1,100} and {2,100} and one
        // operator +, so t = 1 + 2 = 3.
        values[r] = static_cast<std::int32_t>(t);
    }
    // Every record from the first failing one on gets -1, which the caller's accept check never
    // takes, so one message covers them all.
    if (firstFailure < records) {
        messages.push_back(FormulaError(text, firstFailure));
        std::fill(values.begin() + static_cast<std::ptrdiff_t>(firstFailure), values.end(), -1);
    }
    return values;
}

// One member line. For a number list, set flags which numbers count. pos flags the record
// positions read, indices 0..5, and accept flags which values 0..999 make a hit. A refused member
// keeps only its shortened formula for the message.
struct Member {
    std::vector<std::uint8_t> set = std::vector<std::uint8_t>(46, 0);
    std::vector<std::uint8_t> pos = std::vector<std::uint8_t>(7, 0);
    std::vector<std::uint8_t> accept = std::vector<std::uint8_t>(1000, 0);
    std::u16string formula; // empty: number list
    bool refused = false;   // too long: formula is its beginning
};

// n is the number of member lines under the header; accept is indexed by how many of those members
// hit a record.
struct Grp {
    int n = 0;
    std::vector<std::uint8_t> accept;
};

// Truncates toward zero and fails on NaN, infinity or a result outside int, which the caller
// reports as a formula error.
bool Truncated(double v, std::int64_t& out)
{
    if (!std::isfinite(v))
        return false;
    const double t = std::trunc(v);
    if (t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max())
        return false;
    out = static_cast<std::int64_t>(t);
    return true;
}

} // namespace

// The lines come in lexicographic order, from 1 2 3 4 5 6 to 40 41 42 43 44 45, so a record's
// index equals LexRank of its numbers.
std::vector<std::uint8_t> FullTable()
{
    std::vector<std::uint8_t> t;
    t.reserve(kTableBytes);
    for (int a = 1; a <= 40; ++a)
        for (int b = a + 1; b <= 41; ++b)
            for (int c = b + 1; c <= 42; ++c)
                for (int d = c + 1; d <= 43; ++d)
                    for (int e = d + 1; e <= 44; ++e)
                        for (int f = e + 1; f <= 45; ++f)
                            for (int x : {a, b, c, d, e, f})
                                t.push_back(static_cast<std::uint8_t>(x));
    return t;
}

// ---- the extra conditions, literally ----

namespace {

// Counts the distinct absolute differences over the 15 pairs and subtracts 5. Example: 1 2 3 4 5 6
// has only the differences 1..5, so AC 0; at most 15 distinct differences give 10. The 256 slots
// cover any difference of two bytes.
int LiteralAc(const std::uint8_t* rec)
{
    bool seen[256] = {};
    int distinct = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) {
            const int d = std::abs(int(rec[j]) - int(rec[i]));
            if (!seen[d])
                ++distinct;
            seen[d] = true;
        }
    return distinct - 5;
}

// Bytes outside 1..45 are dropped, and repeated numbers count once.
std::set<int> NumbersOf(const std::uint8_t* rec)
{
    std::set<int> n;
    for (int k = 0; k < 6; ++k)
        if (rec[k] >= 1 && rec[k] <= 45)
            n.insert(rec[k]);
    return n;
}

// A number counts once however often the draw holds it.
int Shared(const std::set<int>& a, const std::array<std::uint8_t, 6>& draw)
{
    int shared = 0;
    for (int n : a)
        shared += std::count(draw.begin(), draw.end(), n) > 0 ? 1 : 0;
    return shared;
}

// Lexicographic rank of six ascending numbers 1..45 among all such lines.
std::uint32_t LexRank(const int* a)
{
    // binomial[n][r] is C(n,r), built once by Pascal's rule.
    static const auto binomial = [] {
        std::vector<std::vector<std::uint32_t>> c(46, std::vector<std::uint32_t>(7, 0));
        for (int n = 0; n <= 45; ++n) {
            c[n][0] = 1;
            for (int r = 1; r <= 6 && n > 0; ++r)
                c[n][r] = c[n - 1][r - 1] + c[n - 1][r];
        }
        return c;
    }();
    // For each position i, every value v skipped between the previous number and a[i] adds C(45-v,
    // 5-i): the lines that put v there and take the remaining numbers above v. Example: 1 2 3 4 5
    // 7 skips 6 at the last position and adds C(39,0) = 1, so its rank is 1. The input must be
    // ascending within 1..45.
    std::uint32_t rank = 0;
    int previous = 0;
    for (int i = 0; i < 6; ++i) {
        for (int v = previous + 1; v < a[i]; ++v)
            rank += binomial[45 - v][5 - i];
        previous = a[i];
    }
    return rank;
}

// Per record: the most numbers it shares with any draw it is held against. For a large table of
// valid lines the lines close to each draw are marked by rank instead of comparing every pair.
std::vector<int> MostShared(const std::vector<std::uint8_t>& table, const search::ExtraConditions& x, int threshold)
{
    const size_t R = table.size() / 6;
    std::vector<int> most(R, 0);
    // Direct comparison for small tables or back-tests. In a back-test, record r is held only
    // against the first r draws of pastDraws.
    if (R <= 200000 || x.backTest) {
        for (size_t r = 0; r < R; ++r) {
            const std::set<int> numbers = NumbersOf(&table[6 * r]);
            const size_t known = x.backTest ? std::min(r, x.pastDraws.size()) : x.pastDraws.size();
            for (size_t j = 0; j < known; ++j)
                most[r] = std::max(most[r], Shared(numbers, x.pastDraws[j]));
        }
        return most;
    }
    // Every line sharing more than `threshold` numbers with a draw: `in` of its numbers, the rest
    // from outside it.
    std::vector<std::uint8_t> close(8145060, 0);
    // close has one flag per lexicographic rank of every ascending line of six from 1..45; each
    // draw's numbers are split into those inside it and the rest of 1..45.
    for (const auto& draw : x.pastDraws) {
        std::vector<int> inside(draw.begin(), draw.end()), outside;
        for (int n = 1; n <= 45; ++n)
            if (std::find(inside.begin(), inside.end(), n) == inside.end())
                outside.push_back(n);
        // For each count in above threshold, every choice of in draw numbers is paired with every
        // choice of 6 - in outside numbers. The 0/1 masks start with their ones at the end, the
        // lowest arrangement, so next_permutation visits each choice exactly once.
        for (int in = threshold + 1; in <= 6; ++in) {
            std::vector<int> pickIn(6, 0), pickOut(outside.size(), 0);
            std::fill(pickIn.end() - in, pickIn.end(), 1);
            do {
                std::fill(pickOut.begin(), pickOut.end(), 0);
                std::fill(pickOut.end() - (6 - in), pickOut.end(), 1);
                do {
                    std::vector<int> line;
                    for (int i = 0; i < 6; ++i)
                        if (pickIn[static_cast<size_t>(i)])
                            line.push_back(inside[static_cast<size_t>(i)]);
                    for (size_t i = 0; i < outside.size(); ++i)
                        if (pickOut[i])
                            line.push_back(outside[i]);
                    std::sort(line.begin(), line.end());
                    close[LexRank(line.data())] = 1;
                } while (std::next_permutation(pickOut.begin(), pickOut.end()));
            } while (std::next_permutation(pickIn.begin(), pickIn.end()));
        }
    }
    // Lookup is by rank, so this path needs every record to be an ascending line of 1..45;
    // anything else throws.
    for (size_t r = 0; r < R; ++r) {
        int line[6];
        for (int k = 0; k < 6; ++k) {
            line[k] = table[6 * r + static_cast<size_t>(k)];
            if (line[k] < 1 || line[k] > 45 || (k > 0 && line[k] <= line[k - 1]))
                throw std::runtime_error("the oracle marks ascending lines of 1..45 only");
        }
        most[r] = close[LexRank(line)] ? 6 : 0; // only "more than threshold" matters here
    }
    return most;
}

void ExtraConditionsLiterally(const std::vector<std::uint8_t>& table, const search::ExtraConditions& x,
                              std::vector<std::int32_t>& sum, int& required,
                              std::vector<std::vector<std::uint8_t>>& meetsOut)
{
    const size_t R = table.size() / 6;
    // Each condition that takes part raises required, appends its own meets vector and adds 1 to
    // sum for each record meeting it. The order of the calls below fixes the order of the meets
    // vectors.
    auto condition = [&](auto&& meetsIt) {
        ++required;
        std::vector<std::uint8_t>& meets = meetsOut.emplace_back(R, 0);
        for (size_t r = 0; r < R; ++r)
            if (meetsIt(r)) {
                meets[r] = 1;
                ++sum[r];
            }
    };
    // The sum condition takes part only when its bounds are narrower than 21..255, and the AC
    // condition only when narrower than 0..10.
    if (x.sumMin > 21 || x.sumMax < 255)
        condition([&](size_t r) {
            int total = 0;
            for (int k = 0; k < 6; ++k)
                total += table[6 * r + static_cast<size_t>(k)];
            return total >= x.sumMin && total <= x.sumMax;
        });
    if (x.acMin > 0 || x.acMax < 10)
        condition([&](size_t r) {
            const int ac = LiteralAc(&table[6 * r]);
            return ac >= x.acMin && ac <= x.acMax;
        });
    if (x.excludeWinners) {
        // With threshold 5, a record fails only when it holds all six numbers of some past draw.
        const std::vector<int> most = MostShared(table, x, 5);
        condition([&](size_t r) { return most[r] <= 5; });
    }
    if (x.maxShared < 6) {
        const std::vector<int> most = MostShared(table, x, x.maxShared);
        condition([&](size_t r) { return most[r] <= x.maxShared; });
    }
}

} // namespace

// A header line group|n|lo|hi|integer is followed by its n member lines numbers|positions|lo|hi.
// Lines that are neither headers nor taken as members are skipped.
LiteralResult LiteralSearch(const std::vector<std::uint8_t>& table, const std::vector<std::u16string>& script,
                            const search::SpecialConditions& sp, int requiredCount)
{
    LiteralResult res;
    const size_t L = script.size();
    // G counts every line containing "group|" wherever it stands. It is also the base of the
    // derived required count.
    int G = 0;
    for (const auto& l : script)
        if (l.find(u"group|") != std::u16string::npos)
            ++G;

    std::vector<Grp> groups;
    std::vector<Member> members;
    for (size_t i = 0; i < L;) {
        if (script[i].find(u"group|") == std::u16string::npos) {
            ++i;
            continue;
        }
        // Field 4 is parsed only so that a non-integer there throws; the high bound is capped at
        // n.
        auto f = Split(script[i], u'|');
        Grp g;
        g.n = ToInt(f.at(1));
        const int lo = ToInt(f.at(2));
        const int h = std::min(ToInt(f.at(3)), g.n);
        (void)ToInt(f.at(4));
        g.accept.assign(L + 1, 0);
        // The group accepts |lo|..|hi| hits, and when both bounds are negative the table is
        // inverted. Example: n 5, lo -1, hi -2 accepts every count except 1 and 2.
        for (int c = std::abs(lo); c <= std::abs(h); ++c)
            if (c < static_cast<int>(g.accept.size()))
                g.accept[static_cast<size_t>(c)] = 1;
        if (lo < 0 && h < 0)
            for (auto& a : g.accept)
                a = 1 - a;
        for (int k = 0; k < g.n; ++k) {
            // Member lines are taken right after the header by index; a header announcing more
            // members than there are lines makes at() throw.
            auto mf = Split(script.at(i + 1 + static_cast<size_t>(k)), u'|');
            Member m;
            const int mlo = ToInt(mf.at(2)), mhi = ToInt(mf.at(3));
            for (int v = mlo; v <= mhi; ++v)
                if (v >= 0 && v <= 999)
                    m.accept[static_cast<size_t>(v)] = 1;
            // Blanks are removed first, so the length limit counts non-blank characters only; only
            // text with '[' is treated as a formula.
            const std::u16string src = WithoutBlanks(mf.at(0));
            if (src.find(u'[') != std::u16string::npos && src.size() > kLongestFormula) {
                m.formula = src.substr(0, kRefusedShown) + u"…";
                m.refused = true;
            } else if (src.find(u'[') != std::u16string::npos) {
                m.formula = Rewrite(src);
            } else {
                m.set = Flags(src);
            }
            // Empty positions or a single 0 read all six positions. Otherwise only items 1..6 are
            // taken and other items are ignored, so "1,x" reads position 1 alone.
            auto pitems = Split(mf.at(1), u',');
            long long single = -1;
            if (pitems.empty() || (pitems.size() == 1 && Decimal(pitems[0], single) && single == 0)) {
                for (int p = 0; p < 6; ++p)
                    m.pos[static_cast<size_t>(p)] = 1;
            } else {
                for (const auto& item : pitems) {
                    long long p = 0;
                    if (Decimal(item, p) && p >= 1 && p <= 6)
                        m.pos[static_cast<size_t>(p - 1)] = 1;
                }
            }
            members.push_back(std::move(m));
        }
        groups.push_back(std::move(g));
        // Skips the header and its members so they are not scanned again for a header.
        i += 1 + static_cast<size_t>(groups.back().n);
    }

    const size_t R = table.size() / 6;
    // sum gains one for each condition a record meets; counter holds the current group's member
    // hits and is reset after each group.
    std::vector<std::int32_t> sum(R + 1, 0), counter(R + 1, 0);
    auto holds = [](const Member& m, std::int64_t v) { return v >= 0 && v <= 999 && m.accept[static_cast<size_t>(v)]; };
    size_t mi = 0;
    for (const Grp& g : groups) {
        for (int k = 0; k < g.n; ++k, ++mi) {
            const Member& m = members[mi];
            // A refused formula gives one message, reported as record 0, and no hit for any
            // record.
            if (m.refused) {
                if (R > 0)
                    res.messages.push_back(FormulaError(m.formula, 0));
            } else if (m.formula.empty()) {
                // Positions not read contribute byte 0, which counts when set[0] is flagged.
                // Example: member "01,05,09|0|1|2" on 1 5 20 30 40 45 gives v = 2, a hit because
                // accept[2] is set. v is at most 6, so accept is indexed within range.
                for (size_t r = 0; r < R; ++r) {
                    int v = 0;
                    for (int p = 0; p < 6; ++p) {
                        const int n = m.pos[static_cast<size_t>(p)] ? table[6 * r + static_cast<size_t>(p)] : 0;
                        v += (n <= 45 && m.set[static_cast<size_t>(n)]) ? 1 : 0;
                    }
                    counter[r] += m.accept[static_cast<size_t>(v)];
                }
            } else if (m.formula.find(u'[') != std::u16string::npos) {
                const std::vector<std::int64_t> values = BracketValues(table, m.formula, res.messages);
                for (size_t r = 0; r < R; ++r)
                    counter[r] += holds(m, values[r]) ? 1 : 0;
            } else {
                // G (vars[6]) stays 0, and unselected positions are 0. On the first record whose
                // value fails, one message is added and the loop stops, so that record and all
                // later ones get no hit from this member.
                search::ExpressionEvaluator ev;
                double vars[7] = {};
                const char16_t* names[7] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G"};
                for (int v = 0; v < 7; ++v)
                    ev.DefineVariable(names[v], &vars[v]);
                for (size_t r = 0; r < R; ++r) {
                    for (int p = 0; p < 6; ++p)
                        vars[p] = m.pos[static_cast<size_t>(p)] ? table[6 * r + static_cast<size_t>(p)] : 0;
                    bool ok = false;
                    std::int64_t v = 0;
                    try {
                        ok = Truncated(ev.Evaluate(ev.AddExpression(m.formula)), v);
                    } catch (const search::ExpressionError&) {
                        ok = false;
                    }
                    if (!ok) {
                        res.messages.push_back(FormulaError(m.formula, r));
                        break;
                    }
                    counter[r] += holds(m, v) ? 1 : 0;
                }
            }
        }
        std::vector<std::uint8_t>& meets = res.meets.emplace_back(R, 0);
        for (size_t r = 0; r < R; ++r) {
            // Hit counts beyond the accept table count as not met.
            meets[r] = (counter[r] >= 0 && static_cast<size_t>(counter[r]) < g.accept.size())
                           ? g.accept[static_cast<size_t>(counter[r])]
                           : 0;
            sum[r] += meets[r];
            counter[r] = 0;
        }
    }

    // special conditions, literally
    const std::vector<std::uint8_t> fix = Flags(sp.fix_no), cool = Flags(sp.cool_no);
    // required starts at G, and each special or extra condition that takes part adds one.
    int required = G;
    if (sp.expertSetting) {
        ++required;
        std::vector<std::uint8_t>& meets = res.meets.emplace_back(R, 0);
        // For each ratio i that is on, a record meets it when exactly 6 - i of its numbers are in
        // fix_no and exactly i in cool_no. Example: ratio[1] (i = 2) wants 4 fixed and 2 cool
        // numbers. A given cool count matches one i at most, so a record adds 1 at most.
        for (int i = 1; i <= 5; ++i) {
            if (!sp.ratio[i - 1])
                continue;
            for (size_t r = 0; r < R; ++r) {
                int fc = 0, cc = 0;
                for (int p = 0; p < 6; ++p) {
                    const int n = table[6 * r + static_cast<size_t>(p)];
                    fc += (n <= 45 && fix[static_cast<size_t>(n)]) ? 1 : 0;
                    cc += (n <= 45 && cool[static_cast<size_t>(n)]) ? 1 : 0;
                }
                if (fc == 6 - i && cc == i) {
                    ++sum[r];
                    meets[r] = 1;
                }
            }
        }
    }
    if (sp.finalDigit[0] || sp.finalDigit[1] || sp.finalDigit[2] || sp.finalDigit[3]) {
        ++required;
        std::vector<std::uint8_t>& meets = res.meets.emplace_back(R, 0);
        for (size_t r = 0; r < R; ++r) {
            int cnt[10] = {};
            for (int p = 0; p < 6; ++p)
                ++cnt[table[6 * r + static_cast<size_t>(p)] % 10];
            // f counts the final digits held by exactly two numbers; a digit held three times does
            // not count. finalDigit[3] wants f 0, [0] f 1, [1] f 2, [2] f 3. Example: 1 2 11 12 23
            // 35 has digits 1 and 2 twice, so f = 2.
            int f = 0;
            for (int d = 0; d < 10; ++d)
                f += cnt[d] == 2;
            if ((sp.finalDigit[3] && f == 0) || (sp.finalDigit[0] && f == 1) || (sp.finalDigit[1] && f == 2) ||
                (sp.finalDigit[2] && f == 3)) {
                ++sum[r];
                meets[r] = 1;
            }
        }
    }
    if (sp.consecutive[0] || sp.consecutive[1] || sp.consecutive[2]) {
        ++required;
        std::vector<std::uint8_t>& meets = res.meets.emplace_back(R, 0);
        for (size_t r = 0; r < R; ++r) {
            // gap is the difference of neighbouring bytes, and run[w] counts windows of w adjacent
            // gaps all equal to 1. consecutive[0] wants no such pair, [1] exactly one, [2] two
            // pairs that do not touch. Example: 1 2 5 6 9 20 has gaps 1 3 1 3 11, so run[1] = 2
            // and run[2] = 0, meeting [2].
            int gap[5];
            for (int p = 0; p < 5; ++p)
                gap[p] = table[6 * r + static_cast<size_t>(p) + 1] - table[6 * r + static_cast<size_t>(p)];
            int run[6] = {};
            for (int w = 1; w <= 5; ++w)
                for (int s0 = 0; s0 + w <= 5; ++s0) {
                    bool all = true;
                    for (int j = s0; j < s0 + w; ++j)
                        all = all && gap[j] == 1;
                    run[w] += all;
                }
            const int total = run[1] + run[2] + run[3] + run[4] + run[5];
            if ((sp.consecutive[0] && total == 0) || (sp.consecutive[1] && run[1] == 1 && run[2] == 0) ||
                (sp.consecutive[2] && run[1] == 2 && run[2] == 0)) {
                ++sum[r];
                meets[r] = 1;
            }
        }
    }
    ExtraConditionsLiterally(table, sp.extra, sum, required, res.meets);
    // A negative requiredCount is replaced by the count of conditions that take part.
    if (requiredCount < 0)
        requiredCount = required;
    res.requiredCount = requiredCount;
    // Always leaves room for requiredCount, the largest possible miss count, since sum is never
    // negative.
    res.histogram.assign(static_cast<size_t>(std::max(G + 4, requiredCount + 1)), 0);
    res.missCounts.assign(R, -1);
    for (size_t r = 0; r < R; ++r) {
        const int d = requiredCount - sum[r];
        // A record meeting more conditions than required gives a negative miss count. One message
        // with the three numbers is added and the loop stops, leaving this and later records at
        // -1, out of the histogram and out of found.
        if (d < 0) {
            res.messages.push_back(u"[1] " + Widen(std::to_string(d)) + u" | " + Widen(std::to_string(requiredCount)) +
                                   u" | " + Widen(std::to_string(sum[r])) + u" ");
            break;
        }
        res.missCounts[r] = d;
        ++res.histogram[static_cast<size_t>(d)];
        // Records with no miss are copied, all six bytes, into found in table order.
        if (d == 0)
            res.found.insert(res.found.end(), table.begin() + static_cast<std::ptrdiff_t>(6 * r),
                             table.begin() + static_cast<std::ptrdiff_t>(6 * r + 6));
    }
    return res;
}

} // namespace oracle
