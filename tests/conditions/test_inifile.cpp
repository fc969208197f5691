#include "fail_device.h"
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using conditions::IniFile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("t.ini"))
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

const QString kData = QStringLiteral("data");

} // namespace

TEST_F(IniFileTest, MissingFileReadsDefaults)
{
    IniFile ini(m_dir.filePath(QStringLiteral("none.ini")));
    EXPECT_FALSE(ini.loaded());
    EXPECT_FALSE(ini.hasSection(kData));
    EXPECT_EQ(ini.readString(kData, QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.readInteger(kData, QStringLiteral("k"), 7), 7);
    EXPECT_TRUE(ini.readBool(kData, QStringLiteral("k"), true));
}

TEST_F(IniFileTest, ReadsNamesWithoutRegardToCaseAndTrimsValues)
{
    IniFile ini(write("; comment\r\n[Other]\r\nk=other\r\n  [DATA]  \r\n  Edit_Sno =  4  \r\nname=\"  padded \"\r\n"));
    EXPECT_TRUE(ini.loaded());
    EXPECT_EQ(ini.readInteger(kData, QStringLiteral("edit_sno"), 1), 4);
    EXPECT_EQ(ini.readString(QStringLiteral("data"), QStringLiteral("NAME"), {}), QStringLiteral("  padded "));
    EXPECT_EQ(ini.readString(QStringLiteral("other"), QStringLiteral("K"), {}), QStringLiteral("other"));
    EXPECT_FALSE(ini.hasKey(kData, QStringLiteral("k"))); // keys belong to their own section
}

TEST_F(IniFileTest, IntegersAndBooleansAreReadLeniently)
{
    // Decimal only: hexadecimal forms and a plus sign are not integers (the value's own blanks
    // around it are trimmed by the file's reading).
    IniFile ini(write("[data]\na= 12\nb=-3\nc=$1F\nd=0x10\ne=abc\nf=\ng=3.5\nh=99999999999\ni=0\nj=2\n"
                      "k=+1\nl=$0\nm=0x0\n"));
    struct Row {
        const char* key;
        int integer;
        bool boolean;
    };
    const Row rows[] = {{"a", 12, true}, {"b", -3, true}, {"c", -1, true}, {"d", -1, true},      {"e", -1, true},
                        {"f", -1, true}, {"g", -1, true}, {"h", -1, true}, {"i", 0, false},      {"j", 2, true},
                        {"k", -1, true}, {"l", -1, true}, {"m", -1, true}, {"missing", -1, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(ini.readInteger(kData, QString::fromLatin1(r.key), -1), r.integer);
        EXPECT_EQ(ini.readBool(kData, QString::fromLatin1(r.key), true), r.boolean);
    }
}

TEST_F(IniFileTest, DuplicateSectionsAndKeysUseTheFirst)
{
    IniFile ini(write("[data]\nk=1\nk=2\n[data]\nk=3\nz=9\n"));
    EXPECT_EQ(ini.readInteger(kData, QStringLiteral("k"), 0), 1);
    EXPECT_FALSE(ini.hasKey(kData, QStringLiteral("z")));
    ini.writeInteger(kData, QStringLiteral("K"), 5);
    EXPECT_EQ(ini.serialized(), QByteArray("[data]\r\nK=5\r\nk=2\r\n[data]\r\nk=3\r\nz=9\r\n"));
}

TEST_F(IniFileTest, WritesUpdateInPlaceAppendToSectionAndKeepEverythingElse)
{
    const QString path = write("; keep me\n[data]\nb=old\nunknown=x\n\n[other]\nq=1\n");
    IniFile ini(path);
    ini.writeString(kData, QStringLiteral("B"), QStringLiteral("new"));
    ini.writeInteger(kData, QStringLiteral("c"), 3);
    ini.writeBool(kData, QStringLiteral("a"), true);
    ini.writeString(QStringLiteral("third"), QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(ini.serialized(), QByteArray("; keep me\r\n[data]\r\nB=new\r\nunknown=x\r\nc=3\r\na=1\r\n\r\n"
                                           "[other]\r\nq=1\r\n[third]\r\nx=y\r\n"));
    QString error;
    ASSERT_TRUE(ini.save(&error)) << error.toStdString();
    EXPECT_EQ(readAll(path), ini.serialized());
    // Saving what was loaded gives the same bytes again.
    IniFile again(path);
    EXPECT_EQ(again.serialized(), ini.serialized());
}

TEST_F(IniFileTest, WrittenTextsReadBackExactly)
{
    const QString path = m_dir.filePath(QStringLiteral("round.ini"));
    const QStringList values = {QStringLiteral(""),           QStringLiteral(" lead"),         QStringLiteral("trail "),
                                QStringLiteral("\"quoted\""), QStringLiteral("'q'"),           QStringLiteral("\""),
                                QStringLiteral("a=b;c"),      QStringLiteral("한글 비밀번호"), QStringLiteral("[x]")};
    {
        IniFile ini(path);
        for (int i = 0; i < values.size(); ++i)
            ini.writeString(kData, QStringLiteral("k%1").arg(i), values[i]);
        ASSERT_TRUE(ini.save());
    }
    IniFile back(path);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.readString(kData, QStringLiteral("k%1").arg(i), QStringLiteral("?")), values[i]) << i;
    // A line break cannot live in a profile value; it must not break the file either.
    back.writeString(kData, QStringLiteral("k0"), QStringLiteral("a\r\nb\nc"));
    EXPECT_EQ(back.readString(kData, QStringLiteral("k0"), {}), QStringLiteral("a b c"));
    EXPECT_EQ(back.readString(kData, QStringLiteral("k1"), {}), values[1]);
}

TEST_F(IniFileTest, ReadsUtf8WithBomAndUtf16)
{
    const QString text = QStringLiteral("[data]\r\nname=홍길동\r\n");
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    const QByteArray files[] = {"\xEF\xBB\xBF" + text.toUtf8(), text.toUtf8(), le, be};
    int i = 0;
    for (const QByteArray& bytes : files) {
        IniFile ini(write(bytes, QStringLiteral("enc%1.ini").arg(i++)));
        EXPECT_EQ(ini.readString(kData, QStringLiteral("name"), {}), QStringLiteral("홍길동")) << i;
        // Written back as UTF-8 without BOM.
        EXPECT_TRUE(ini.serialized().startsWith("[data]")) << i;
    }
}

TEST_F(IniFileTest, GarbageNeverCrashesAndKeepsWhatItCan)
{
    QByteArray garbage("\x00\x01\xFF\xFE[\xC3(=\x80\n[data\nedit_sno=3\n", 27);
    garbage += QByteArray(2 * 1024 * 1024, 'x') + "=huge\n";
    garbage += "=novalue\n[]\n===\n";
    IniFile ini(write(garbage));
    EXPECT_EQ(ini.readInteger(kData, QStringLiteral("edit_sno"), 1), 3); // "[data" still names it
    EXPECT_EQ(ini.readInteger(kData, QStringLiteral("edit_eno"), 1), 1);
    ini.writeInteger(kData, QStringLiteral("edit_eno"), 4);
    EXPECT_EQ(IniFile(ini.path()).readInteger(kData, QStringLiteral("edit_eno"), 1), 1);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(IniFile(ini.path()).readInteger(kData, QStringLiteral("edit_eno"), 1), 4);
}

TEST_F(IniFileTest, FailedSaveLeavesTargetUntouched)
{
    const QByteArray good("[data]\r\nk=1\r\n");
    const QString path = write(good);
    IniFile ini(path);
    ini.writeInteger(kData, QStringLiteral("k"), 2);
    for (qint64 after : {0, 5}) {
        SCOPED_TRACE(after);
        const testsupport::FailDevice* device = nullptr;
        QString error;
        EXPECT_FALSE(ini.save(&error, [&](QIODevice& file) {
            auto d = std::make_unique<testsupport::FailDevice>(file, after);
            device = d.get();
            return d;
        }));
        ASSERT_TRUE(device);
        EXPECT_EQ(error, QStringLiteral("write failed after %1 bytes").arg(after));
        EXPECT_EQ(readAll(path), good);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.ini")});
    }
    // The same device with room for the whole text lets the save through.
    EXPECT_TRUE(
        ini.save(nullptr, [](QIODevice& file) { return std::make_unique<testsupport::FailDevice>(file, 1000); }));
    EXPECT_EQ(readAll(path), ini.serialized());

    // A folder that does not exist cannot be written.
    IniFile nowhere(m_dir.filePath(QStringLiteral("no/such/folder/config.ini")));
    nowhere.writeInteger(kData, QStringLiteral("k"), 1);
    QString error;
    EXPECT_FALSE(nowhere.save(&error));
    EXPECT_FALSE(error.isEmpty());
}

#ifdef Q_OS_UNIX
#include <sys/stat.h>

TEST(IniFileOwnerOnly, ANewFileIsWrittenForItsOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("userinfo.ini"));
    const mode_t old = umask(022);
    conditions::IniFile ini(path);
    ini.setOwnerOnly(true);
    ini.writeString(QStringLiteral("info"), QStringLiteral("USER_PW"), QStringLiteral("secret"));
    ASSERT_TRUE(ini.save());
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
#endif
