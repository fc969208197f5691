/*
 * Converts between the service's text forms. Request keys are the plain text XORed unit by unit
 * with the shared key and written as hexadecimal; answer lines go back through hexadecimal, the
 * same XOR and a lenient UTF-8 decode that holds one byte per code unit. For code page 949, a Qt
 * decoder that passes two probes is chosen once; otherwise the platform's own converter is used.
 * The splitting and integer reading hand QString contents to the search helpers as UTF-16 views.
 */
#include "codec.h"

#include "textsplit.h"

#include <QStringDecoder>
#include <QSysInfo>

#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace server {
namespace {
std::u16string_view View(QStringView s)
{
    // The view points into the buffer of s and is valid only while that string lives unchanged.
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())};
}

// The name of a Qt decoder that is code page 949 as Windows has it: the extended Hangul decode
// (0x81 0x41 is U+AC02) and a byte outside the code page (0xFF) is reported. Some builds offer an
// IBM variant under "CP949" or a lenient "windows-949" that maps such bytes to private-use
// characters; neither passes.
std::optional<QByteArray> QtKoreanDecoderName()
{
    for (const char* name : {"windows-949", "CP949"}) {
        QStringDecoder extended(name, QStringDecoder::Flag::Stateless);
        if (!extended.isValid())
            continue;
        // First probe: the two-byte sequence must decode without error to exactly U+AC02, which
        // rejects decoders without the extended Hangul.
        const QString unified = extended(QByteArray("\x81\x41", 2));
        if (extended.hasError() || unified != QString(QChar(0xAC02)))
            continue;
        // The second probe uses a fresh decoder so nothing from the first probe carries over; the
        // byte 0xFF must be reported as an error.
        QStringDecoder outside(name, QStringDecoder::Flag::Stateless);
        const QString decoded = outside(QByteArray("\xFF", 1)); // decoding happens on conversion
        Q_UNUSED(decoded);
        if (outside.hasError())
            return QByteArray(name);
    }
    return std::nullopt;
}

#ifdef _WIN32
// The system's own conversion of code page 949; a byte sequence outside it fails.
std::optional<QString> SystemKoreanCodePage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    const int size = static_cast<int>(bytes.size());
    // The first call passes no buffer and returns the number of UTF-16 units needed; with
    // MB_ERR_INVALID_CHARS it returns 0 on an invalid sequence.
    const int units = ::MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, bytes.constData(), size, nullptr, 0);
    if (units <= 0)
        return std::nullopt;
    QString out(units, Qt::Uninitialized);
    ::MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, bytes.constData(), size, reinterpret_cast<wchar_t*>(out.data()),
                          units);
    return out;
}
#else
std::optional<QString> SystemKoreanCodePage(const QByteArray& bytes)
{
    const char* unicode = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
    const iconv_t cd = ::iconv_open(unicode, "CP949");
    if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)))
        return std::nullopt;
    // Every character takes one or two bytes and gives one UTF-16 unit.
    QString out(bytes.size(), Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* to = reinterpret_cast<char*>(out.data());
    // iconv counts bytes, so the room is twice the unit count.
    size_t toLeft = static_cast<size_t>(out.size()) * 2;
    const size_t result = ::iconv(cd, &in, &inLeft, &to, &toLeft);
    ::iconv_close(cd);
    // A conversion error, or input left unconsumed (for example, a text that ends inside a
    // two-byte character), gives nullopt.
    if (result == static_cast<size_t>(-1) || inLeft != 0)
        return std::nullopt;
    // toLeft is the unused room in bytes. For example, 4 input bytes holding two Hangul characters
    // leave 4 of 8 bytes unused, so 2 units are cut off.
    out.resize(out.size() - static_cast<qsizetype>(toLeft / 2));
    return out;
}
#endif

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}
} // namespace

QString XorWithKey(const QString& text, const QString& key)
{
    // An empty key leaves no i % k to take, so the result is empty instead.
    if (key.isEmpty())
        return {};
    QString out(text.size(), Qt::Uninitialized);
    const qsizetype k = key.size();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(static_cast<char16_t>((text[i].unicode() ^ key[i % k].unicode()) & 0xFF));
    return out;
}

QString ToHexText(const QString& text)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    QString out(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t v = text[i].unicode();
        // The high nibble comes first: 0x61 becomes "61" and 0x0A becomes "0A".
        out[2 * i] = QChar(kDigits[(v >> 4) & 0xF]);
        out[2 * i + 1] = QChar(kDigits[v & 0xF]);
    }
    return out;
}

QString MakeRequestKey(const QString& plain, const QString& key)
{
    return ToHexText(XorWithKey(plain, key));
}

std::optional<QString> FromHexText(const QString& text)
{
    // Integer division drops an odd last character, so "6a7" gives the single unit 0x6A.
    const qsizetype n = text.size() / 2;
    QString out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) {
        const int hi = HexDigit(text[2 * i].unicode());
        const int lo = HexDigit(text[2 * i + 1].unicode());
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out[i] = QChar(static_cast<char16_t>(hi * 16 + lo));
    }
    return out;
}

std::optional<QString> ReadAnswerLine(const QString& line, const QString& key)
{
    std::optional<QString> bytes = FromHexText(line);
    if (!bytes)
        return std::nullopt;
    return XorWithKey(*bytes, key);
}

QString DecodeUtf8Text(const QString& s)
{
    const qsizetype n = s.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        unsigned c = s[i].unicode();
        ++i;
        if (c < 0x80) {
            out += QChar(static_cast<char16_t>(c));
            continue;
        }
        // A lead byte at the very end of the text ends the decoding.
        if (i >= n)
            break;
        // Drops the lead byte's top two bits; for a three-byte lead (0xE0 to 0xEF), bit 5 is still
        // set afterwards.
        c &= 0x3F;
        // In the three-byte case, the first continuation byte is taken here and the shared last
        // one follows. For example, E4 B8 AD gives 0x04, then 0x138, then 0x4E2D.
        if (c & 0x20) {
            c &= 0x1F;
            const unsigned d = s[i].unicode();
            if ((d & 0xC0) != 0x80)
                break;
            c = (c << 6) | (d & 0x3F);
            ++i;
            if (i >= n)
                break;
        }
        // This is the shared last continuation byte. In the two-byte example C3 A9, the result is
        // (0x03 << 6) | 0x29 = 0xE9.
        const unsigned d = s[i].unicode();
        if ((d & 0xC0) != 0x80)
            break;
        out += QChar(static_cast<char16_t>(((c << 6) | (d & 0x3F)) & 0xFFFF));
        ++i;
    }
    return out;
}

int SplitAtChars(QStringView seps, QStringView skip, const QString& text, QStringList& list)
{
    std::vector<std::u16string> pieces;
    const int count = search::SplitAtChars(View(seps), View(skip), View(text), pieces);
    for (const std::u16string& p : pieces)
        list.append(QString::fromUtf16(p.data(), static_cast<qsizetype>(p.size())));
    return count;
}

std::optional<QString> DecodeKoreanCodePage(const QByteArray& bytes)
{
    // As a function-local static, the probe runs only at the first call, and the language makes
    // that initialisation happen once even with concurrent callers.
    static const std::optional<QByteArray> qtName = QtKoreanDecoderName();
    if (!qtName)
        return SystemKoreanCodePage(bytes);
    // A new stateless decoder per call keeps one call's error state from affecting the next.
    QStringDecoder decoder(qtName->constData(), QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString RemoveBlanks(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

int ToIntDef(const QString& text, int fallback)
{
    int value = 0;
    return search::TryParseInt(View(text), value) ? value : fallback;
}

} // namespace server
