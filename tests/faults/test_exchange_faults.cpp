// The exchanges with the service under faults of the disk and of the service, against the
// service double over real sockets. Every case checks the outcome the caller shows, that the
// session record is unchanged where the exchange must not touch it, and that the program folder
// holds nothing afterwards (no scratch file, no partial download).

#include "fault_support.h"

#include "service_double.h"

#include "../server/loopback.h"

#include "config.h"
#include "login.h"
#include "package.h"
#include "paths.h"
#include "recommend.h"
#include "transfer.h"

#include <QTemporaryDir>
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace faults;

namespace {

// Short enough to keep the hanging and trickling cases quick, long enough for a loaded machine.
constexpr server::TransferLimits kLimits{2000, 1500, 1, 1 << 20};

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
        m_folder = m_dir.path();
        session::SetProgramFolderForTests(m_folder);
        server::SetTransferLimitsForTests(kLimits);
        ASSERT_TRUE(m_service.start()) << m_service.errorString().toStdString();
    }
    void TearDown() override
    {
        m_service.stop();
        server::SetTransferLimitsForTests(server::DefaultTransferLimits());
        session::SetProgramFolderForTests(QString());
    }
    void UseFolder(const QString& folder)
    {
        m_folder = folder;
        session::SetProgramFolderForTests(folder);
    }
    void SetFault(service::Endpoint e, service::Fault f)
    {
        service::FaultSettings s;
        s.fault = f;
        s.hangMs = 30000;              // far beyond the total timeout
        s.trickleDelayMs = 400;        // a byte now and then: only the total timeout ends it
        s.oversizedBytes = 400u << 20; // hundreds of megabytes
        m_service.setFault(e, s);
    }
    QString base() const { return m_service.baseUrl(); }
    QStringList Left() const { return Entries(m_dir.path()); }

    QTemporaryDir m_dir;
    QString m_folder;
    service::ServiceDouble m_service;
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
        const server::LoginExchangeResult r = server::RunLoginExchange(
            base(), QStringLiteral("full5"), QStringLiteral("pass5"), server::SharedKey(), rec);
        EXPECT_EQ(r.outcome, server::LoginExchangeResult::NoAnswer);
        EXPECT_NE(r.transferCode, 0);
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
        server::RunLoginExchange(base(), QStringLiteral("full5"), QStringLiteral("pass5"), server::SharedKey(), rec);
    EXPECT_EQ(r.outcome, server::LoginExchangeResult::LoggedIn);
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
        bool ok;
        server::RecommendGetResult::Status status;
    };
    const Row rows[] = {
        {Fault::Hang, false, server::RecommendGetResult::DownloadFailed},
        {Fault::Truncated, false, server::RecommendGetResult::DownloadFailed},
        {Fault::Oversized, false, server::RecommendGetResult::DownloadFailed},
        {Fault::SlowTrickle, false, server::RecommendGetResult::DownloadFailed},
        {Fault::NonHex, true, server::RecommendGetResult::Answered},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.fault));
        SetFault(Endpoint::RecommendGet, row.fault);
        const server::RecommendGetResult r = server::GetRecommendation(base(), Member(), server::SharedKey());
        EXPECT_EQ(r.ok, row.ok);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.recno, 0);
        EXPECT_TRUE(Left().isEmpty()) << Left().join(QLatin1Char(' ')).toStdString();
    }
    m_service.stop();
    const server::RecommendGetResult refused = server::GetRecommendation(base(), Member(), server::SharedKey());
    EXPECT_EQ(refused.status, server::RecommendGetResult::DownloadFailed);
    EXPECT_TRUE(Left().isEmpty());
}

// The package: the faults tests/service PackageFaults does not cover (a lying length, status
// 500, truncated, oversized and not-a-package are there).
TEST_F(ExchangeFaults, PackageDownloadThatHangsTricklesOrIsRefused)
{
    for (Fault f : {Fault::Hang, Fault::SlowTrickle}) {
        SCOPED_TRACE(static_cast<int>(f));
        SetFault(Endpoint::Package, f);
        const server::PackageDownload p = server::DownloadPackage(base(), 7);
        EXPECT_EQ(p.status, server::PackageDownload::DownloadFailed);
        EXPECT_TRUE(p.records.empty());
        EXPECT_TRUE(Left().isEmpty());
    }
    m_service.stop();
    EXPECT_EQ(server::DownloadPackage(base(), 7).status, server::PackageDownload::DownloadFailed);
    EXPECT_TRUE(Left().isEmpty());
}

TEST_F(ExchangeFaults, RecommendSendThatHangsIsSilentAndEmptiesTheMemo)
{
    SetFault(Endpoint::RecommendSend, Fault::Hang);
    QStringList memo{QStringLiteral("01,02,03,04,05,06")};
    EXPECT_FALSE(server::SendRecommendation(base(), Member(), true, true, memo));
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
        server::RunLoginExchange(base(), QStringLiteral("full5"), QStringLiteral("pass5"), server::SharedKey(), rec);
    EXPECT_EQ(login.outcome, server::LoginExchangeResult::NoAnswer);
    EXPECT_EQ(login.statusText, server::ServerProblemText());
    EXPECT_EQ(rec, Member());
    EXPECT_TRUE(Left().isEmpty());

    const server::PackageDownload p = server::DownloadPackage(base(), 7);
    EXPECT_EQ(p.status, server::PackageDownload::DownloadFailed);
    EXPECT_TRUE(Left().isEmpty());
}

// A program folder that cannot hold the scratch files: a clean failure of every exchange.
TEST_F(ExchangeFaults, ProgramFolderThatCannotHoldTheScratchFiles)
{
    UseFolder(UnwritableFolder(m_dir));
    TCUST_INFO rec = Member();
    const server::LoginExchangeResult login =
        server::RunLoginExchange(base(), QStringLiteral("full5"), QStringLiteral("pass5"), server::SharedKey(), rec);
    EXPECT_EQ(login.outcome, server::LoginExchangeResult::NoAnswer);
    EXPECT_EQ(login.statusText, server::ServerProblemText());
    EXPECT_EQ(rec, Member());

    EXPECT_EQ(server::DownloadPackage(base(), 7).status, server::PackageDownload::DownloadFailed);
    const server::RecommendGetResult g = server::GetRecommendation(base(), Member(), server::SharedKey());
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(g.status, server::RecommendGetResult::DownloadFailed);
    QStringList memo{QStringLiteral("01,02,03,04,05,06")};
    EXPECT_FALSE(server::SendRecommendation(base(), Member(), true, true, memo));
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
        server::RunLoginExchange(base(), QStringLiteral("full5"), QStringLiteral("pass5"), server::SharedKey(), rec);
    EXPECT_EQ(login.outcome, server::LoginExchangeResult::NoAnswer);
    EXPECT_EQ(rec, Member());
    EXPECT_EQ(server::DownloadPackage(base(), 7).status, server::PackageDownload::DownloadFailed);
    EXPECT_EQ(server::GetRecommendation(base(), Member(), server::SharedKey()).status,
              server::RecommendGetResult::DownloadFailed);
    EXPECT_EQ(Left(), (QStringList{QStringLiteral("get.tmp"), QStringLiteral("temp.mst"), QStringLiteral("temp.tmp")}));
}

TEST_F(ExchangeFaults, ReadOnlyProgramFolder)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "root writes into a 0555 folder; ProgramFolderThatCannotHoldTheScratchFiles covers it";
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0555), 0);
    const server::PackageDownload p = server::DownloadPackage(base(), 7);
    const server::RecommendGetResult g = server::GetRecommendation(base(), Member(), server::SharedKey());
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    EXPECT_EQ(p.status, server::PackageDownload::DownloadFailed);
    EXPECT_EQ(g.status, server::RecommendGetResult::DownloadFailed);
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
    server::SetTransferLimitsForTests(shipped);
    const QString target = dir.filePath(QStringLiteral("get.tmp"));
    EXPECT_EQ(server::DownloadToFile(server.BaseUrl() + QStringLiteral("huge"), target), CURLE_FILESIZE_EXCEEDED);
    server.Stop();
    EXPECT_LT(sent.load(), static_cast<size_t>(shipped.maxBytes) + (size_t{16} << 20));
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}
