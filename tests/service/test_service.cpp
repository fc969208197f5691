// The service double over real sockets, driven by the program's own transfer and decoding code.

#include "service_double.h"
#include "test_certificates.h"

#include "codec.h"
#include "endpoints.h"
#include "login.h"
#include "package.h"
#include "program_folder.h"
#include "recommend.h"
#include "transfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <curl/curl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Turns UTF-8 literals, such as the Korean answer texts, into QString.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The double reports construction problems through errorString, so they are checked before
        // it starts.
        ASSERT_TRUE(m_service.errorString().isEmpty()) << m_service.errorString().toStdString();
        ASSERT_TRUE(m_service.start());
    }
    void TearDown() override { m_service.stop(); }
    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The default bound of 1 << 20 bytes (1 MiB) lies below the 2 MiB and 3 MiB oversized faults
    // used later.
    server::Endpoint endpoint(const server::TransferLimits& limits = {5000, 30000, 0, 1 << 20}) const
    {
        return testsupport::TestEndpoint(m_service, limits);
    }
    // The whole login as the window runs it, for a fresh record.
    TCUST_INFO login(const QString& id, const QString& pw, server::LoginExchangeResult* outcome = nullptr)
    {
        TCUST_INFO rec;
        const server::LoginExchangeResult r = server::RunLoginExchange(endpoint(), id, pw, rec);
        if (outcome)
            *outcome = r;
        return rec;
    }

    testsupport::ProgramFolder m_dir;
    service::ServiceDouble m_service;
};

TEST(ServiceData, BundledFileHasEveryLevelAndTheirPackages)
{
    service::ServiceData data;
    QString error;
    ASSERT_TRUE(service::LoadServiceData(service::DefaultDataDir() + QStringLiteral("/members.txt"), data, &error))
        << error.toStdString();
    for (int level : {2, 3, 4, 5}) {
        const auto it = std::find_if(data.members.begin(), data.members.end(), [&](const service::Member& m) {
            return m.level == level && m.status == service::MemberStatus::Active;
        });
        ASSERT_NE(it, data.members.end()) << "no active member of level " << level;
        // Only members of level 4 and above that have a non-zero file id must have a package, and
        // that package must hold at least 1000 records.
        if (level >= 4 && it->fileId != 0) {
            ASSERT_TRUE(data.packages.count(it->fileId));
            EXPECT_GE(data.packages.at(it->fileId).recordCount, 1000);
        }
    }
}

TEST(ServiceData, MalformedLinesAreReported)
{
    QStringList errors;
    const service::ServiceData data =
        service::ParseServiceData(QStringLiteral("member|a|b|active|3\n"                   // too few fields
                                                 "member|a|b|sleeping|3|u|n|1|0|0||||||\n" // unknown status
                                                 "package|7|many|1\n"
                                                 "recommend|12|50\n"),
                                  &errors);
    // Three of the four lines are reported, yet the well-formed recommend line still takes effect
    // and sets set 12 to 50.
    EXPECT_EQ(errors.size(), 3);
    EXPECT_TRUE(data.members.empty());
    EXPECT_EQ(data.recommendCounts.at(12), 50);
}

TEST(ServiceData, RandomRecordsAreValidDistinctAndSeeded)
{
    const std::vector<uint8_t> a = service::MakeRandomRecords(2000, 99);
    // 2000 records of six bytes each, 12000 bytes in all.
    ASSERT_EQ(a.size(), 2000u * 6);
    std::set<std::vector<uint8_t>> seen;
    for (size_t i = 0; i < a.size(); i += 6) {
        for (size_t k = 0; k < 6; ++k) {
            ASSERT_GE(a[i + k], 1);
            ASSERT_LE(a[i + k], 45);
            if (k) {
                // Strictly ascending numbers also mean no number repeats within a record.
                ASSERT_LT(a[i + k - 1], a[i + k]) << "record " << i / 6;
            }
        }
        seen.insert(std::vector<uint8_t>(a.begin() + i, a.begin() + i + 6));
    }
    // All 2000 records differ; the same seed gives the same output and another seed a different
    // one.
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_EQ(service::MakeRandomRecords(2000, 99), a);
    EXPECT_NE(service::MakeRandomRecords(2000, 100), a);
}

// The double scrambles UTF-8 the way the program unscrambles it.
TEST(ServiceAnswer, ScrambledLinesDecodeBack)
{
    const QString key = QStringLiteral("K3y-0f-12chr");
    // The empty text is included, so an empty answer also round-trips.
    for (const QString& text : {QString(), S("이조건|조건회원|3|500|0|0"), S("fix_no:1,2\nview_fix_cool_no:ON")}) {
        const QByteArray line = service::ScrambleAnswerLine(text, key);
        // A scrambled line has no lowercase letters.
        EXPECT_EQ(line, line.toUpper());
        // The line is read as Latin-1 text, and the optional holds the unscrambled bytes, which
        // are then decoded as UTF-8.
        const std::optional<QString> bytes = server::ReadAnswerLine(QString::fromLatin1(line), key);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(server::DecodeUtf8Text(*bytes), text);
    }
}

TEST_F(ServiceTest, LoginAnswersFillTheRecord)
{
    server::LoginExchangeResult r;
    TCUST_INFO rec = login(QStringLiteral("full5"), QStringLiteral("pass5"), &r);
    EXPECT_EQ(r.outcome, server::LoginExchangeResult::Outcome::LoggedIn);
    EXPECT_EQ(rec.nickname, S("전문회원"));
    EXPECT_EQ(rec.level, 5);
    EXPECT_EQ(rec.file_id, 8);
    EXPECT_EQ(rec.recommend_johap_no, 13);
    EXPECT_EQ(rec.cut_lotto_no, 1101);
    // temp.tmp is the login answer's scratch file; it must not remain after the exchange.
    EXPECT_FALSE(QFile::exists(file("temp.tmp")));

    rec = login(QStringLiteral("gone"), QStringLiteral("gone1"), &r);
    EXPECT_EQ(r.outcome, server::LoginExchangeResult::Outcome::ErrorAnswer);
    // The "gone" member is refused with the wrong-password kind of error.
    EXPECT_EQ(r.errorKind, server::LoginErrorKind::WrongPassword);
}

TEST_F(ServiceTest, WrongChecksumIsRefused)
{
    m_service.setExpectedChecksum(0x12345678u);
    TCUST_INFO rec;
    // Off by one from the expected checksum, so the double answers with an error text.
    rec.key_crc = 0x12345679u;
    server::LoginExchangeResult r =
        server::RunLoginExchange(endpoint(), QStringLiteral("cond3"), QStringLiteral("pass3"), rec);
    EXPECT_EQ(r.outcome, server::LoginExchangeResult::Outcome::ErrorAnswer);
    EXPECT_TRUE(r.statusText.contains(S("접근이")));
    rec.key_crc = 0x12345678u;
    r = server::RunLoginExchange(endpoint(), QStringLiteral("cond3"), QStringLiteral("pass3"), rec);
    EXPECT_EQ(r.outcome, server::LoginExchangeResult::Outcome::LoggedIn);
    // The last login request carries the checksum as the digits 12345678, after the id and
    // password, separated by "|".
    EXPECT_EQ(m_service.loginRequests().constLast(), QStringLiteral("cond3|pass3|12345678"));
}

TEST_F(ServiceTest, PackageIsDownloadedUnpackedAndCounted)
{
    const server::PackageDownload p = server::DownloadPackage(endpoint(), 7);
    ASSERT_EQ(p.status, server::PackageDownload::Status::Ok);
    // Each record is six bytes, so this is 3000 records.
    EXPECT_EQ(p.records.size() / 6, 3000u);
    EXPECT_EQ(p.records, m_service.packageRecords(7));
    EXPECT_FALSE(QFile::exists(file("temp.mst")));
}

TEST_F(ServiceTest, PackageFaults)
{
    struct Row {
        const char* name;
        service::Fault fault;
        int wrId;
        server::PackageDownload::Status expected;
    };
    const Row rows[] = {
        {"lying length", service::Fault::LyingLength, 8, server::PackageDownload::Status::UnpackFailed},
        {"not a package", service::Fault::NonHex, 8, server::PackageDownload::Status::UnpackFailed},
        {"status 500", service::Fault::Status500, 8, server::PackageDownload::Status::DownloadFailed},
        {"truncated", service::Fault::Truncated, 8, server::PackageDownload::Status::DownloadFailed},
        {"oversized", service::Fault::Oversized, 8, server::PackageDownload::Status::DownloadFailed},
        {"no such entry", service::Fault::None, 999, server::PackageDownload::Status::DownloadFailed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        service::FaultSettings f;
        f.fault = row.fault;
        // 3 MiB is larger than the 1 MiB bound of the default endpoint, so the oversized answer
        // fails as a download.
        f.oversizedBytes = 3u << 20;
        // Each row sets a fresh FaultSettings on the package endpoint before downloading.
        m_service.setFault(service::Endpoint::Package, f);
        const server::PackageDownload p = server::DownloadPackage(endpoint(), row.wrId);
        EXPECT_EQ(p.status, row.expected);
        EXPECT_TRUE(p.records.empty());
        EXPECT_FALSE(QFile::exists(file("temp.mst")));
    }
}

TEST_F(ServiceTest, RecommendGetCounts)
{
    TCUST_INFO rec;
    rec.recommend_johap_no = 12;
    server::RecommendGetResult r = server::GetRecommendation(endpoint(), rec);
    EXPECT_EQ(r.status, server::RecommendGetResult::Status::Answered);
    EXPECT_EQ(r.recno, 50);
    m_service.setRecommendCount(12, 0);
    // After the count for set 12 is set to 0, the answer becomes 0.
    EXPECT_EQ(server::GetRecommendation(endpoint(), rec).recno, 0);
    // No set is known, so recno is 0.
    rec.recommend_johap_no = -1; // a short login answer's default: unknown set, none to show
    EXPECT_EQ(server::GetRecommendation(endpoint(), rec).recno, 0);
    EXPECT_FALSE(QFile::exists(file("get.tmp")));
}

TEST_F(ServiceTest, RecommendSendIsRecordedWithTheExactValues)
{
    TCUST_INFO rec;
    // The id contains '#', '&', '=', ' ' and '+', so it reaches the double unchanged only if the
    // request encodes them.
    rec.login_id = QStringLiteral("a#b&c=d e+f");
    rec.file_id = 8;
    rec.recommend_recno = 120;
    rec.recommend_johap_no = -1;
    rec.cut_lotto_no = 1101;
    QStringList shown{QStringLiteral("01,02,03,04,05,06"), QStringLiteral("07,08,09,10,11,12"),
                      QStringLiteral("40,41,42,43,44,45")};
    EXPECT_EQ(server::SendRecommendation(endpoint(), rec, true, true, shown).status,
              server::RecommendSendResult::Status::Sent);
    // SendRecommendation empties the list it was given once the report is sent.
    EXPECT_TRUE(shown.isEmpty());
    const std::vector<service::RecommendReport> reports = m_service.recommendReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].loginId, rec.login_id);
    // -1 and 1101 reach the double as their decimal text.
    EXPECT_EQ(reports[0].recommendJohapNo, QStringLiteral("-1"));
    EXPECT_EQ(reports[0].cutLottoNo, QStringLiteral("1101"));
    // The shown lines are joined with "/" in their original order.
    EXPECT_EQ(reports[0].list, QStringLiteral("01,02,03,04,05,06/07,08,09,10,11,12/40,41,42,43,44,45"));
    EXPECT_FALSE(QFile::exists(file("get.tmp")));
}

// Faults seen through the one transfer function: always a failure, never a file left behind.
TEST_F(ServiceTest, TransferFaultsLeaveNoFile)
{
    const QString url = m_service.baseUrl() + QStringLiteral("/recommend_get.php?key=00");
    for (service::Fault fault : {service::Fault::Hang, service::Fault::Status500, service::Fault::Truncated,
                                 service::Fault::Oversized, service::Fault::SlowTrickle}) {
        SCOPED_TRACE(static_cast<int>(fault));
        service::FaultSettings f;
        f.fault = fault;
        f.oversizedBytes = 2u << 20;
        f.trickleDelayMs = 50; // a byte now and then: the total timeout ends it
        m_service.setFault(service::Endpoint::RecommendGet, f);
        // kStallLimits' short total timeout ends the Hang and SlowTrickle faults, and the 2 MiB
        // oversized answer exceeds the 1 MiB bound.
        EXPECT_FALSE(server::DownloadToFile(endpoint(testsupport::kStallLimits), url, file("get.tmp")).ok());
        EXPECT_FALSE(QFile::exists(file("get.tmp")));
    }
    m_service.clearFaults();
    // With the faults cleared, the same request succeeds, so the failures above came from the
    // faults.
    EXPECT_TRUE(server::DownloadToFile(endpoint(), url, file("get.tmp")).ok());
}

TEST_F(ServiceTest, StoppedServiceRefusesAndRestartsOnTheSamePort)
{
    const QString url = m_service.baseUrl() + QStringLiteral("/recommend_get.php?key=00");
    // The port is kept so start(port) can reopen the same base URL.
    const int port = m_service.port();
    m_service.stop();
    EXPECT_FALSE(server::DownloadToFile(endpoint(), url, file("get.tmp")).ok());
    ASSERT_TRUE(m_service.start(port));
    EXPECT_TRUE(server::DownloadToFile(endpoint(), url, file("get.tmp")).ok());
}

TEST(ServiceHttps, OnlyTheTrustedCertificateIsAccepted)
{
    QTemporaryDir dir, otherDir;
    service::TestCertificates certs, other;
    QString error;
    ASSERT_TRUE(service::MakeTestCertificates(dir.path(), certs, &error)) << error.toStdString();
    // A second, independent set of certificates provides a CA the server's certificate does not
    // chain to.
    ASSERT_TRUE(service::MakeTestCertificates(otherDir.path(), other, &error)) << error.toStdString();

    service::ServiceOptions options;
    options.certFile = certs.serverCert;
    options.keyFile = certs.serverKey;
    service::ServiceDouble https(options);
    ASSERT_TRUE(https.start()) << https.errorString().toStdString();
    ASSERT_TRUE(https.baseUrl().startsWith(QStringLiteral("https://127.0.0.1:")));
    server::Endpoint endpoint = testsupport::TestEndpoint(https);
    const QString url = https.baseUrl() + QStringLiteral("/recommend_get.php?key=00");
    const QString out = dir.filePath(QStringLiteral("get.tmp"));

    // The system store does not know the test CA.
    EXPECT_EQ(server::DownloadToFile(endpoint, url, out).curlCode, CURLE_PEER_FAILED_VERIFICATION);
    endpoint.caFile = other.caCert; // another CA
    EXPECT_EQ(server::DownloadToFile(endpoint, url, out).curlCode, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_FALSE(QFile::exists(out));
    endpoint.caFile = certs.caCert;
    EXPECT_TRUE(server::DownloadToFile(endpoint, url, out).ok());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The body is the double's answer to this request, "0\r\n".
    EXPECT_EQ(f.readAll(), QByteArray("0\r\n"));
}

} // namespace

int main(int argc, char** argv)
{
    // A QCoreApplication exists for the whole run, created before googletest parses its flags.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
