// Writes the seed inputs of the fuzz targets that need real encoded data (scrambled login
// answers, packages, settings files) into fuzz/corpus/<target>/, made with the program's own
// encoders so they stay in step with the formats.
//   make_fuzz_seeds FUZZ_CORPUS_DIR

#include "codec.h"
#include "endpoint.h"
#include "inifile.h"
#include "package.h"
#include "savedsettings.h"
#include "settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>
#include <vector>

namespace {

QString g_root;

void Write(const char* target, const char* name, const QByteArray& bytes)
{
    const QString dir = g_root + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
}

// An answer line as the service sends it: the text's UTF-8 bytes scrambled with the key, in hex.
QByteArray Scrambled(const QString& plain)
{
    return server::MakeRequestKey(QString::fromLatin1(plain.toUtf8()), server::BuiltInEndpoint().sharedKey).toLatin1();
}

QByteArray RawAnswer(const QByteArray& file)
{
    return QByteArray(1, '\0') + file;
}

QByteArray PlainAnswer(const QString& line1, const QString& line2)
{
    QByteArray b(1, '\1');
    b += line1.toUtf8();
    if (!line2.isNull())
        b += '\0' + line2.toUtf8();
    return b;
}

void LoginAnswers()
{
    const QString l5 = QStringLiteral("홍길동|길동<br>|5|100|31|12");
    const QString l5b = QStringLiteral("fix:3,11,19\ncool:7, 8\nbest:40,41\nview:50\nfixcool:on\ncut:1 101\nextra:x");
    Write("fuzz_login_answer", "success_level5", RawAnswer(Scrambled(l5) + "\r\n" + Scrambled(l5b) + "\r\n"));
    Write("fuzz_login_answer", "success_level4", RawAnswer(Scrambled(QStringLiteral("김|kim|4|20|7|-1")) + "\n"));
    Write("fuzz_login_answer", "success_level3_short_line2",
          RawAnswer(Scrambled(QStringLiteral("이|lee|3|5")) + "\r\n" + Scrambled(QStringLiteral("fix:1\ncool:2")) +
                    "\r\n"));
    Write("fuzz_login_answer", "success_level2_bom",
          RawAnswer("\xEF\xBB\xBF" + Scrambled(QStringLiteral("무료|free|2|0")) + "\r\n"));
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    Write("fuzz_login_answer", "success_utf16",
          RawAnswer(utf16(QString::fromLatin1(Scrambled(QStringLiteral("박|park|5|9|1|2"))) + QStringLiteral("\r\n"))));
    Write("fuzz_login_answer", "error_apply_first",
          RawAnswer(QStringLiteral("ERROR:프로그램 사용 신청후 이용하세요\r\n").toUtf8()));
    Write("fuzz_login_answer", "error_withdrawn_outranks",
          RawAnswer(QStringLiteral("ERROR:탈퇴한 회원, 접근이 틀립니다 신청후").toUtf8()));
    Write("fuzz_login_answer", "error_other", RawAnswer("ERROR:db down\r\n"));
    Write("fuzz_login_answer", "not_hex", RawAnswer("ZZ12NOT-HEX\r\nQQ\r\n"));
    Write("fuzz_login_answer", "plain_level5", PlainAnswer(l5, l5b));
    Write("fuzz_login_answer", "plain_level3_no_values",
          PlainAnswer(QStringLiteral("a|b|3|x"), QStringLiteral("fix\ncool:\nbest:1\nview:z\n:on\ncut")));
    Write("fuzz_login_answer", "plain_broken_utf8",
          PlainAnswer(QString::fromLatin1("\xED\x99|\xC3|5|1|2|3"), QString()));
}

void RecommendAnswers()
{
    Write("fuzz_recommend", "count", "50\r\n");
    Write("fuzz_recommend", "zero_with_more_lines", "0\nignored\n");
    Write("fuzz_recommend", "empty", "");
    Write("fuzz_recommend", "not_a_number", "abc\r\n12\r\n");
    Write("fuzz_recommend", "blanks_and_sign", " -12 \r\n");
    Write("fuzz_recommend", "too_large", "99999999999\n");
    QStringEncoder utf16(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    Write("fuzz_recommend", "utf16be", utf16(QStringLiteral("7\r\n")));
    Write("fuzz_recommend", "lone_cr", "\r");
}

void IniFiles()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/make_fuzz_seeds.ini");
    conditions::IniFile design = conditions::IniFile::FromBytes(dir, {});
    conditions::WriteConditionSettings(design, conditions::ConditionSettings{});
    Write("fuzz_ini", "config_design", design.serialized());

    conditions::ConditionSettings s;
    s.list_grp6 = conditions::kUserSetting;
    s.edit_grp1_s[2] = 2;
    s.edit_grp1_e[2] = 4;
    s.chk_grp2.fill(false);
    s.edit_sno = 3;
    s.edit_eno = 6;
    conditions::IniFile user = conditions::IniFile::FromBytes(dir, "; kept comment\r\n[other]\r\nx=1\r\n");
    conditions::WriteConditionSettings(user, s);
    Write("fuzz_ini", "config_user_with_other_section", user.serialized());

    Write("fuzz_ini", "config_out_of_range",
          "[DATA]\nedit_grp1_s3 = 2\nEDIT_GRP1_E3=1\nedit_sno=9\nedit_eno=-4\nlist_grp6=7\nchk_grp2_1=\"0\"\n"
          "edit_grp6_s1=$3\nedit_grp6_e1=0x2\n[data]\nchk_grp2_1=1\n");
    Write("fuzz_ini", "config_no_data_section", "[info]\r\nUSER_ID=hong\r\n");
    Write("fuzz_ini", "userinfo", "[data]\r\nUSER_AUTO=1\r\n[info]\r\nUSER_ID=hong\r\nUSER_PW=\" p w \"\r\n");
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    Write("fuzz_ini", "config_utf16", utf16(QStringLiteral("[data]\r\nlist_grp6=1\r\nedit_grp1_s1=0\r\n")));
    Write("fuzz_ini", "broken_header_and_lines", "[data\n=novalue\nchk_grp2_2\n  edit_eno  =  4  \n[\n]\n");
}

std::vector<uint8_t> Pattern(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = static_cast<uint8_t>(1 + (x >> 16) % 45);
    }
    return v;
}

void Packages()
{
    // The last one-word and the first two-word header; a run that needs long matches.
    for (size_t n : {size_t{32767}, size_t{32768}}) {
        std::vector<uint8_t> records(n);
        for (size_t i = 0; i < n; ++i)
            records[i] = static_cast<uint8_t>(1 + (i % 6) * 7 + (i / 600) % 3);
        const QByteArray file = server::MakePackageFile(records);
        Write("fuzz_synlz", n == 32767 ? "package_32767" : "package_32768", file);
        Write("fuzz_synlz", n == 32767 ? "block_32767" : "block_32768", file.mid(4));
    }
    const QByteArray longMatch = server::MakePackageFile(std::vector<uint8_t>(600, 9));
    Write("fuzz_synlz", "package_long_match", longMatch);
    Write("fuzz_synlz", "package_6k_plus_3", server::MakePackageFile(Pattern(6 * 20 + 3, 7)));
    QByteArray lying = server::MakePackageFile(Pattern(300, 3));
    lying[0] = static_cast<char>(lying[0] + 100);
    Write("fuzz_synlz", "package_lying_length", lying);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FUZZ_CORPUS_DIR\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    LoginAnswers();
    RecommendAnswers();
    IniFiles();
    Packages();
    return 0;
}
