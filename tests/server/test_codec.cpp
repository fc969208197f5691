// Request keys, answer decoding and the two splitters.

#include "Parser.h"
#include "checksum.h"
#include "codec.h"
#include "endpoint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace server;

namespace {
const QString kKey = QStringLiteral("QB7x2K9mP4wZ");

// A text of code units given as bytes.
QString Units(std::initializer_list<unsigned> units)
{
    QString s;
    for (unsigned u : units)
        s += QChar(static_cast<char16_t>(u));
    return s;
}
} // namespace

TEST(RequestKey, ScramblesEachUnitWithTheKeyRepeatedEveryTwelve)
{
    EXPECT_EQ(MakeRequestKey(QString(), kKey), QString());
    // 'a' ^ 'Q' = 0x30; position 12 uses the key's first character again.
    EXPECT_EQ(MakeRequestKey(QStringLiteral("a"), kKey), QStringLiteral("30"));
    const QString thirteen = QStringLiteral("aaaaaaaaaaaaa");
    const QString key = MakeRequestKey(thirteen, kKey);
    ASSERT_EQ(key.size(), 26);
    EXPECT_EQ(key.mid(24, 2), key.mid(0, 2));
    EXPECT_NE(key.mid(22, 2), key.mid(0, 2));
}

TEST(RequestKey, DropsTheHighByteAndWritesUpperCase)
{
    // U+AC00 reaches the service as its low byte 0x00, XOR 'Q' = 0x51.
    EXPECT_EQ(MakeRequestKey(QStringLiteral("가"), kKey), QStringLiteral("51"));
    EXPECT_EQ(ToHexText(Units({0x00, 0xAB, 0xFF, 0x0F})), QStringLiteral("00ABFF0F"));
    EXPECT_EQ(XorWithKey(QStringLiteral("abc"), QString()), QString());
}

TEST(RequestKey, ChecksumTextAlwaysHasEightDigits)
{
    EXPECT_EQ(ChecksumText(0), QStringLiteral("00000000"));
    EXPECT_EQ(ChecksumText(0xABCDEFu), QStringLiteral("00abcdef"));
    EXPECT_EQ(ChecksumText(0xFFFFFFFFu), QStringLiteral("ffffffff"));
    // The standard CRC-32 check value.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
}

TEST(AnswerDecoding, FromHexTextTable)
{
    struct Row {
        const char* in;
        std::optional<QString> out;
    };
    const Row rows[] = {
        {"", QString()},
        {"4A4b", QStringLiteral("JK")},
        {"4a4B", QStringLiteral("JK")},
        {"414", QStringLiteral("A")}, // odd last character ignored
        {"00FF", Units({0x00, 0xFF})},
        {"4G", std::nullopt},
        {"414G", std::nullopt}, // one bad pair spoils the whole line
        {" 1", std::nullopt},
        {"+1", std::nullopt},
        {"ERROR:", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(FromHexText(QString::fromLatin1(r.in)), r.out);
    }
}

TEST(AnswerDecoding, ReadAnswerLineUndoesMakeRequestKeyForByteTexts)
{
    QString all;
    for (unsigned u = 0; u < 256; ++u)
        all += QChar(static_cast<char16_t>(u));
    EXPECT_EQ(ReadAnswerLine(MakeRequestKey(all, kKey), kKey), all);
    EXPECT_EQ(ReadAnswerLine(MakeRequestKey(all, kKey).toLower(), kKey), all);
    EXPECT_EQ(ReadAnswerLine(QString(), kKey), QString());
    EXPECT_EQ(ReadAnswerLine(QStringLiteral("zz"), kKey), std::nullopt);
}

TEST(AnswerDecoding, DecodeUtf8TextTable)
{
    struct Row {
        const char* name;
        QString in;
        QString out;
    };
    const Row rows[] = {
        {"empty", QString(), QString()},
        {"ascii", QStringLiteral("a|b"), QStringLiteral("a|b")},
        {"two-byte", Units({0xC3, 0xA9}), QStringLiteral("é")},
        {"three-byte", Units({0xED, 0x95, 0x9C, 0x41}), QStringLiteral("한A")},
        {"lead at the end", Units({0x41, 0xC3}), QStringLiteral("A")},
        {"broken two-byte in the middle", Units({0x41, 0xC3, 0x41, 0x42}), QStringLiteral("A")},
        {"broken second of three", Units({0x41, 0xED, 0x41, 0x9C, 0x42}), QStringLiteral("A")},
        {"three-byte cut after two", Units({0x41, 0xED, 0x95}), QStringLiteral("A")},
        {"broken third of three", Units({0xED, 0x95, 0x41, 0x42}), QString()},
        // Leads get no test: a continuation byte as lead reads as a two-byte sequence.
        {"continuation as lead", Units({0x80, 0x80}), Units({0x00})},
        // A four-byte lead is read as a three-byte sequence, keeping the low 16 bits.
        {"four-byte lead", Units({0xF0, 0x9F, 0x98, 0x80}), Units({0x07D8})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(DecodeUtf8Text(r.in), r.out);
    }
}

TEST(Splitters, TParserTable)
{
    struct Row {
        const char* name;
        QString div;
        bool cs;
        QString in;
        QStringList out;
    };
    const QString bar = QStringLiteral("|");
    const Row rows[] = {
        {"plain", bar, false, QStringLiteral("a|b|c"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"two in a row", bar, false, QStringLiteral("a||b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"leading", bar, false, QStringLiteral("|a"), {QString(), QStringLiteral("a")}},
        {"trailing", bar, false, QStringLiteral("a|"), {QStringLiteral("a")}},
        {"only separators", bar, false, QStringLiteral("||"), {QString(), QString()}},
        {"empty text", bar, false, QString(), {}},
        {"empty separator", QString(), false, QStringLiteral("a|b"), {QStringLiteral("a|b")}},
        {"text separator",
         QStringLiteral("<>"),
         true,
         QStringLiteral("1<>2<3"),
         {QStringLiteral("1"), QStringLiteral("2<3")}},
        {"caps found in small letters",
         QStringLiteral("AND"),
         false,
         QStringLiteral("xandyAnDz"),
         {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}},
        {"case-sensitive", QStringLiteral("AND"), true, QStringLiteral("xandy"), {QStringLiteral("xandy")}},
        {"only ASCII letters fold", QStringLiteral("É"), false, QStringLiteral("xéy"), {QStringLiteral("xéy")}},
        {"line feed",
         QStringLiteral("\n"),
         false,
         QStringLiteral("a:1\nb:2\n"),
         {QStringLiteral("a:1"), QStringLiteral("b:2")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TParser p;
        p.setDividingString(r.div);
        p.setCaseSensitive(r.cs);
        p.setStringToParse(QStringLiteral("stale|pieces"));
        p.setStringToParse(r.in);
        EXPECT_EQ(p.Strings(), r.out);
    }
    TParser defaults;
    EXPECT_FALSE(defaults.CaseSensitive());
    EXPECT_TRUE(defaults.DividingString().isEmpty());
}

TEST(Splitters, SplitAtCharsTable)
{
    struct Row {
        const char* name;
        QString seps;
        QString in;
        QStringList out;
    };
    const Row rows[] = {
        {"name and value",
         QStringLiteral(":"),
         QStringLiteral("fix:1,2"),
         {QStringLiteral("fix"), QStringLiteral("1,2")}},
        {"second colon",
         QStringLiteral(":"),
         QStringLiteral("a:b:c"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"nothing after colon", QStringLiteral(":"), QStringLiteral("name:"), {QStringLiteral("name")}},
        {"nothing before colon", QStringLiteral(":"), QStringLiteral(":5"), {QStringLiteral("5")}},
        {"no empty pieces", QStringLiteral(","), QStringLiteral("1,,2,"), {QStringLiteral("1"), QStringLiteral("2")}},
        {"quotes not split",
         QStringLiteral(":"),
         QStringLiteral("'a:b':c"),
         {QStringLiteral("'a:b'"), QStringLiteral("c")}},
        {"other quote inside",
         QStringLiteral(":"),
         QStringLiteral("\"a':b\":c"),
         {QStringLiteral("\"a':b\""), QStringLiteral("c")}},
        {"CR and LF always split",
         QStringLiteral(","),
         QStringLiteral("1\r\n2"),
         {QStringLiteral("1"), QStringLiteral("2")}},
        {"empty", QStringLiteral(","), QString(), {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QStringList list{QStringLiteral("kept")};
        const int n = SplitAtChars(r.seps, u"", r.in, list);
        EXPECT_EQ(n, r.out.size());
        EXPECT_EQ(list, QStringList{QStringLiteral("kept")} + r.out);
    }
}

TEST(Splitters, LenientIntegers)
{
    EXPECT_EQ(ToIntDef(QStringLiteral("42"), 2), 42);
    EXPECT_EQ(ToIntDef(QStringLiteral("-1"), 2), -1);
    EXPECT_EQ(ToIntDef(QStringLiteral("4x"), 2), 2);
    EXPECT_EQ(ToIntDef(QString(), 0), 0);
    EXPECT_EQ(ToIntDef(QStringLiteral("99999999999"), 7), 7);
    // Decimal only: a sign other than "-", hexadecimal forms and trailing blanks give the default.
    for (const char* text : {"+5", "$1F", "0x20", "5 ", "1e3"})
        EXPECT_EQ(ToIntDef(QString::fromLatin1(text), 2), 2) << text;
    EXPECT_EQ(ToIntDef(QStringLiteral("  5"), 2), 5);
}

TEST(Decoding, KoreanCodePage)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        std::optional<QString> text;
    };
    const Row rows[] = {
        {"empty", QByteArray(), QString()},
        {"ASCII", "ERROR: 12", QStringLiteral("ERROR: 12")},
        {"Hangul of EUC-KR", QByteArray::fromHex("BEC6C0CCB5F0"), QStringLiteral("아이디")},
        {"extended Hangul of code page 949", QByteArray::fromHex("8C6381414F4B"), QStringLiteral("똠갂OK")},
        {"a byte outside the code page", QByteArray::fromHex("41FF42"), std::nullopt},
        {"cut short inside a character", QByteArray::fromHex("4142B0"), std::nullopt},
        {"a lead byte followed by a line end", QByteArray::fromHex("B00A"), std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DecodeKoreanCodePage(r.bytes), r.text) << r.name;
}

TEST(RequestKey, ProgramChecksumIsTheCrcOfTheFileBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("program"));
    QByteArray bytes(200000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 + 7);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    EXPECT_EQ(ProgramChecksum(path), Crc32(bytes.constData(), bytes.size()));
    EXPECT_EQ(ProgramChecksum(dir.filePath(QStringLiteral("missing"))), 0u);
}

TEST(Endpoint, BuiltInAddressEndsInASlashAndOtherAddressesGetOne)
{
    const Endpoint built = BuiltInEndpoint();
    EXPECT_TRUE(built.baseUrl.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(built.baseUrl.startsWith(QStringLiteral("http")));
    EXPECT_EQ(built.sharedKey.size(), 12);
    EXPECT_TRUE(built.caFile.isEmpty());
    const TransferLimits d = DefaultTransferLimits();
    EXPECT_EQ(built.limits.totalTimeoutMs, d.totalTimeoutMs);

    const Endpoint other = WithBaseUrl(built, QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(other.baseUrl, QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_EQ(other.sharedKey, built.sharedKey);
    EXPECT_EQ(WithBaseUrl(built, QStringLiteral("https://svc/")).baseUrl, QStringLiteral("https://svc/"));
}
