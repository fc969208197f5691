/*
 * Splits a text into pieces at each occurrence of DivStr. When CS is false, the search runs on
 * upper-cased copies of the text and the separator, but the pieces are cut from the original text,
 * so they keep their case.
 */
#include "Parser.h"

namespace {
// Upper-cases ASCII letters a-z only, as the separator search without case sensitivity expects.
QString AsciiUpper(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(static_cast<char16_t>(c.unicode() - (u'a' - u'A')));
    return out;
}
} // namespace

void TParser::setStringToParse(const QString& value)
{
    FStrings.clear();
    const QString sep = CS ? DivStr : AsciiUpper(DivStr);
    // AsciiUpper keeps the length, so positions found in haystack are also valid in value. For
    // example, "aXb" split at "x" with CS false gives "a" and "b".
    const QString haystack = CS ? value : AsciiUpper(value);
    qsizetype start = 0;
    if (!sep.isEmpty()) {
        for (;;) {
            const qsizetype p = haystack.indexOf(sep, start, Qt::CaseSensitive);
            if (p < 0)
                break;
            FStrings.append(value.mid(start, p - start));
            start = p + sep.size();
        }
    }
    if (start < value.size())
        FStrings.append(value.mid(start));
}
