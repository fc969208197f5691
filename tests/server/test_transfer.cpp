// The transport against a real loopback server: answers, refusals, stalls, size limit, redirects,
// certificate verification; and the package download built on it.

#include "endpoints.h"
#include "loopback.h"
#include "package.h"
#include "program_folder.h"
#include "transfer.h"

#include <QDir>
#include <QFile>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace server;

namespace {

// A file that cannot be opened reads as an empty array, so a missing target shows up as a content
// mismatch instead of an error.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Room for every answer; the size bound is small enough to hit on purpose. A request that is meant
// to wait on the total timeout gets the short one of kStallLimits.
constexpr TransferLimits kTestLimits{5000, 30'000, 0, 4096};
// Identical to kTestLimits except for the second field, which kStallLimits' totalTimeoutMs fills;
// the last field, 4096, is the byte bound that /exact meets exactly and /big overshoots.
constexpr TransferLimits kTestStallLimits{5000, testsupport::kStallLimits.totalTimeoutMs, 0, 4096};

// Each test gets a fresh temporary folder and a loopback server whose routes each provoke one kind
// of answer; every download goes to the same target file inside that folder.
class Transfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto& http = m_server.http();
        http.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("line 1\nline 2\n", "text/plain");
        });
        http.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        http.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server error", "text/plain");
        });
        // The handler blocks inside the server, so the client sees an accepted connection that
        // never sends a status line.
        http.Get("/hang", [this](const httplib::Request&, httplib::Response&) { m_server.HangUntilReleased(); });
        http.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            // The first call, at offset 0, sends one byte, so the 200 status and that byte arrive;
            // the next call blocks, leaving the body stalled mid-way.
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                if (offset == 0)
                    return sink.write("x", 1);
                m_server.HangUntilReleased();
                return false;
            });
        });
        http.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 5000 bytes with a Content-Length header, so the size can be known from the header
            // before the body arrives.
            res.set_content(std::string(5000, 'b'), "text/plain");
        });
        http.Get("/bigchunked", [](const httplib::Request&, httplib::Response& res) {
            // No length is announced: 1000-byte chunks follow until offset reaches 20000 (20
            // chunks), so the 4096 bound is crossed during the fifth chunk and can only be caught
            // while the body streams.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 20000) {
                    sink.done();
                    return true;
                }
                const std::string chunk(1000, 'c');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        http.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            // Exactly the 4096-byte bound of kTestLimits, to check that the bound itself is still
            // accepted.
            res.set_content(std::string(4096, 'e'), "text/plain");
        });
        http.Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        // A redirect to itself repeats until the client's redirect limit ends the exchange.
        http.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // A redirect from HTTP to a local file URL, which the transfer must not follow.
        http.Get("/tofile",
                 [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        ASSERT_TRUE(m_server.Start());
        // The endpoint is built only after Start, from the running server's BaseUrl.
        m_endpoint = testsupport::TestEndpoint(m_server.BaseUrl(), kTestLimits);
    }
    void TearDown() override { m_server.Stop(); }
    // BaseUrl ends with a slash, so the path's leading slash is dropped: "/ok" becomes BaseUrl +
    // "ok".
    QString Url(const char* path) const { return m_server.BaseUrl() + QLatin1String(path).mid(1); }
    TransferStatus Download(const QString& url, const TransferWatch& watch = {}) const
    {
        return DownloadToFile(m_endpoint, url, Target(), watch);
    }
    // Works on a copy of the endpoint, so a row's limits do not carry into m_endpoint or later
    // downloads.
    TransferStatus DownloadWithin(const TransferLimits& limits, const QString& url) const
    {
        Endpoint endpoint = m_endpoint;
        endpoint.limits = limits;
        return DownloadToFile(endpoint, url, Target());
    }
    // Every download in a test writes to this one path, so each exchange either replaces the
    // previous file or must remove it.
    QString Target() const { return m_dir.filePath(QStringLiteral("answer.tmp")); }
    // Nothing but the target (on success) may be left in the folder.
    QStringList Leftovers() const { return QDir(m_dir.path()).entryList(QDir::Files); }

    QTemporaryDir m_dir;
    testsupport::LoopbackServer m_server;
    Endpoint m_endpoint;
};

} // namespace

TEST_F(Transfer, SuccessWritesTheBody)
{
    const TransferStatus ok = Download(Url("/ok"));
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.curlCode, 0);
    EXPECT_EQ(ok.httpStatus, 200);
    EXPECT_TRUE(ok.reason.isEmpty());
    EXPECT_EQ(ReadAll(Target()), QByteArray("line 1\nline 2\n"));
    // The folder holds the target and nothing else, so no partial or scratch file is left beside
    // it.
    EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("answer.tmp")});

    // An answer of exactly the size bound is accepted; a later answer replaces the file.
    EXPECT_TRUE(Download(Url("/exact")).ok());
    EXPECT_EQ(ReadAll(Target()).size(), 4096);
}

TEST_F(Transfer, RedirectsAreFollowedOverHttpOnly)
{
    EXPECT_TRUE(Download(Url("/old")).ok());
    EXPECT_EQ(ReadAll(Target()), QByteArray("line 1\nline 2\n"));
    EXPECT_EQ(Download(Url("/loop")).curlCode, CURLE_TOO_MANY_REDIRECTS);
    EXPECT_FALSE(Download(Url("/tofile")).ok());
    // The file written by the /old download is gone as well: a failed download removes an existing
    // target, not just its own partial data.
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(Transfer, FailuresLeaveNoFile)
{
    struct Row {
        const char* name;
        QString url;
        int curlCode; // -1: any non-zero
        long httpStatus;
        // A reference to one of the file-scope constants, which live for the whole program.
        const TransferLimits& limits;
    };
    // httpStatus is 0 where no HTTP answer arrived and 200 where the headers came but the body
    // failed; "not a URL" accepts any non-zero curl code.
    const Row rows[] = {
        {"404", Url("/missing"), 0, 404, kTestLimits},
        {"500", Url("/broken"), 0, 500, kTestLimits},
        {"accepts and never answers", Url("/hang"), CURLE_OPERATION_TIMEDOUT, 0, kTestStallLimits},
        {"stalls in the middle of the body", Url("/trickle"), CURLE_OPERATION_TIMEDOUT, 200, kTestStallLimits},
        {"too large, length announced", Url("/big"), CURLE_FILESIZE_EXCEEDED, 200, kTestLimits},
        {"too large, chunked", Url("/bigchunked"), CURLE_FILESIZE_EXCEEDED, 200, kTestLimits},
        {"not a URL", QStringLiteral("::nonsense"), -1, 0, kTestLimits},
        {"other scheme", QStringLiteral("file:///etc/passwd"), CURLE_UNSUPPORTED_PROTOCOL, 0, kTestLimits},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A stale file from an earlier exchange must not survive a failed one.
        QFile stale(Target());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
        stale.close();
        const TransferStatus st = DownloadWithin(r.limits, r.url);
        EXPECT_FALSE(st.ok());
        if (r.curlCode < 0)
            EXPECT_NE(st.curlCode, 0);
        else
            EXPECT_EQ(st.curlCode, r.curlCode);
        EXPECT_EQ(st.httpStatus, r.httpStatus);
        EXPECT_FALSE(st.reason.isEmpty());
        // On failure, the listing of what remains is printed so the leftover file can be
        // identified.
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(Transfer, RefusedConnection)
{
    // The URL is taken while the server still runs; once it stops, nothing listens on that port.
    const QString url = Url("/ok");
    m_server.Stop();
    EXPECT_EQ(Download(url).curlCode, CURLE_COULDNT_CONNECT);
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(Transfer, LowSpeedRuleCutsAStalledTransfer)
{
    // The low-speed window is 1 second and the total timeout 60 s, so the timeout code can only
    // come from the low-speed rule once /trickle stops after its first byte.
    m_endpoint.limits = {1000, 60'000, 1, 4096};
    EXPECT_EQ(Download(Url("/trickle")).curlCode, CURLE_OPERATION_TIMEDOUT);
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(Transfer, AWatchFollowsTheBodyAndItsCancelEndsAWaitingTransfer)
{
    qint64 lastReceived = -1, lastTotal = -1;
    TransferWatch watch;
    watch.progress = [&](qint64 received, qint64 total) {
        lastReceived = received;
        lastTotal = total;
    };
    EXPECT_TRUE(Download(Url("/exact"), watch).ok());
    // /exact announces its length, so the last callback reports the total as 4096 along with 4096
    // bytes received.
    EXPECT_EQ(lastReceived, 4096);
    EXPECT_EQ(lastTotal, 4096);

    // A service that accepts and never answers: the flag, set from another thread, ends the wait
    // long before any limit would.
    m_endpoint.limits = {1000, 60'000, 60, 4096};
    // Atomic because the canceller thread writes it while the transfer thread reads it.
    std::atomic<bool> cancel{false};
    TransferWatch stop;
    stop.cancel = &cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Download(Url("/hang"), stop).curlCode, CURLE_ABORTED_BY_CALLBACK);
    // The thread is joined before the elapsed-time check, so it never outlives the flag it
    // captures by reference.
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST(TransferLimits, DefaultsAreBounded)
{
    const TransferLimits d = DefaultTransferLimits();
    EXPECT_GT(d.connectTimeoutMs, 0);
    EXPECT_GT(d.totalTimeoutMs, 0);
    EXPECT_GT(d.lowSpeedSeconds, 0);
    EXPECT_GE(d.maxBytes, static_cast<qint64>(kMaxPackageBytes / 8)); // a package fits
}

namespace {

// A self-signed certificate for 127.0.0.1, written as PEM files into dir.
bool MakeCertificate(const QString& dir, QString& certPath, QString& keyPath)
{
    EVP_PKEY* key = EVP_EC_gen("P-256"); // quick to make, unlike an RSA key
    X509* cert = X509_new();
    if (!key || !cert)
        return false;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from one minute in the past to one hour ahead, so the start time is already reached
    // when the server starts.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // The issuer is the subject itself, which makes the certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject of the extension context are both this certificate.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    // Marked as a CA so the same file can serve as the trust anchor passed in caFile.
    X509_EXTENSION* bc = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(cert, san, -1);
    X509_add_ext(cert, bc, -1);
    X509_EXTENSION_free(san);
    X509_EXTENSION_free(bc);
    X509_sign(cert, key, EVP_sha256());

    certPath = dir + QStringLiteral("/cert.pem");
    keyPath = dir + QStringLiteral("/key.pem");
    FILE* cf = fopen(QFile::encodeName(certPath).constData(), "wb");
    FILE* kf = fopen(QFile::encodeName(keyPath).constData(), "wb");
    // True only if both files opened and both PEM writes succeeded.
    const bool ok =
        cf && kf && PEM_write_X509(cf, cert) && PEM_write_PrivateKey(kf, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (cf)
        fclose(cf);
    if (kf)
        fclose(kf);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

} // namespace

TEST(TransferTls, CertificateIsVerified)
{
    QTemporaryDir certDir, outDir;
    QString cert, key;
    ASSERT_TRUE(MakeCertificate(certDir.path(), cert, key));
    testsupport::LoopbackServer server(
        std::make_unique<httplib::SSLServer>(QFile::encodeName(cert).constData(), QFile::encodeName(key).constData()));
    server.http().Get("/ok",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    ASSERT_TRUE(server.Start());
    Endpoint endpoint = testsupport::TestEndpoint(server.BaseUrl("https"));
    const QString target = outDir.filePath(QStringLiteral("a.tmp"));
    const QString url = server.BaseUrl("https") + QStringLiteral("ok");

    // Without a caFile the self-signed certificate is not trusted, and no file is written.
    EXPECT_EQ(DownloadToFile(endpoint, url, target).curlCode, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_FALSE(QFile::exists(target));

    // Trusting the server's own certificate makes the same request succeed.
    endpoint.caFile = cert;
    EXPECT_TRUE(DownloadToFile(endpoint, url, target).ok());
    EXPECT_EQ(ReadAll(target), QByteArray("secret"));

    // A trusted HTTPS answer that redirects to plain HTTP is not followed.
    testsupport::LoopbackServer plain;
    plain.http().Get(
        "/plain", [](const httplib::Request&, httplib::Response& res) { res.set_content("in clear", "text/plain"); });
    ASSERT_TRUE(plain.Start());
    // BaseUrl ends with a slash, so "plain" completes the path; the string is captured by value
    // into the redirect handler.
    const std::string plainUrl = plain.BaseUrl("http").toStdString() + "plain";
    server.http().Get("/down",
                      [plainUrl](const httplib::Request&, httplib::Response& res) { res.set_redirect(plainUrl); });
    const QString downgraded = outDir.filePath(QStringLiteral("b.tmp"));
    // The redirect from HTTPS to plain HTTP ends in CURLE_UNSUPPORTED_PROTOCOL, and the target is
    // not created.
    EXPECT_EQ(DownloadToFile(endpoint, server.BaseUrl("https") + QStringLiteral("down"), downgraded).curlCode,
              CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_FALSE(QFile::exists(downgraded));
    plain.Stop();
}

// The package download through "temp.mst" beside a temporary program folder.
class PackageDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The leading ".*" matches any prefix, including the doubled slash that the package
        // request sends.
        m_server.http().Get(".*/bbs/download_direct\\.php",
                            [this](const httplib::Request& req, httplib::Response& res) {
                                m_server.Record(req);
                                // Joins the three query values with "/", so one string comparison
                                // checks all of them.
                                m_query = req.get_param_value("bo_table") + "/" + req.get_param_value("wr_id") + "/" +
                                          req.get_param_value("no");
                                // m_status and m_body are read when each request arrives, so a
                                // test can change them between downloads.
                                res.status = m_status;
                                res.set_content(m_body.toStdString(), "application/octet-stream");
                            });
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override { m_server.Stop(); }
    PackageDownload Download(int fileId) const
    {
        return DownloadPackage(testsupport::TestEndpoint(m_server.BaseUrl()), fileId);
    }
    // temp.mst is the scratch file the package download uses in the program folder; it must be
    // gone after every outcome.
    bool ScratchExists() const { return QFile::exists(m_dir.filePath(QStringLiteral("temp.mst"))); }

    testsupport::ProgramFolder m_dir;
    testsupport::LoopbackServer m_server;
    int m_status = 200;
    QByteArray m_body;
    std::string m_query;
};

TEST_F(PackageDownloadTest, DownloadsUnpacksAndDeletesTheScratchFile)
{
    // Eighteen bytes, meaning three records of six numbers each.
    const std::vector<uint8_t> records = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 40, 41, 42, 43, 44, 45};
    m_body = MakePackageFile(records);
    const PackageDownload d = Download(31);
    EXPECT_EQ(d.status, PackageDownload::Status::Ok);
    EXPECT_TRUE(d.transfer.ok());
    EXPECT_TRUE(d.reason.isEmpty());
    EXPECT_EQ(d.records, records);
    // bo_table is admin_value, wr_id carries the file id 31, and no is 0.
    EXPECT_EQ(m_query, "admin_value/31/0");
    // The request path keeps a doubled slash, and that exact path is what the client sends.
    EXPECT_EQ(m_server.lastPath, "//bbs/download_direct.php");
    EXPECT_FALSE(ScratchExists());
}

TEST_F(PackageDownloadTest, FailuresByKind)
{
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        PackageDownload::Status expected;
        const char* problem; // what the reason names
    };
    // 600 bytes of the value 9 are packed, then the last byte is cut, so the package's block
    // length no longer matches its data.
    QByteArray damaged = MakePackageFile(std::vector<uint8_t>(600, 9));
    damaged.chop(1);
    const Row rows[] = {
        {"not found", 404, QByteArray("no"), PackageDownload::Status::DownloadFailed, "HTTP status 404"},
        {"damaged package", 200, damaged, PackageDownload::Status::UnpackFailed, "not unpacked: block length"},
        {"empty answer", 200, QByteArray(), PackageDownload::Status::UnpackFailed, "not unpacked: package shorter"},
        {"package of 0 bytes", 200, MakePackageFile({}), PackageDownload::Status::Ok, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        m_status = r.status;
        m_body = r.body;
        const PackageDownload d = Download(5);
        EXPECT_EQ(d.status, r.expected);
        // The HTTP status matches the row even for unpack failures, because the transfer itself
        // succeeded.
        EXPECT_EQ(d.transfer.httpStatus, r.status);
        EXPECT_TRUE(d.reason.contains(QLatin1String(r.problem))) << d.reason.toStdString();
        // The reason is empty exactly when the status is Ok.
        EXPECT_EQ(d.reason.isEmpty(), r.expected == PackageDownload::Status::Ok);
        EXPECT_TRUE(d.records.empty());
        // The scratch file is removed after failures too, not only after a successful unpack.
        EXPECT_FALSE(ScratchExists());
    }
}

TEST_F(PackageDownloadTest, NoPackageMeansNoRequest)
{
    // A file id of 0 means there is no package: the result is Ok with no records, and the server
    // is never contacted.
    const PackageDownload d = Download(0);
    EXPECT_EQ(d.status, PackageDownload::Status::Ok);
    EXPECT_TRUE(d.records.empty());
    EXPECT_EQ(m_server.hits, 0);
}
