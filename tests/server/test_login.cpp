// The login exchange: answer processing (answers scrambled exactly as the service does), error
// classification, answer files, and the whole exchange against a loopback server.

#include "checksum.h"
#include "codec.h"
#include "endpoints.h"
#include "login.h"
#include "loopback.h"
#include "program_folder.h"
#include "transfer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

using namespace server;

// Found by GoogleTest through argument-dependent lookup.
static void PrintTo(const TCUST_INFO& r, std::ostream* os)
{
    *os << "{login_id=" << r.login_id.toStdString() << " username=" << r.username.toStdString()
        << " nickname=" << r.nickname.toStdString() << " level=" << r.level << " fix_no=" << r.fix_no.toStdString()
        << " cool_no=" << r.cool_no.toStdString() << " best_no=" << r.best_no.toStdString()
        << " view_recno=" << r.view_recno << " view_fix_cool_no=" << r.view_fix_cool_no << " file_id=" << r.file_id
        << " cut_lotto_no=" << r.cut_lotto_no << " recommend_johap_no=" << r.recommend_johap_no
        << " recommend_recno=" << r.recommend_recno << " key_crc=" << r.key_crc << "}";
}

namespace {
// The same key scrambles the fake answers here and is set as the endpoint key in the exchange
// fixture, so the code under test unscrambles with exactly the key that produced its input.
const QString kKey = QStringLiteral("QB7x2K9mP4wZ");

// What the service writes: the text's UTF-8 bytes, scrambled and in hexadecimal.
QString Scrambled(const QString& text)
{
    // The UTF-8 bytes are widened one-to-one into a Latin-1 QString, so MakeRequestKey scrambles
    // each byte rather than each UTF-16 unit. The expected records hold Korean text, so reading an
    // answer must undo both the scrambling and this byte widening.
    return MakeRequestKey(QString::fromLatin1(text.toUtf8()), kKey);
}

// The record as the login window holds it before an answer: key_crc and the fields the defaults
// leave alone carry recognisable values.
TCUST_INFO Before()
{
    TCUST_INFO r;
    // key_crc and cut_lotto_no hold values no default produces, so any test can see that
    // ApplyLoginAnswer left them alone. The "old" strings and the 9s show which fields the
    // defaults or the answer overwrite.
    r.key_crc = 0xDEADBEEF;
    r.login_id = QStringLiteral("old");
    r.username = QStringLiteral("old");
    r.level = 9;
    r.view_recno = 9;
    r.file_id = 9;
    r.recommend_recno = 9;
    r.cut_lotto_no = 777;
    return r;
}

// This is the expected starting point of every row: what ApplyLoginAnswer should reach before it
// reads any line. The defaults test below shows it sets login_id "FREE", a fixed nickname and
// recommend_johap_no -1, while key_crc and cut_lotto_no keep their Before() values.
TCUST_INFO Defaults()
{
    TCUST_INFO r = Before();
    session::ApplyLoginDefaults(r);
    return r;
}

// "ERROR:똠방각하님은 탈퇴한 회원입니다." in code page 949 (똠 is one of its extended Hangul).
const QByteArray kWithdrawnCp949 = QByteArray::fromHex("4552524F523A8C63B9E6B0A2C7CFB4D4C0BA20C5BBC5F0C7D120"
                                                       "C8B8BFF8C0D4B4CFB4D92E");
// The readable form of kWithdrawnCp949. The answer-file reader should produce it when the bytes
// are not valid UTF-8 and fall back to code page 949.
const QString kWithdrawnText = QStringLiteral("ERROR:똠방각하님은 탈퇴한 회원입니다.");

const QString kLine2Full = QStringLiteral("fix:1,2,3\ncool:4, 5\nbest:6,7\nview:50\nshow:on\ncut:1 090\nextra:zz");
} // namespace

// Each row pairs the answer lines with the full record that ApplyLoginAnswer should leave. The
// call always gets a fresh Before() record and the id "hong", so every expected record has
// login_id "hong" unless only the defaults apply.
TEST(LoginAnswer, FillsTheRecordByLevel)
{
    struct Row {
        const char* name;
        QStringList lines;
        TCUST_INFO expected;
    };
    std::vector<Row> rows;

    TCUST_INFO lvl5 = Defaults();
    lvl5.login_id = QStringLiteral("hong");
    lvl5.username = QStringLiteral("홍길동");
    lvl5.nickname = QStringLiteral("길동");
    lvl5.level = 5;
    lvl5.file_id = 77;
    lvl5.recommend_johap_no = 12;
    lvl5.fix_no = QStringLiteral("1,2,3");
    lvl5.cool_no = QStringLiteral("4,5");
    lvl5.best_no = QStringLiteral("6,7");
    lvl5.view_recno = 50;
    lvl5.view_fix_cool_no = true;
    lvl5.cut_lotto_no = 1090;
    rows.push_back(
        {"level 5, everything", {Scrambled(QStringLiteral("홍길동|길동|5|100|77|12")), Scrambled(kLine2Full)}, lvl5});

    TCUST_INFO lvl4 = Defaults();
    lvl4.login_id = QStringLiteral("hong");
    lvl4.username = QStringLiteral("a");
    lvl4.nickname = QStringLiteral("b");
    lvl4.level = 4;
    lvl4.view_recno = 100;
    lvl4.file_id = 77;
    lvl4.recommend_johap_no = 12;
    rows.push_back(
        {"level 4 never takes line 2", {Scrambled(QStringLiteral("a|b|4|100|77|12")), Scrambled(kLine2Full)}, lvl4});

    // With only four pieces, file_id is 0 and recommend_johap_no is -1 even at level 4.
    TCUST_INFO lvl4short = lvl4;
    lvl4short.file_id = 0;
    lvl4short.recommend_johap_no = -1;
    rows.push_back(
        {"level 4 with four pieces", {Scrambled(QStringLiteral("a|b|4|100")), Scrambled(kLine2Full)}, lvl4short});

    TCUST_INFO lvl3 = lvl5;
    lvl3.level = 3;
    lvl3.file_id = 0;
    lvl3.recommend_johap_no = -1;
    lvl3.username = QStringLiteral("a");
    lvl3.nickname = QStringLiteral("b");
    rows.push_back({"level 3 ignores pieces 4 and 5",
                    {Scrambled(QStringLiteral("a|b|3|100|77|12")), Scrambled(kLine2Full)},
                    lvl3});

    TCUST_INFO lvl3NoLine2 = Defaults();
    lvl3NoLine2.login_id = QStringLiteral("hong");
    lvl3NoLine2.username = QStringLiteral("a");
    lvl3NoLine2.nickname = QStringLiteral("b");
    lvl3NoLine2.level = 3;
    lvl3NoLine2.view_recno = 100;
    rows.push_back({"level 3 without line 2", {Scrambled(QStringLiteral("a|b|3|100"))}, lvl3NoLine2});

    TCUST_INFO notDecimal = lvl3NoLine2;
    notDecimal.level = 2;
    notDecimal.view_recno = 0;
    rows.push_back({"pieces that are not decimal integers give the defaults",
                    {Scrambled(QStringLiteral("a|b|0x3|+100"))},
                    notDecimal});

    TCUST_INFO four = lvl3NoLine2;
    rows.push_back(
        {"line 2 with four items is ignored, even view_recno",
         {Scrambled(QStringLiteral("a|b|3|100")), Scrambled(QStringLiteral("fix:1\ncool:2\nbest:3\nview:5"))},
         four});

    // Five items are enough for fix, cool, best, view and show. "OFF" gives false, and
    // cut_lotto_no, which would be the sixth item, keeps 777.
    TCUST_INFO five = lvl3NoLine2;
    five.fix_no = QStringLiteral("1");
    five.cool_no = QStringLiteral("2");
    five.best_no = QStringLiteral("3");
    five.view_recno = 5;
    five.view_fix_cool_no = false;
    rows.push_back(
        {"five items: cut_lotto_no keeps its value, OFF is false",
         {Scrambled(QStringLiteral("a|b|3|100")), Scrambled(QStringLiteral("fix:1\ncool:2\nbest:3\nview:5\nshow:OFF"))},
         five});

    TCUST_INFO badLevel = Defaults();
    badLevel.login_id = QStringLiteral("hong");
    badLevel.username = QStringLiteral("a");
    badLevel.nickname = QStringLiteral("b");
    badLevel.level = 2;
    badLevel.view_recno = 0;
    rows.push_back({"level and view count not numbers",
                    {Scrambled(QStringLiteral("a|b|x5|many")), Scrambled(kLine2Full)},
                    badLevel});

    // An answer cut after the nickname sets only the two names; level and the rest stay at their
    // defaults.
    TCUST_INFO twoPieces = Defaults();
    twoPieces.login_id = QStringLiteral("hong");
    twoPieces.username = QStringLiteral("a");
    twoPieces.nickname = QStringLiteral("b");
    rows.push_back({"line 1 cut after the nickname", {Scrambled(QStringLiteral("a|b"))}, twoPieces});

    // "<br>" is removed from each piece, so "a<br>b" becomes "ab" and "3<br>" still parses as
    // level 3. An "ERROR:" that only appears after unscrambling is plain data and ends up in
    // nickname.
    TCUST_INFO brk = lvl3NoLine2;
    brk.username = QStringLiteral("ab");
    brk.nickname = QStringLiteral("ERROR:x");
    rows.push_back({"<br> removed; ERROR: after decoding is no error",
                    {Scrambled(QStringLiteral("a<br>b|ERROR:x|3<br>|100"))},
                    brk});

    // An item with an empty value stops the filling. fix_no is taken, but cool, best, view, show
    // and cut keep their earlier values.
    TCUST_INFO missingCool = lvl3NoLine2;
    missingCool.fix_no = QStringLiteral("1");
    rows.push_back({"an item without value ends the filling",
                    {Scrambled(QStringLiteral("a|b|3|100")),
                     Scrambled(QStringLiteral("fix:1\ncool:\nbest:3\nview:5\nshow:on\ncut:9"))},
                    missingCool});

    // An empty show value is the exception: it gives false and the filling goes on, so cut 9 is
    // still read.
    TCUST_INFO missingShow = five;
    missingShow.cut_lotto_no = 9;
    rows.push_back({"a missing show value is false and the filling goes on",
                    {Scrambled(QStringLiteral("a|b|3|100")),
                     Scrambled(QStringLiteral("fix:1\ncool:2\nbest:3\nview:5\nshow:\ncut:9"))},
                    missingShow});

    TCUST_INFO badLine2 = lvl3NoLine2;
    rows.push_back(
        {"line 2 not hexadecimal", {Scrambled(QStringLiteral("a|b|3|100")), QStringLiteral("XYZ1")}, badLine2});

    rows.push_back(
        {"line 1 not hexadecimal: only the defaults", {QStringLiteral("4G41"), Scrambled(kLine2Full)}, Defaults()});
    rows.push_back(
        {"error answer: only the defaults", {QStringLiteral("ERROR:틀립니다"), Scrambled(kLine2Full)}, Defaults()});
    rows.push_back({"no line: only the defaults", {}, Defaults()});

    // SCOPED_TRACE names the failing row in GoogleTest's output.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TCUST_INFO rec = Before();
        ApplyLoginAnswer(r.lines, QStringLiteral("hong"), kKey, rec);
        EXPECT_EQ(rec, r.expected);
    }
}

// An error answer still writes the defaults, but key_crc, an existing fix_no and cut_lotto_no must
// keep the values set before the call.
TEST(LoginAnswer, DefaultsKeepChecksumAndNumberLists)
{
    TCUST_INFO rec = Before();
    rec.fix_no = QStringLiteral("1,2");
    ApplyLoginAnswer({QStringLiteral("ERROR:x")}, QStringLiteral("id"), kKey, rec);
    EXPECT_EQ(rec.key_crc, 0xDEADBEEFu);
    EXPECT_EQ(rec.fix_no, QStringLiteral("1,2"));
    EXPECT_EQ(rec.cut_lotto_no, 777);
    EXPECT_EQ(rec.login_id, QStringLiteral("FREE"));
    EXPECT_EQ(rec.nickname, QStringLiteral("무료사용자"));
    EXPECT_EQ(rec.recommend_johap_no, -1);
}

// Every row starts with ERROR:, so each counts as an error answer. A line with none of the known
// phrases, including one with an empty message, is ServerProblem. The phrases are tried in a fixed
// order and the last match wins, whatever its place in the text: both mixed rows give
// WrongPassword.
TEST(LoginAnswer, ErrorClassificationTakesTheLastWordInTestOrder)
{
    struct Row {
        const char* line;
        LoginErrorKind kind;
    };
    const Row rows[] = {
        {"ERROR:알 수 없음", LoginErrorKind::ServerProblem},
        {"ERROR:", LoginErrorKind::ServerProblem},
        {"ERROR:홈페이지에서 신청후 이용", LoginErrorKind::ApplyFirst},
        {"ERROR:비밀번호가 틀립니다", LoginErrorKind::WrongPassword},
        {"ERROR:접근이 제한", LoginErrorKind::WrongPassword},
        {"ERROR:탈퇴한 회원", LoginErrorKind::WrongPassword},
        {"ERROR:신청후 ... 틀립니다", LoginErrorKind::WrongPassword},
        {"ERROR:탈퇴한 ... 신청후", LoginErrorKind::WrongPassword},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        const QString line = QString::fromUtf8(r.line);
        EXPECT_TRUE(IsErrorAnswer(line));
        EXPECT_EQ(ClassifyLoginError(line), r.kind);
    }
    // Each kind maps to one fixed message for the message box, so these strings are part of the
    // contract.
    EXPECT_EQ(LoginErrorMessage(LoginErrorKind::ServerProblem),
              QStringLiteral("서버 문제로 잠시후 시도하시기 바랍니다."));
    EXPECT_EQ(LoginErrorMessage(LoginErrorKind::ApplyFirst),
              QStringLiteral("홈페이지에서 [프로그램 사용 신청]후 이용하여 주세요."));
    EXPECT_EQ(LoginErrorMessage(LoginErrorKind::WrongPassword),
              QStringLiteral("가입된 회원이 아니거나 패스워드가 틀립니다."));

    // The ERROR: prefix is case-sensitive. AnswerStatusText removes every ERROR: in the line, not
    // only the first.
    EXPECT_FALSE(IsErrorAnswer(QStringLiteral("error:x")));
    EXPECT_EQ(AnswerStatusText(QStringLiteral("ERROR:a ERROR:b")), QStringLiteral("a b"));
}

TEST(LoginRequest, AddressCarriesTheScrambledIdPasswordAndChecksum)
{
    // The base address keeps its trailing slash and the script path is appended after another
    // slash, hence the double slash in prefix.
    const QString url =
        LoginRequestUrl(QStringLiteral("https://svc.example/"), QStringLiteral("id"), QStringLiteral("pw"), 0, kKey);
    const QString prefix = QStringLiteral("https://svc.example//pg_login_check_new.php?key=");
    ASSERT_TRUE(url.startsWith(prefix));
    // The key is the scrambled "id|pw|checksum". A checksum of 0 is written as eight hex digits,
    // and ReadAnswerLine undoes the scrambling.
    EXPECT_EQ(ReadAnswerLine(url.mid(prefix.size()), kKey), QStringLiteral("id|pw|00000000"));
}

class AnswerFile : public ::testing::Test {
protected:
    // Every call reuses answer.tmp, so Truncate matters: without it a short row would keep the
    // tail of a longer one.
    QString Write(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("answer.tmp"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // QTemporaryDir removes the folder and answer.tmp when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(AnswerFile, DecodingAndLineEnds)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    const QString han = QStringLiteral("한");
    // A byte-order mark picks UTF-8, UTF-16LE or UTF-16BE and is dropped. Without one, valid UTF-8
    // is tried first, then code page 949, and Latin-1 takes whatever is left. CR, LF and CRLF each
    // end a line. A final line end adds no empty line, but an empty middle line is kept.
    const Row rows[] = {
        {"empty", QByteArray(), {}},
        {"final line end adds no line", "a\nb\n", {QStringLiteral("a"), QStringLiteral("b")}},
        {"CRLF and CR", "a\r\nb\rc", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"empty middle line", "a\n\nb", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"UTF-8 without mark", QByteArray("ERROR:") + han.toUtf8(), {QStringLiteral("ERROR:") + han}},
        {"UTF-8 mark", QByteArray("\xEF\xBB\xBF") + han.toUtf8() + "\n", {han}},
        {"UTF-16LE mark", QByteArray("\xFF\xFE\x5C\xD5\x0A\x00", 6), {han}},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\xD5\x5C", 4), {han}},
        {"not UTF-8: the Korean code page",
         kWithdrawnCp949 + "\r\n" + QByteArray::fromHex("BEC6C0CCB5F0"),
         {kWithdrawnText, QStringLiteral("아이디")}},
        {"neither UTF-8 nor the Korean code page (cut short): Latin-1", "caf\xE9", {QStringLiteral("café")}},
        {"neither UTF-8 nor the Korean code page (0xFF): Latin-1",
         "a\xFF"
         "b",
         {QStringLiteral("aÿb")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto lines = ReadAnswerFile(Write(r.bytes));
        ASSERT_TRUE(lines);
        EXPECT_EQ(*lines, r.lines);
    }
    // A file that cannot be opened is a failure whose reason names the path. ReadAnswerFileLines
    // turns that failure into an empty list.
    const auto missing = ReadAnswerFile(m_dir.filePath(QStringLiteral("missing")));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.reason().contains(QStringLiteral("missing")));
    EXPECT_TRUE(ReadAnswerFileLines(m_dir.filePath(QStringLiteral("missing"))).isEmpty());
}

// The exchange over a real socket, with the scratch file beside a temporary program folder.
class LoginExchange : public ::testing::Test {
protected:
    // The handler records each request and answers with whatever m_status and m_body the test set
    // before calling Run.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The pattern allows any prefix before the script name, which matters because the request
        // path starts with two slashes.
        m_server.http().Get(R"(.*/pg_login_check_new\.php)",
                            [this](const httplib::Request& req, httplib::Response& res) {
                                m_server.Record(req);
                                res.status = m_status;
                                res.set_content(m_body, "text/plain");
                            });
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override { m_server.Stop(); }
    // TestEndpoint points at the loopback server; the shared key is set so answers scrambled with
    // kKey can be read.
    Endpoint endpoint() const
    {
        Endpoint e = testsupport::TestEndpoint(m_server.BaseUrl());
        e.sharedKey = kKey;
        return e;
    }
    LoginExchangeResult Run(TCUST_INFO& rec)
    {
        return RunLoginExchange(endpoint(), QStringLiteral("hong"), QStringLiteral("pw"), rec);
    }
    // RunLoginExchange downloads into temp.tmp in the program folder. Every exchange test checks
    // that the file is gone afterwards, whatever the outcome.
    bool ScratchExists() const { return QFile::exists(m_dir.filePath(QStringLiteral("temp.tmp"))); }

    testsupport::ProgramFolder m_dir;
    testsupport::LoopbackServer m_server;
    int m_status = 200;
    std::string m_body;
};

TEST_F(LoginExchange, SuccessFillsTheRecordAndDeletesTheScratchFile)
{
    // The body is two scrambled lines separated by a newline, as the service sends them.
    m_body = QString(Scrambled(QStringLiteral("홍길동|길동|5|100|77|12")) + QLatin1Char('\n') + Scrambled(kLine2Full))
                 .toStdString();
    TCUST_INFO rec;
    // A checksum with a leading zero checks that the request writes all eight lowercase hex
    // digits, as seen in the decoded key below.
    rec.key_crc = 0x00ABCDEF;
    const LoginExchangeResult r = Run(rec);
    EXPECT_EQ(r.outcome, LoginExchangeResult::Outcome::LoggedIn);
    EXPECT_EQ(rec.level, 5);
    EXPECT_EQ(rec.cut_lotto_no, 1090);
    EXPECT_EQ(rec.login_id, QStringLiteral("hong"));
    // On success statusText is the first line exactly as received, still scrambled.
    EXPECT_EQ(r.statusText, Scrambled(QStringLiteral("홍길동|길동|5|100|77|12")));
    EXPECT_FALSE(ScratchExists());
    // The path keeps the two slashes of base address plus path; the key is what the service decodes.
    EXPECT_EQ(m_server.lastPath, "//pg_login_check_new.php");
    EXPECT_EQ(ReadAnswerLine(QString::fromStdString(m_server.lastKey), kKey), QStringLiteral("hong|pw|00abcdef"));
}

TEST_F(LoginExchange, OutcomesOfFailedAndRefusedLogins)
{
    struct Row {
        const char* name;
        int status;
        std::string body;
        LoginExchangeResult::Outcome outcome;
        QString statusText;
        bool defaultsWritten;
    };
    // A 500 is NoAnswer and leaves the record untouched. An empty 200 body and an error answer
    // both write the defaults. Only the error answer shows its own text, with ERROR: removed.
    const Row rows[] = {
        {"server error", 500, "oops", LoginExchangeResult::Outcome::NoAnswer, ServerProblemText(), false},
        {"empty answer", 200, "", LoginExchangeResult::Outcome::EmptyAnswer, ServerProblemText(), true},
        {"wrong password", 200, "ERROR:비밀번호가 틀립니다\n", LoginExchangeResult::Outcome::ErrorAnswer,
         QStringLiteral("비밀번호가 틀립니다"), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        m_status = r.status;
        m_body = r.body;
        TCUST_INFO rec;
        const LoginExchangeResult res = Run(rec);
        EXPECT_EQ(res.outcome, r.outcome);
        EXPECT_EQ(res.statusText, r.statusText);
        EXPECT_EQ(rec.login_id == QStringLiteral("FREE"), r.defaultsWritten);
        // The transfer ran to its end: libcurl's result and the HTTP status are told apart.
        EXPECT_EQ(res.transfer.curlCode, 0);
        EXPECT_EQ(res.transfer.httpStatus, r.status);
        // reason is filled only when the HTTP status is not 200, even though libcurl reports
        // success in every row.
        EXPECT_EQ(res.reason.isEmpty(), r.status == 200);
        EXPECT_FALSE(ScratchExists());
    }
}

// A service that writes its error answers in the Korean Windows code page: the status line and the
// message box read them as written.
TEST_F(LoginExchange, ErrorAnswerInTheKoreanCodePage)
{
    // The CRLF after the code page 949 bytes also checks that the line end is stripped before the
    // text is read.
    m_body = kWithdrawnCp949.toStdString() + "\r\n";
    TCUST_INFO rec;
    const LoginExchangeResult r = Run(rec);
    EXPECT_EQ(r.outcome, LoginExchangeResult::Outcome::ErrorAnswer);
    EXPECT_EQ(r.statusText, QStringLiteral("똠방각하님은 탈퇴한 회원입니다."));
    EXPECT_EQ(r.errorKind, LoginErrorKind::WrongPassword);
    EXPECT_EQ(LoginErrorMessage(r.errorKind), QStringLiteral("가입된 회원이 아니거나 패스워드가 틀립니다."));
    EXPECT_FALSE(ScratchExists());
}

TEST_F(LoginExchange, RefusedConnectionIsAServerProblem)
{
    // With the server stopped the connection is refused before any HTTP status exists, so curlCode
    // is nonzero and httpStatus stays 0.
    m_server.Stop();
    TCUST_INFO rec;
    const LoginExchangeResult r = RunLoginExchange(endpoint(), QStringLiteral("a"), QStringLiteral("b"), rec);
    EXPECT_EQ(r.outcome, LoginExchangeResult::Outcome::NoAnswer);
    EXPECT_EQ(r.fetch, FetchResult::Status::TransferFailed);
    EXPECT_FALSE(r.transfer.ok());
    EXPECT_NE(r.transfer.curlCode, 0);
    EXPECT_EQ(r.transfer.httpStatus, 0);
    EXPECT_FALSE(r.reason.isEmpty());
    // A refused connection writes nothing to the record, not even the defaults.
    EXPECT_EQ(rec, TCUST_INFO{});
}
