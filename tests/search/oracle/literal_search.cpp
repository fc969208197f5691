#include "literal_search.h"

#include "expression.h"
#include "textsplit.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace oracle {
namespace {

using search::SplitAtChars;
using search::TryParseInt;

std::vector<std::u16string> Split(const std::u16string& text, char16_t sep)
{
    std::vector<std::u16string> out;
    const char16_t seps[2] = {sep, 0};
    SplitAtChars(std::u16string_view(seps, 1), u"", text, out);
    return out;
}

int ToInt(const std::u16string& s)
{
    int v = 0;
    if (!TryParseInt(s, v))
        throw std::runtime_error("not an integer");
    return v;
}

struct Member {
    std::vector<std::uint8_t> set = std::vector<std::uint8_t>(46, 0);
    std::vector<std::uint8_t> pos = std::vector<std::uint8_t>(7, 0);
    std::vector<std::uint8_t> accept = std::vector<std::uint8_t>(1000, 0);
    std::u16string formula; // empty: number list
};

struct Grp {
    int n = 0;
    std::vector<std::uint8_t> accept;
};

int Trunc(double v, bool& ok)
{
    int out = 0;
    ok = search::ExpressionEvaluator::TruncateToInt(v, out);
    return out;
}

} // namespace

std::vector<std::uint8_t> FullTable()
{
    std::vector<std::uint8_t> t;
    t.reserve(search::kFullTableBytes);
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

LiteralResult LiteralSearch(const std::vector<std::uint8_t>& table, const std::vector<std::u16string>& script,
                            const search::SpecialConditions& sp, int requiredCount)
{
    LiteralResult res;
    const size_t L = script.size();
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
        auto f = Split(script[i], u'|');
        Grp g;
        g.n = ToInt(f.at(1));
        const int lo = ToInt(f.at(2));
        const int h = std::min(ToInt(f.at(3)), g.n);
        (void)ToInt(f.at(4));
        g.accept.assign(L + 1, 0);
        for (int c = std::abs(lo); c <= std::abs(h); ++c)
            if (c < static_cast<int>(g.accept.size()))
                g.accept[static_cast<size_t>(c)] = 1;
        if (lo < 0 && h < 0)
            for (auto& a : g.accept)
                a = 1 - a;
        for (int k = 0; k < g.n; ++k) {
            auto mf = Split(script.at(i + 1 + static_cast<size_t>(k)), u'|');
            Member m;
            const int mlo = ToInt(mf.at(2)), mhi = ToInt(mf.at(3));
            for (int v = mlo; v <= mhi; ++v)
                if (v >= 0 && v <= 999)
                    m.accept[static_cast<size_t>(v)] = 1;
            std::u16string src = search::RemoveBlanks(mf.at(0));
            if (src.find(u'[') != std::u16string::npos) {
                m.formula = search::RewriteFormula(src);
            } else {
                for (const auto& item : Split(src, u',')) {
                    int v = 0;
                    if (!TryParseInt(item, v))
                        v = 0;
                    if (v >= 0 && v <= 45)
                        m.set[static_cast<size_t>(v)] = 1;
                }
            }
            auto pitems = Split(mf.at(1), u',');
            int single = -1;
            if (pitems.empty() || (pitems.size() == 1 && TryParseInt(pitems[0], single) && single == 0)) {
                for (int p = 0; p < 6; ++p)
                    m.pos[static_cast<size_t>(p)] = 1;
            } else {
                for (const auto& item : pitems) {
                    int p = 0;
                    if (TryParseInt(item, p) && p >= 1 && p <= 6)
                        m.pos[static_cast<size_t>(p - 1)] = 1;
                }
            }
            members.push_back(std::move(m));
        }
        groups.push_back(std::move(g));
        i += 1 + static_cast<size_t>(groups.back().n);
    }

    const size_t R = table.size() / 6;
    std::vector<std::int32_t> sum(R + 1, 0), counter(R + 1, 0);
    size_t mi = 0;
    for (const Grp& g : groups) {
        for (int k = 0; k < g.n; ++k, ++mi) {
            const Member& m = members[mi];
            if (m.formula.empty()) {
                for (size_t r = 0; r < R; ++r) {
                    int v = 0;
                    for (int p = 0; p < 6; ++p) {
                        const int n = m.pos[static_cast<size_t>(p)] ? table[6 * r + static_cast<size_t>(p)] : 0;
                        v += (n <= 45 && m.set[static_cast<size_t>(n)]) ? 1 : 0;
                    }
                    counter[r] += m.accept[static_cast<size_t>(v)];
                }
            } else if (m.formula.find(u'[') != std::u16string::npos) {
                search::SearchState tmp;
                tmp.ALL_JOHAP.assign(table.begin(), table.end());
                tmp.ALL_JOHAP_CNT = static_cast<int>(R);
                tmp.PlainMessage = [&](const std::u16string& t) { res.messages.push_back(t); };
                search::EvaluateBracketFormula(tmp, m.formula);
                for (size_t r = 0; r < R; ++r) {
                    const int v = tmp.TEMP_JOHAP[r];
                    counter[r] += (v >= 0 && v <= 999) ? m.accept[static_cast<size_t>(v)] : 0;
                }
            } else {
                search::ExpressionEvaluator ev;
                double vars[7] = {};
                const char16_t* names[7] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G"};
                for (int v = 0; v < 7; ++v)
                    ev.DefineVariable(names[v], &vars[v]);
                for (size_t r = 0; r < R; ++r) {
                    for (int p = 0; p < 6; ++p)
                        vars[p] = m.pos[static_cast<size_t>(p)] ? table[6 * r + static_cast<size_t>(p)] : 0;
                    bool ok = false;
                    int v = 0;
                    try {
                        v = Trunc(ev.Evaluate(ev.AddExpression(m.formula)), ok);
                    } catch (const search::ExpressionError&) {
                        ok = false;
                    }
                    if (!ok) {
                        std::u16string t = u"[수식오류] " + m.formula + u" - " + search::FromUtf8(std::to_string(r));
                        res.messages.push_back(t);
                        break;
                    }
                    counter[r] += (v >= 0 && v <= 999) ? m.accept[static_cast<size_t>(v)] : 0;
                }
            }
        }
        for (size_t r = 0; r < R; ++r) {
            sum[r] += (counter[r] >= 0 && static_cast<size_t>(counter[r]) < g.accept.size())
                          ? g.accept[static_cast<size_t>(counter[r])]
                          : 0;
            counter[r] = 0;
        }
    }

    // special conditions, literally
    bool fix[46], cool[46];
    search::NumberFlags(sp.fix_no, fix);
    search::NumberFlags(sp.cool_no, cool);
    int required = G;
    if (sp.expertSetting) {
        ++required;
        for (int i = 1; i <= 5; ++i) {
            if (!sp.ratio[i - 1])
                continue;
            for (size_t r = 0; r < R; ++r) {
                int fc = 0, cc = 0;
                for (int p = 0; p < 6; ++p) {
                    const int n = table[6 * r + static_cast<size_t>(p)];
                    fc += (n <= 45 && fix[n]) ? 1 : 0;
                    cc += (n <= 45 && cool[n]) ? 1 : 0;
                }
                if (fc == 6 - i && cc == i)
                    ++sum[r];
            }
        }
    }
    if (sp.finalDigit[0] || sp.finalDigit[1] || sp.finalDigit[2] || sp.finalDigit[3]) {
        ++required;
        for (size_t r = 0; r < R; ++r) {
            int cnt[10] = {};
            for (int p = 0; p < 6; ++p)
                ++cnt[table[6 * r + static_cast<size_t>(p)] % 10];
            int f = 0;
            for (int d = 0; d < 10; ++d)
                f += cnt[d] == 2;
            if ((sp.finalDigit[3] && f == 0) || (sp.finalDigit[0] && f == 1) || (sp.finalDigit[1] && f == 2) ||
                (sp.finalDigit[2] && f == 3))
                ++sum[r];
        }
    }
    if (sp.consecutive[0] || sp.consecutive[1] || sp.consecutive[2]) {
        ++required;
        for (size_t r = 0; r < R; ++r) {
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
                (sp.consecutive[2] && run[1] == 2 && run[2] == 0))
                ++sum[r];
        }
    }
    if (requiredCount < 0)
        requiredCount = required;
    res.requiredCount = requiredCount;
    res.histogram.assign(static_cast<size_t>(std::max(G + 4, requiredCount + 1)), 0);
    res.missCounts.assign(R, -1);
    for (size_t r = 0; r < R; ++r) {
        const int d = requiredCount - sum[r];
        if (d < 0) {
            res.messages.push_back(u"[1] " + search::FromUtf8(std::to_string(d)) + u" | " +
                                   search::FromUtf8(std::to_string(requiredCount)) + u" | " +
                                   search::FromUtf8(std::to_string(sum[r])) + u" ");
            break;
        }
        res.missCounts[r] = d;
        ++res.histogram[static_cast<size_t>(d)];
        if (d == 0)
            res.found.insert(res.found.end(), table.begin() + static_cast<std::ptrdiff_t>(6 * r),
                             table.begin() + static_cast<std::ptrdiff_t>(6 * r + 6));
    }
    return res;
}

} // namespace oracle
