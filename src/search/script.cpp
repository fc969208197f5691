#include "script.h"

#include "textsplit.h"

#include <algorithm>
#include <cstdlib>

namespace search {
namespace {

// How much of a refused formula its message shows.
constexpr std::size_t kShownFormulaStart = 40;

std::vector<std::u16string> Fields(std::u16string_view line)
{
    std::vector<std::u16string> out;
    SplitAtChars(u"|", u"", line, out);
    return out;
}

const std::u16string& FieldAt(const std::vector<std::u16string>& f, size_t i, int line, const char* what)
{
    if (i >= f.size())
        throw ScriptError(line, std::string("field ") + std::to_string(i) + " (" + what + ") is missing");
    return f[i];
}

int IntField(const std::vector<std::u16string>& f, size_t i, int line, const char* what)
{
    const std::u16string& text = FieldAt(f, i, line, what);
    int v = 0;
    if (!TryParseInt(text, v))
        throw ScriptError(line, std::string("field ") + std::to_string(i) + " (" + what + ") '" + ToUtf8(text) +
                                    "' is not an integer");
    return v;
}

void ReplaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to)
{
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::u16string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

} // namespace

ScriptError::ScriptError(int line_, const std::string& what)
    : std::runtime_error("condition script line " + std::to_string(line_) + ": " + what), line(line_)
{}

void NumberFlags(std::u16string_view list, bool flags[46])
{
    std::fill(flags, flags + 46, false);
    std::vector<std::u16string> items;
    SplitAtChars(u",", u"", list, items);
    for (const auto& item : items) {
        int v = 0;
        if (!TryParseInt(item, v))
            v = 0;
        if (v >= 0 && v <= 45)
            flags[v] = true;
    }
}

bool IsGroupLine(std::u16string_view line)
{
    return line.find(u"group|") != std::u16string_view::npos;
}

int CountGroupLines(const std::vector<std::u16string>& lines)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return IsGroupLine(l); }));
}

std::u16string RewriteFormula(std::u16string_view text)
{
    std::u16string s(text);
    ReplaceAll(s, u"[1]", u"A");
    ReplaceAll(s, u"[2]", u"B");
    ReplaceAll(s, u"[3]", u"C");
    ReplaceAll(s, u"[4]", u"D");
    ReplaceAll(s, u"[5]", u"E");
    ReplaceAll(s, u"[6]", u"F");
    ReplaceAll(s, u"[전수]", u"G");
    ReplaceAll(s, u"/", u" div ");
    if (s.find(u'[') == std::u16string::npos)
        ReplaceAll(s, u"%", u" mod ");
    return s;
}

ScriptTables ReadScript(const std::vector<std::u16string>& lines)
{
    ScriptTables t;
    t.lineCount = static_cast<int>(lines.size());
    t.groupLineCount = CountGroupLines(lines);

    const size_t L = lines.size();
    size_t i = 0;
    while (i < L) {
        const int lineNo = static_cast<int>(i) + 1;
        if (!IsGroupLine(lines[i])) {
            ++i;
            continue;
        }
        const auto f = Fields(lines[i]);
        Group g;
        const int n = IntField(f, 1, lineNo, "member count");
        const int lo = IntField(f, 2, lineNo, "lower bound");
        const int hiRaw = IntField(f, 3, lineNo, "upper bound");
        g.sequence = IntField(f, 4, lineNo, "sequence number");
        if (n < 0)
            throw ScriptError(lineNo, "field 1 (member count) is negative");
        if (static_cast<size_t>(n) > L - i - 1)
            throw ScriptError(lineNo, "the group expects " + std::to_string(n) + " member lines but the script has " +
                                          std::to_string(L - i - 1) + " more lines");
        g.n = n;
        const int h = std::min(hiRaw, n);
        const long long from = std::llabs(static_cast<long long>(lo));
        const long long to = std::llabs(static_cast<long long>(h));
        g.accept.assign(static_cast<size_t>(n) + 1, 0);
        for (long long c = from; c <= to && c <= n; ++c)
            g.accept[static_cast<size_t>(c)] = 1;
        if (lo < 0 && h < 0)
            for (auto& a : g.accept)
                a = static_cast<std::uint8_t>(1 - a);
        g.firstMember = static_cast<int>(t.members.size());
        g.line = static_cast<int>(i);

        for (int k = 0; k < n; ++k) {
            const size_t li = i + 1 + static_cast<size_t>(k);
            const int mLine = static_cast<int>(li) + 1;
            if (IsGroupLine(lines[li]))
                throw ScriptError(mLine, "member line " + std::to_string(k + 1) + " of the group at line " +
                                             std::to_string(lineNo) + " is a group line");
            const auto mf = Fields(lines[li]);
            MemberLine m;
            const int mlo = IntField(mf, 2, mLine, "lower bound");
            const int mhi = IntField(mf, 3, mLine, "upper bound");
            m.lo = std::max(mlo, 0);
            m.hi = std::min(mhi, 999);
            if (m.lo > m.hi) {
                m.lo = 1;
                m.hi = 0;
            }
            const std::u16string source = RemoveBlanks(FieldAt(mf, 0, mLine, "value source"));
            if (source.find(u'[') != std::u16string::npos && source.size() > kMaxFormulaLength) {
                t.refusedFormulas.emplace_back(mLine, "field 0 (value source) is a formula of " +
                                                          std::to_string(source.size()) + " characters; at most " +
                                                          std::to_string(kMaxFormulaLength) + " are allowed");
                t.formulas.push_back(source.substr(0, kShownFormulaStart) + u"…");
                m.formulaIndex = static_cast<int>(t.formulas.size());
                m.formulaRefused = true;
            } else if (source.find(u'[') != std::u16string::npos) {
                t.formulas.push_back(RewriteFormula(source));
                m.formulaIndex = static_cast<int>(t.formulas.size());
            } else {
                NumberFlags(source, m.numberSet);
            }
            const std::u16string& pos = FieldAt(mf, 1, mLine, "position list");
            std::vector<std::u16string> pitems;
            SplitAtChars(u",", u"", pos, pitems);
            int single = -1;
            if (pitems.empty() || (pitems.size() == 1 && TryParseInt(pitems[0], single) && single == 0)) {
                m.positionMask = 0x3F;
            } else {
                for (const auto& item : pitems) {
                    int p = 0;
                    if (TryParseInt(item, p) && p >= 1 && p <= 6)
                        m.positionMask |= static_cast<std::uint8_t>(1u << (p - 1));
                }
            }
            t.members.push_back(m);
        }
        t.groups.push_back(std::move(g));
        i += 1 + static_cast<size_t>(n);
    }
    return t;
}

} // namespace search
