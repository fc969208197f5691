// The recommendation exchange: request texts and both exchanges against a loopback server.

#include "checksum.h"
#include "codec.h"
#include "endpoints.h"
#include "loopback.h"
#include "program_folder.h"
#include "recommend.h"
#include "transfer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace server;

namespace {
// The same key as the login tests, so the get request key can be unscrambled with ReadAnswerLine.
const QString kKey = QStringLiteral("QB7x2K9mP4wZ");
// Three shown combinations, each six two-digit numbers joined by commas. The send request joins
// them with '/'.
const QStringList kShown = {QStringLiteral("01,02,03,04,05,06"), QStringLiteral("07,08,09,10,11,12"),
                            QStringLiteral("40,41,42,43,44,45")};

// A member that passes every condition the send checks: a nonzero file_id and a positive
// recommend_recno. Each skipped row in the send test breaks exactly one of them.
TCUST_INFO Member()
{
    TCUST_INFO r;
    r.login_id = QStringLiteral("hong");
    r.key_crc = 0x00C0FFEE;
    r.recommend_johap_no = 5;
    r.cut_lotto_no = 1090;
    r.file_id = 31;
    r.recommend_recno = 10;
    return r;
}
} // namespace

TEST(RecommendRequest, GetCarriesTheSetNumberAndChecksumScrambled)
{
    TCUST_INFO r = Member();
    r.recommend_johap_no = -1;
    r.key_crc = 0;
    // The plain text is recommend_johap_no then key_crc as eight lowercase hex digits. -1 keeps
    // its sign and 0 keeps its zeros.
    EXPECT_EQ(RecommendGetPlainText(r), QStringLiteral("-1|00000000"));
    const QString url = RecommendGetUrl(QStringLiteral("https://svc/"), r, kKey);
    // Unlike the send request, the get request's key is scrambled with MakeRequestKey.
    EXPECT_EQ(url, QStringLiteral("https://svc//recommend_get.php?key=") +
                       MakeRequestKey(QStringLiteral("-1|00000000"), kKey));
}

TEST(RecommendRequest, SendAddressTable)
{
    struct Row {
        const char* name;
        QString id;
        QStringList shown;
        QString query;
    };
    // The send query is not scrambled. It is id|recommend_johap_no|cut_lotto_no|combinations, with
    // only the id percent-encoded as UTF-8. The bars, commas and slashes stay as they are, and an
    // empty list still ends with the third bar.
    const Row rows[] = {
        {"the three combinations", QStringLiteral("hong"), kShown,
         QStringLiteral("hong|5|1090|01,02,03,04,05,06/07,08,09,10,11,12/40,41,42,43,44,45")},
        {"no combinations: ends with the third bar", QStringLiteral("hong"), {}, QStringLiteral("hong|5|1090|")},
        {"unsafe id characters are encoded",
         QStringLiteral("a#b&c+d=e%f g?"),
         {kShown.first()},
         QStringLiteral("a%23b%26c%2Bd%3De%25f%20g%3F|5|1090|01,02,03,04,05,06")},
        {"non-ASCII id as UTF-8", QStringLiteral("홍"), {}, QStringLiteral("%ED%99%8D|5|1090|")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TCUST_INFO m = Member();
        m.login_id = r.id;
        EXPECT_EQ(RecommendSendUrl(QStringLiteral("https://svc/"), m, r.shown),
                  QStringLiteral("https://svc//recommend_send.php?key=") + r.query);
    }
}

class RecommendExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Both scripts share one handler, so a single m_status and m_body drive the get and send
        // tests alike.
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            m_server.Record(req);
            res.status = m_status;
            res.set_content(m_body, "text/plain");
        };
        m_server.http().Get(".*/recommend_get\\.php", handler);
        m_server.http().Get(".*/recommend_send\\.php", handler);
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override { m_server.Stop(); }
    Endpoint endpoint() const
    {
        Endpoint e = testsupport::TestEndpoint(m_server.BaseUrl());
        e.sharedKey = kKey;
        return e;
    }
    // Both the get and the send tests check that this one scratch name is gone after each
    // exchange.
    bool ScratchExists() const { return QFile::exists(m_dir.filePath(QStringLiteral("get.tmp"))); }

    testsupport::ProgramFolder m_dir;
    testsupport::LoopbackServer m_server;
    int m_status = 200;
    std::string m_body;
};

TEST_F(RecommendExchange, GetReadsTheFirstLine)
{
    struct Row {
        const char* name;
        int status;
        std::string body;
        bool serverProblem;
        int recno;
        RecommendGetResult::Status st;
    };
    // Only the first line is read, with strict decimal parsing. A line that does not parse still
    // counts as Answered with recno 0. An empty 200 body is AnswerUnreadable and a 500 is
    // DownloadFailed, and only these two show the server problem text.
    const Row rows[] = {
        {"a count", 200, "12\nignored\n", false, 12, RecommendGetResult::Status::Answered},
        {"zero", 200, "0", false, 0, RecommendGetResult::Status::Answered},
        {"not an integer", 200, "many\n", false, 0, RecommendGetResult::Status::Answered},
        {"hexadecimal is not a decimal integer", 200, "0x20\n", false, 0, RecommendGetResult::Status::Answered},
        {"a plus sign is not a decimal integer", 200, "+12\n", false, 0, RecommendGetResult::Status::Answered},
        {"empty answer", 200, "", true, 0, RecommendGetResult::Status::AnswerUnreadable},
        {"server error", 500, "12", true, 0, RecommendGetResult::Status::DownloadFailed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        m_status = r.status;
        m_body = r.body;
        const RecommendGetResult g = GetRecommendation(endpoint(), Member());
        EXPECT_EQ(g.ShowsServerProblem(), r.serverProblem);
        EXPECT_EQ(g.recno, r.recno);
        EXPECT_EQ(g.status, r.st);
        EXPECT_EQ(g.transfer.httpStatus, r.status);
        // reason stays empty exactly when the answer was read.
        EXPECT_EQ(g.reason.isEmpty(), g.status == RecommendGetResult::Status::Answered);
        EXPECT_FALSE(ScratchExists());
    }
    // lastPath and lastKey come from the final request, the 500 row. The key unscrambles to
    // recommend_johap_no|key_crc.
    EXPECT_EQ(m_server.lastPath, "//recommend_get.php");
    EXPECT_EQ(ReadAnswerLine(QString::fromStdString(m_server.lastKey), kKey), QStringLiteral("5|00c0ffee"));
}

TEST_F(RecommendExchange, SendReportsTheExactListOnlyForPackageResults)
{
    QStringList memo = kShown;
    // A successful send empties the memo, so the same combinations are not reported twice.
    EXPECT_EQ(SendRecommendation(endpoint(), Member(), true, true, memo).status, RecommendSendResult::Status::Sent);
    EXPECT_TRUE(memo.isEmpty());
    // lastKey is the query value as the server decoded it, so the percent-encoded text arrives
    // unchanged.
    EXPECT_EQ(m_server.lastKey, "hong|5|1090|01,02,03,04,05,06/07,08,09,10,11,12/40,41,42,43,44,45");
    EXPECT_FALSE(ScratchExists());

    // An id with query characters arrives whole.
    TCUST_INFO odd = Member();
    odd.login_id = QStringLiteral("a#b&c+d");
    memo = QStringList{};
    EXPECT_EQ(SendRecommendation(endpoint(), odd, true, true, memo).status, RecommendSendResult::Status::Sent);
    // The encoding keeps '#', '&' and '+' from cutting or changing the query value. An empty memo
    // still sends the trailing bar.
    EXPECT_EQ(m_server.lastKey, "a#b&c+d|5|1090|");

    struct Row {
        const char* name;
        int fileId;
        bool loaded;
        int recno;
        bool flag;
    };
    // Each row breaks one condition: no package id, package not loaded, no recommendation
    // allowance, or the fourth argument false for a full-table search.
    const Row skipped[] = {
        {"no package id", 0, true, 10, true},
        {"package not loaded", 31, false, 10, true},
        {"no allowance", 31, true, 0, true},
        {"full-table search", 31, true, 10, false},
    };
    const int hits = m_server.hits;
    for (const Row& r : skipped) {
        SCOPED_TRACE(r.name);
        TCUST_INFO m = Member();
        m.file_id = r.fileId;
        m.recommend_recno = r.recno;
        memo = kShown;
        EXPECT_EQ(SendRecommendation(endpoint(), m, r.loaded, r.flag, memo).status,
                  RecommendSendResult::Status::NotReported);
        EXPECT_EQ(memo, kShown);
    }
    // An unchanged hit count shows that no skipped send reached the server, and each memo above
    // was left as it was.
    EXPECT_EQ(m_server.hits, hits);
}

TEST_F(RecommendExchange, SendFailureIsSilentAndTheMemoIsEmptied)
{
    m_status = 500;
    QStringList memo = kShown;
    const RecommendSendResult sent = SendRecommendation(endpoint(), Member(), true, true, memo);
    EXPECT_EQ(sent.status, RecommendSendResult::Status::Failed);
    EXPECT_EQ(sent.transfer.httpStatus, 500);
    // A failed send empties the memo just like a successful one and reports nothing to the user.
    EXPECT_TRUE(memo.isEmpty());
    EXPECT_FALSE(ScratchExists());
}
