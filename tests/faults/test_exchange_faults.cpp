// The exchanges with the service under faults of the disk and of the service, against the
// service double over real sockets. Every case checks the outcome the caller shows, that the
// session record is unchanged where the exchange must not touch it, and that the program folder
// holds nothing afterwards (no scratch file, no partial download).

#include "endpoints.h"
#include "faults.h"
#include "loopback.h"
#include "program_folder.h"
#include "service_double.h"

#include "login.h"
#include "package.h"
#include "recommend.h"
#include "transfer.h"

#include <QTemporaryDir>
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace testsupport;

namespace {

TCUST_INFO Member()
{
    TCUST_INFO r;
    r.key_crc = 0x00C0FFEEu;
    r.login_id = QStringLiteral("pack4");
    r.username = QStringLiteral("박간편");
    r.level = 4;
    r.view_recno = 300;
    r.file_id = 7;
    r.recommend_johap_no = 12;
    r.recommend_recno = 50;
    r.cut_lotto_no = 1101;
    return r;
}

class ExchangeFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_service.start()) << m_service.errorString().toStdString();
    }
    void TearDown() override { m_service.stop(); }
    // Faults that are waited out (hanging, trickling) end on the short limits; the others, and
    // the answers that must arrive, get room.
    void SetFault(service::Endpoint e, service::Fault f)
    {
        service::FaultSettings s;
        s.fault = f;
        s.hangMs = 30000;              // far beyond the total timeout
        s.trickleDelayMs = 50;         // a byte now and then: only the total timeout ends it
        s.oversizedBytes = 400u << 20; // hundreds of megabytes
        m_service.setFault(e, s);
        m_waitedOut = f == service::Fault::Hang || f == service::Fault::SlowTrickle;
    }
    server::Endpoint endpoint() const
    {
        return TestEndpoint(m_service, m_waitedOut ? kStallLimits : server::TransferLimits{5000, 30000, 0, 1 << 20});
    }
    QStringList Left() const { return m_dir.entries(); }

    ProgramFolder m_dir;
    service::ServiceDouble m_service;
    bool m_waitedOut = false;
};

using service::Endpoint;
using service::Fault;

} // namespace

// The login: every transport fault is a server problem with the record untouched. (Status 500,
// an empty answer and a refused connection: tests/server LoginExchange.)
TEST_F(ExchangeFaults, LoginTransportFaults)
{
    for (Fault f : {Fault::Hang, Fault::Truncated, Fault::Oversized, Fault::SlowTrickle}) {
        SCOPED_TRACE(static_cast<int>(f));
        SetFault(Endpoint::Login, f);
        TCUST_INFO rec = Member();
        const server::LoginExchangeResult r =
            server::RunLoginExchange(endpoint(), QStringLiteral("full5"), QStringLiteral("pass5"), rec);
        EXPECT_EQ(r.outcome, server::LoginExchangeResult::Outcome::NoAnswer);
        EXPECT_NE(r.transfer.curlCode, 0);
        EXPECT_FALSE(r.reason.isEmpty());
        EXPECT_EQ(r.statusText, server::ServerProblemText());
        EXPECT_EQ(rec, Member());
        EXPECT_TRUE(Left().isEmpty()) << Left().join(QLatin1Char(' ')).toStdString();
    }
}

// An answer that is not hexadecimal is not an error answer: the guarded filling stops at once and
// the member gets in with the defaults (the checksum and the number lists kept).
TEST_F(ExchangeFaults, LoginAnswerThatIsNotHexadecimal)
{
    SetFault(Endpoint::Login, Fault::NonHex);
    TCUST_INFO rec = Member();
    const server::LoginExchangeResult r =
        server::RunLoginExchange(endpoint(), QStringLiteral("full5"), QStringLiteral("pass5"), rec);
    EXPECT_EQ(r.outcome, server::LoginExchangeResult::Outcome::LoggedIn);
    EXPECT_EQ(r.statusText, QStringLiteral("ZZ12NOT-HEX"));
    TCUST_INFO expected = Member();
    session::ApplyLoginDefaults(expected);
    EXPECT_EQ(rec, expected);
    EXPECT_TRUE(Left().isEmpty());
}

// recommend_get: transport faults show the server problem and give no count; an unreadable
// count is 0 without a message. (Status 500 and an empty answer: tests/server RecommendExchange.)
TEST_F(ExchangeFaults, RecommendGetFaults)
{
    struct Row {
        Fault fault;
        bool serverProblem;
        server::RecommendGetResult::Status status;
    };
    const Row rows[] = {
        {Fault::Hang, true, server::RecommendGetResult::Status::DownloadFailed},
        {Fault::Truncated, true, server::RecommendGetResult::Status::DownloadFailed},
        {Fault::Oversized, true, server::RecommendGetResult::Status::DownloadFailed},
        {Fault::SlowTrickle, true, server::RecommendGetResult::Status::DownloadFailed},
        {Fault::NonHex, false, server::RecommendGetResult::Status::Answered},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.fault));
        SetFault(Endpoint::RecommendGet, row.fault);
        const server::RecommendGetResult r = server::GetRecommendation(endpoint(), Member());
        EXPECT_EQ(r.ShowsServerProblem(), row.serverProblem);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.recno, 0);
        EXPECT_TRUE(Left().isEmpty()) << Left().join(QLatin1Char(' ')).toStdString();
    }
    m_service.stop();
    const server::RecommendGetResult refused = server::GetRecommendation(endpoint(), Member());
    EXPECT_EQ(refused.status, server::RecommendGetResult::Status::DownloadFailed);
    EXPECT_TRUE(Left().isEmpty());
}

// The package: the faults tests/service PackageFaults does not cover (a lying length, status
// 500, truncated, oversized and not-a-package are there).
TEST_F(ExchangeFaults, PackageDownloadThatHangsTricklesOrIsRefused)
{
    for (Fault f : {Fault::Hang, Fault::SlowTrickle}) {
        SCOPED_TRACE(static_cast<int>(f));
        SetFault(Endpoint::Package, f);
        const server::PackageDownload p = server::DownloadPackage(endpoint(), 7);
        EXPECT_EQ(p.status, server::PackageDownload::Status::DownloadFailed);
        EXPECT_EQ(p.transfer.curlCode, CURLE_OPERATION_TIMEDOUT);
        EXPECT_TRUE(p.records.empty());
        EXPECT_TRUE(Left().isEmpty());
    }
    m_service.stop();
    EXPECT_EQ(server::DownloadPackage(endpoint(), 7).status, server::PackageDownload::Status::DownloadFailed);
    EXPECT_TRUE(Left().isEmpty());
}

TEST_F(ExchangeFaults, RecommendSendThatHangsIsSilentAndEmptiesTheMemo)
{
    SetFault(Endpoint::RecommendSend, Fault::Hang);
    QStringList memo{QStringLiteral("01,02,03,04,05,06")};
    EXPECT_EQ(server::SendRecommendation(endpoint(), Member(), true, true, memo).status,
              server::RecommendSendResult::Status::Failed);
    EXPECT_TRUE(memo.isEmpty());
    EXPECT_TRUE(Left().isEmpty());
}

// A full disk while an answer arrives: every exchange fails cleanly and leaves nothing behind.
TEST_F(ExchangeFaults, FullDiskDuringTheDownload)
{
    FileSizeLimit full(64); // every answer here is longer
    ASSERT_TRUE(full.ok());

    TCUST_INFO rec = Member();
    const server::LoginExchangeResult login =
        server::RunLoginExchange(endpoint(), QStringLiteral("full5"), QStringLiteral("pass5"), rec);
    EXPECT_EQ(login.outcome, server::LoginExchangeResult::Outcome::NoAnswer);
    EXPECT_EQ(login.statusText, server::ServerProblemText());
    EXPECT_EQ(rec, Member());
    EXPECT_TRUE(Left().isEmpty());

    const server::PackageDownload p = server::DownloadPackage(endpoint(), 7);
    EXPECT_EQ(p.status, server::PackageDownload::Status::DownloadFailed);
    EXPECT_EQ(p.transfer.curlCode, CURLE_WRITE_ERROR);
    EXPECT_TRUE(Left().isEmpty());
}

// A program folder that cannot hold the scratch files: a clean failure of every exchange.
TEST_F(ExchangeFaults, ProgramFolderThatCannotHoldTheScratchFiles)
{
    m_dir.use(UnwritableFolder(m_dir.path()));
    TCUST_INFO rec = Member();
    const server::LoginExchangeResult login =
        server::RunLoginExchange(endpoint(), QStringLiteral("full5"), QStringLiteral("pass5"), rec);
    EXPECT_EQ(login.outcome, server::LoginExchangeResult::Outcome::NoAnswer);
    EXPECT_EQ(login.statusText, server::ServerProblemText());
    EXPECT_EQ(rec, Member());

    EXPECT_EQ(server::DownloadPackage(endpoint(), 7).status, server::PackageDownload::Status::DownloadFailed);
    const server::RecommendGetResult g = server::GetRecommendation(endpoint(), Member());
    EXPECT_TRUE(g.ShowsServerProblem());
    EXPECT_EQ(g.status, server::RecommendGetResult::Status::DownloadFailed);
    QStringList memo{QStringLiteral("01,02,03,04,05,06")};
    EXPECT_EQ(server::SendRecommendation(endpoint(), Member(), true, true, memo).status,
              server::RecommendSendResult::Status::Failed);
    EXPECT_TRUE(memo.isEmpty());
    EXPECT_EQ(Left(), QStringList{QStringLiteral("not-a-folder")});
}

// A scratch file's name taken by a folder: the answer cannot be put in place, a clean failure,
// and the folder is left alone.
TEST_F(ExchangeFaults, ScratchNameTakenByAFolder)
{
    for (const char* name : {"temp.tmp", "temp.mst", "get.tmp"})
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QLatin1String(name)));
    TCUST_INFO rec = Member();
    const server::LoginExchangeResult login =
        server::RunLoginExchange(endpoint(), QStringLiteral("full5"), QStringLiteral("pass5"), rec);
    EXPECT_EQ(login.outcome, server::LoginExchangeResult::Outcome::NoAnswer);
    EXPECT_EQ(rec, Member());
    EXPECT_EQ(server::DownloadPackage(endpoint(), 7).status, server::PackageDownload::Status::DownloadFailed);
    EXPECT_EQ(server::GetRecommendation(endpoint(), Member()).status,
              server::RecommendGetResult::Status::DownloadFailed);
    EXPECT_EQ(Left(), (QStringList{QStringLiteral("get.tmp"), QStringLiteral("temp.mst"), QStringLiteral("temp.tmp")}));
}

TEST_F(ExchangeFaults, ReadOnlyProgramFolder)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "root writes into a 0555 folder; ProgramFolderThatCannotHoldTheScratchFiles covers it";
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0555), 0);
    const server::PackageDownload p = server::DownloadPackage(endpoint(), 7);
    const server::RecommendGetResult g = server::GetRecommendation(endpoint(), Member());
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    EXPECT_EQ(p.status, server::PackageDownload::Status::DownloadFailed);
    EXPECT_EQ(g.status, server::RecommendGetResult::Status::DownloadFailed);
    EXPECT_TRUE(Left().isEmpty());
}

// An answer of hundreds of megabytes with no declared length: the shipped size bound stops the
// transfer once it is passed, long before the service has sent it all.
TEST(StreamedAnswer, TheSizeBoundStopsAHugeAnswerEarly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr size_t kHuge = size_t{512} << 20;
    std::atomic<size_t> sent{0};
    testsupport::LoopbackServer server;
    server.http().Get("/huge", [&sent](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [&sent](size_t offset, httplib::DataSink& sink) {
            static const std::string chunk(256 * 1024, 'h');
            if (offset >= kHuge) {
                sink.done();
                return true;
            }
            sent = offset + chunk.size();
            return sink.write(chunk.data(), chunk.size());
        });
    });
    ASSERT_TRUE(server.Start());
    const server::TransferLimits shipped = server::DefaultTransferLimits();
    const QString target = dir.filePath(QStringLiteral("get.tmp"));
    EXPECT_EQ(server::DownloadToFile(TestEndpoint(server.BaseUrl(), shipped), server.BaseUrl() + QStringLiteral("huge"),
                                     target)
                  .curlCode,
              CURLE_FILESIZE_EXCEEDED);
    server.Stop();
    EXPECT_LT(sent.load(), static_cast<size_t>(shipped.maxBytes) + (size_t{16} << 20));
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}
