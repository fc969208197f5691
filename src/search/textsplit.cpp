#include "textsplit.h"

#include <cstdint>
#include <limits>

namespace search {
namespace {
bool Contains(std::u16string_view set, char16_t c)
{
    return set.find(c) != std::u16string_view::npos;
}
} // namespace

int SplitAtChars(std::u16string_view separators, std::u16string_view skip, std::u16string_view text,
                 std::vector<std::u16string>& out)
{
    if (text.empty())
        return 0;
    std::u16string seps(separators);
    seps += std::u16string_view(u"\0\r\n'\"", 5);
    std::u16string skips(skip);
    skips += u"\r\n";

    const size_t n = text.size();
    size_t i = 0;
    int count = 0;
    for (;;) {
        while (i < n && Contains(skips, text[i]))
            ++i;
        const size_t start = i;
        char16_t quote = 0;
        while (i < n) {
            const char16_t c = text[i];
            if (c == u'\'' || c == u'"') {
                if (quote == 0)
                    quote = c;
                else if (quote == c)
                    quote = 0;
                ++i;
                continue;
            }
            if (quote == 0 && Contains(seps, c))
                break;
            ++i;
        }
        if (i > start) {
            out.emplace_back(text.substr(start, i - start));
            ++count;
        }
        if (i >= n)
            return count;
        ++i;
    }
}

std::u16string RemoveBlanks(std::u16string_view text)
{
    std::u16string r;
    r.reserve(text.size());
    for (char16_t c : text)
        if (c != u' ')
            r += c;
    return r;
}

bool TryParseInt(std::u16string_view text, int& value)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    const bool negative = i < n && text[i] == u'-';
    if (negative)
        ++i;
    if (i >= n)
        return false;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < n) {
            c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < n) {
            c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((b & 0xF8) == 0xF0 && i + 3 < n) {
            c = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
                (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            len = 4;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

} // namespace search
