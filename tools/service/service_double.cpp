#include "service_double.h"

#include "codec.h"
#include "endpoint.h"
#include "package.h"

#include <httplib.h>

#include <QDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace service {
namespace {

const char* kText = "text/plain; charset=utf-8";

QByteArray ErrorLine(const char* utf8Words)
{
    return QByteArray("ERROR: ") + QByteArray(utf8Words) + QByteArray("\r\n");
}

// The request side drops the high byte of every unit: compare texts the way they arrive.
QString LowBytes(const QString& text)
{
    QString out(text.size(), QChar());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(text[i].unicode() & 0xFF);
    return out;
}

// Accepts exactly eight lower-case hexadecimal digits; upper-case digits or any other length
// reject the request as malformed.
bool IsChecksumText(const QString& t)
{
    if (t.size() != 8)
        return false;
    for (QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

std::string ToStd(const QByteArray& b)
{
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

} // namespace

QByteArray ScrambleAnswerLine(const QString& plain, const QString& sharedKey)
{
    // Turning the UTF-8 bytes into a Latin-1 string gives one character per byte, so the
    // scrambling works on bytes and toLatin1() brings each character back as one byte.
    return server::MakeRequestKey(QString::fromLatin1(plain.toUtf8()), sharedKey).toLatin1();
}

QByteArray LoginAnswerBody(const ServiceData& data, const QString& plainKey, const QString& sharedKey,
                           std::optional<quint32> expectedChecksum)
{
    const QStringList pieces = plainKey.split(QLatin1Char('|'));
    if (pieces.size() != 3 || !IsChecksumText(pieces[2]))
        return ErrorLine("잘못된 요청입니다.");
    // The checksum text is read as base 16, so "0000abcd" must equal 0xABCD.
    if (expectedChecksum && pieces[2].toUInt(nullptr, 16) != *expectedChecksum)
        return ErrorLine("접근이 허용되지 않은 프로그램입니다.");
    const Member* member = nullptr;
    // The loop does not stop at a match, so when two members share an id the last one in file
    // order answers.
    for (const Member& m : data.members)
        if (LowBytes(m.id) == pieces[0])
            member = &m;
    if (!member || LowBytes(member->password) != pieces[1])
        return ErrorLine("아이디 또는 비밀번호가 틀립니다.");
    switch (member->status) {
    case MemberStatus::ApplyFirst:
        return ErrorLine("홈페이지에서 프로그램 사용 신청후 이용하세요.");
    case MemberStatus::Blocked:
        return ErrorLine("접근이 차단된 아이디입니다.");
    case MemberStatus::Withdrawn:
        return ErrorLine("탈퇴한 회원입니다.");
    case MemberStatus::Active:
        break;
    }
    QByteArray body = ScrambleAnswerLine(Line1PlainText(*member), sharedKey) + "\r\n";
    if (member->level == 3 || member->level == 5)
        body += ScrambleAnswerLine(Line2PlainText(*member), sharedKey) + "\r\n";
    return body;
}

struct ServiceDouble::Impl {
    // State shared with handlers and content providers, which may outlive a request.
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;

        // Waits up to ms; false when woken by stop().
        bool sleepFor(int ms)
        {
            std::unique_lock lock(mutex);
            return !wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
        }
        bool isStopping()
        {
            std::lock_guard lock(mutex);
            return stopping;
        }
    };

    ServiceOptions options;
    ServiceData data;
    QString sharedKey;
    // Held through a shared_ptr so content providers can keep a copy and still see the flag and
    // condition variable after a request ends.
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool https = false;
    QString error;

    mutable std::mutex stateMutex; // guards everything below
    std::map<Endpoint, FaultSettings> faults;
    std::map<QString, QByteArray> scriptedLogin;
    std::map<int, QByteArray> packageFiles;
    std::vector<RecommendReport> reports;
    std::map<Endpoint, int> counts;
    QStringList loginPlains;

    // Every request is counted here, even one that is later rejected, and an endpoint with no
    // fault set gets the default settings, whose fault is None.
    FaultSettings faultFor(Endpoint e)
    {
        std::lock_guard lock(stateMutex);
        ++counts[e];
        auto it = faults.find(e);
        return it == faults.end() ? FaultSettings{} : it->second;
    }

    // Sends `body` the way the fault asks for; the normal answer when there is none.
    void answer(const FaultSettings& f, const QByteArray& body, const char* contentType, httplib::Response& res)
    {
        // The providers below capture this copy, not the Impl, so they can wake on stop() while
        // the response is still streaming.
        const std::shared_ptr<Shared> sh = shared;
        switch (f.fault) {
        case Fault::None:
        // LyingLength changes the body in onPackage, so here it is sent like a normal answer.
        case Fault::LyingLength:
            res.set_content(ToStd(body), contentType);
            return;
        case Fault::Hang:
            // stop() cuts the sleep short and the body is still set.
            sh->sleepFor(f.hangMs);
            res.set_content(ToStd(body), contentType);
            return;
        case Fault::Status500:
            res.status = 500;
            res.set_content("Internal Server Error", kText);
            return;
        case Fault::NonHex:
            res.set_content("ZZ12NOT-HEX\r\nQQ\r\n", kText);
            return;
        case Fault::Truncated: {
            // An empty body is replaced by ten bytes so there is something to cut: five bytes go
            // out and the connection closes.
            const std::string full = ToStd(body.isEmpty() ? QByteArray("0123456789") : body);
            res.set_content_provider(full.size(), contentType, [full](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0)
                    sink.write(full.data(), full.size() / 2);
                return false; // close before the declared length
            });
            return;
        }
        case Fault::Oversized: {
            const size_t total = f.oversizedBytes;
            // Each call writes one 64 KiB chunk of 'A', or the remainder. The default 64 MiB takes
            // 1024 calls, and the stop flag is checked before each one.
            res.set_content_provider(total, contentType, [total, sh](size_t offset, size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'A');
                if (sh->isStopping())
                    return false;
                return sink.write(chunk.data(), std::min(chunk.size(), total - offset));
            });
            return;
        }
        case Fault::SlowTrickle: {
            const std::string full = ToStd(body);
            const int delay = f.trickleDelayMs;
            res.set_content_provider(full.size(), contentType,
                                     [full, delay, sh](size_t offset, size_t, httplib::DataSink& sink) {
                                         // Writes one byte per call after each delay, so a 10-byte
                                         // body takes about 2.5 s at 250 ms, and stop() aborts it.
                                         if (!sh->sleepFor(delay))
                                             return false;
                                         return sink.write(full.data() + offset, 1);
                                     });
            return;
        }
        }
    }

    std::optional<QString> decodeKey(const httplib::Request& req)
    {
        if (!req.has_param("key"))
            return std::nullopt;
        const QString hex = QString::fromStdString(req.get_param_value("key"));
        // Passes the decoder's result straight through, so the handlers decide what a failed
        // decode means.
        std::optional<QString> plain = server::ReadAnswerLine(hex, sharedKey);
        return plain;
    }

    void onLogin(const httplib::Request& req, httplib::Response& res)
    {
        const FaultSettings f = faultFor(Endpoint::Login);
        const std::optional<QString> plain = decodeKey(req);
        QByteArray body;
        if (!plain) {
            body = ErrorLine("잘못된 요청입니다.");
        } else {
            // The lock is held while building the answer because setExpectedChecksum() and the
            // scripted table change under the same mutex.
            std::lock_guard lock(stateMutex);
            // Every decoded key is recorded, including ones rejected below.
            loginPlains.append(*plain);
            const QString id = plain->section(QLatin1Char('|'), 0, 0);
            // A scripted answer for the id before the first "|" takes precedence over the member
            // table, the password and the checksum.
            auto it = scriptedLogin.find(id);
            body = it != scriptedLogin.end() ? it->second
                                             : LoginAnswerBody(data, *plain, sharedKey, options.expectedChecksum);
        }
        answer(f, body, kText, res);
    }

    void onPackage(const httplib::Request& req, httplib::Response& res)
    {
        const FaultSettings f = faultFor(Endpoint::Package);
        bool ok = false;
        const int wrId = QString::fromStdString(req.get_param_value("wr_id")).toInt(&ok);
        QByteArray file;
        {
            std::lock_guard lock(stateMutex);
            // The QByteArray copy shares data with the stored file, and the byte writes below
            // detach it, so the stored package stays unchanged.
            auto it = packageFiles.find(wrId);
            if (ok && it != packageFiles.end())
                file = it->second;
        }
        // A bad wr_id, an unknown package or a wrong bo_table gets a 404 that skips answer(), so
        // faults do not apply to it, though the request was still counted.
        if (file.isEmpty() || req.get_param_value("bo_table") != "admin_value") {
            res.status = 404;
            res.set_content("no such file", kText);
            return;
        }
        if (f.fault == Fault::LyingLength && file.size() >= 4) {
            // The claimed length goes little-endian into the first four bytes: a 104-byte file
            // says 1100 bytes follow but only 100 do.
            const quint32 claimed = static_cast<quint32>(file.size() - 4 + 1000);
            for (int i = 0; i < 4; ++i)
                file[i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
        }
        answer(f, file, "application/octet-stream", res);
    }

    void onRecommendGet(const httplib::Request& req, httplib::Response& res)
    {
        const FaultSettings f = faultFor(Endpoint::RecommendGet);
        int count = 0;
        // The answer is "0" when the key is missing, does not decode, has no numeric first field
        // or names an unknown combination.
        if (const std::optional<QString> plain = decodeKey(req)) {
            bool ok = false;
            const int johap = plain->section(QLatin1Char('|'), 0, 0).toInt(&ok);
            std::lock_guard lock(stateMutex);
            auto it = data.recommendCounts.find(johap);
            if (ok && it != data.recommendCounts.end())
                count = it->second;
        }
        answer(f, QByteArray::number(count) + "\r\n", kText, res);
    }

    void onRecommendSend(const httplib::Request& req, httplib::Response& res)
    {
        const FaultSettings f = faultFor(Endpoint::RecommendSend);
        RecommendReport r;
        // The parameter value is already percent-decoded by httplib, while target keeps the raw
        // form.
        r.key = QString::fromStdString(req.get_param_value("key"));
        r.target = req.target;
        const QStringList parts = r.key.split(QLatin1Char('|'));
        // The list is last and never holds "|"; an id that did is rejoined from the front.
        if (parts.size() >= 4) {
            r.list = parts.last();
            r.cutLottoNo = parts[parts.size() - 2];
            r.recommendJohapNo = parts[parts.size() - 3];
            // Example: "a|b|12|3|L" gives login id "a|b", combination "12", cut "3", list "L".
            // With fewer than four fields the report is still stored with those fields empty.
            r.loginId = parts.mid(0, parts.size() - 3).join(QLatin1Char('|'));
        }
        {
            std::lock_guard lock(stateMutex);
            reports.push_back(r);
        }
        answer(f, "OK\r\n", kText, res);
    }
};

ServiceDouble::ServiceDouble(ServiceOptions options) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    d->sharedKey = d->options.sharedKey.isEmpty() ? server::BuiltInEndpoint().sharedKey : d->options.sharedKey;
    const QString dir = d->options.dataDir.isEmpty() ? DefaultDataDir() : d->options.dataDir;
    // A load failure leaves the service with no members or packages, and the reason stays
    // available from errorString().
    if (!LoadServiceData(QDir(dir).filePath(QStringLiteral("members.txt")), d->data, &d->error))
        d->data = ServiceData{};
    for (const auto& [wrId, spec] : d->data.packages) {
        // Packages are generated once from their seeds, so packageRecords() later gives the same
        // records that were packed.
        const std::vector<std::uint8_t> records = MakeRandomRecords(spec.recordCount, spec.seed);
        d->packageFiles[wrId] = server::MakePackageFile(records);
    }
}

ServiceDouble::~ServiceDouble()
{
    stop();
}

bool ServiceDouble::start(int port)
{
    // Stopping first makes start() usable again on a running double, and the flag is cleared
    // afterwards so new waits are not cut short.
    stop();
    {
        std::lock_guard lock(d->shared->mutex);
        d->shared->stopping = false;
    }
    // HTTPS is used only when both the certificate and the key are set.
    d->https = !d->options.certFile.isEmpty() && !d->options.keyFile.isEmpty();
    if (d->https) {
        auto ssl = std::make_unique<httplib::SSLServer>(d->options.certFile.toLocal8Bit().constData(),
                                                        d->options.keyFile.toLocal8Bit().constData());
        if (!ssl->is_valid()) {
            d->error = QStringLiteral("cannot load the certificate or key");
            return false;
        }
        d->server = std::move(ssl);
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& s = *d->server;
    // One request per connection: no idle keep-alive connection can delay stop().
    s.set_keep_alive_max_count(1);
    s.set_read_timeout(2, 0);
    Impl* impl = d.get();
    // The program's addresses carry two slashes between host and path.
    s.Get(R"(/+pg_login_check_new\.php)", [impl](const auto& req, auto& res) { impl->onLogin(req, res); });
    s.Get(R"(/+bbs/download_direct\.php)", [impl](const auto& req, auto& res) { impl->onPackage(req, res); });
    s.Get(R"(/+recommend_get\.php)", [impl](const auto& req, auto& res) { impl->onRecommendGet(req, res); });
    s.Get(R"(/+recommend_send\.php)", [impl](const auto& req, auto& res) { impl->onRecommendSend(req, res); });
    // Answers both the bare root and the register page with a placeholder page.
    s.Get(R"(/+(bbs/register\.php)?)", [](const auto&, auto& res) {
        res.set_content("<html><body>Quibrant service</body></html>", "text/html; charset=utf-8");
    });

    if (port == 0) {
        d->port = s.bind_to_any_port("127.0.0.1");
        if (d->port <= 0) {
            d->error = QStringLiteral("cannot bind a free port on 127.0.0.1");
            d->server.reset();
            return false;
        }
    } else {
        if (!s.bind_to_port("127.0.0.1", port)) {
            d->error = QStringLiteral("cannot bind 127.0.0.1:%1").arg(port);
            d->server.reset();
            return false;
        }
        d->port = port;
    }
    // The thread keeps a reference to the server, so stop() joins the thread before it resets the
    // server.
    d->thread = std::thread([&s] { s.listen_after_bind(); });
    // Bound already: connections queue until the loop accepts them. Wait for the loop anyway so
    // that stop() right after start() cannot race it.
    for (int i = 0; i < 2000 && !s.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

void ServiceDouble::stop()
{
    {
        std::lock_guard lock(d->shared->mutex);
        // The flag is set under the mutex before notifying, so a sleeper cannot miss the wake-up
        // between its check and its wait.
        d->shared->stopping = true;
    }
    d->shared->wake.notify_all();
    if (d->server)
        d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
}

bool ServiceDouble::isRunning() const
{
    return d->server && d->server->is_running();
}
int ServiceDouble::port() const
{
    return d->port;
}

QString ServiceDouble::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2/")
        .arg(d->https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(d->port);
}

QString ServiceDouble::errorString() const
{
    return d->error;
}

void ServiceDouble::setFault(Endpoint endpoint, FaultSettings settings)
{
    std::lock_guard lock(d->stateMutex);
    d->faults[endpoint] = settings;
}

void ServiceDouble::setFault(Endpoint endpoint, Fault fault)
{
    FaultSettings s;
    s.fault = fault;
    setFault(endpoint, s);
}

void ServiceDouble::clearFaults()
{
    std::lock_guard lock(d->stateMutex);
    d->faults.clear();
}

void ServiceDouble::setLoginAnswerPlain(const QString& id, const QStringList& plainLines)
{
    QByteArray body;
    for (const QString& line : plainLines)
        body += ScrambleAnswerLine(line, d->sharedKey) + "\r\n";
    setLoginAnswerRaw(id, body);
}

void ServiceDouble::setLoginAnswerRaw(const QString& id, const QByteArray& body)
{
    std::lock_guard lock(d->stateMutex);
    // The id is stored in low-byte form, because onLogin looks it up as the request delivers it.
    d->scriptedLogin[LowBytes(id)] = body;
}

void ServiceDouble::setExpectedChecksum(std::optional<quint32> crc)
{
    std::lock_guard lock(d->stateMutex);
    d->options.expectedChecksum = crc;
}

void ServiceDouble::setRecommendCount(int recommendJohapNo, int count)
{
    std::lock_guard lock(d->stateMutex);
    d->data.recommendCounts[recommendJohapNo] = count;
}

const ServiceData& ServiceDouble::data() const
{
    return d->data;
}

std::vector<std::uint8_t> ServiceDouble::packageRecords(int wrId) const
{
    // No lock is taken: packages are set only in the constructor.
    auto it = d->data.packages.find(wrId);
    if (it == d->data.packages.end())
        return {};
    return MakeRandomRecords(it->second.recordCount, it->second.seed);
}

std::vector<RecommendReport> ServiceDouble::recommendReports() const
{
    std::lock_guard lock(d->stateMutex);
    return d->reports;
}

int ServiceDouble::requestCount(Endpoint endpoint) const
{
    std::lock_guard lock(d->stateMutex);
    auto it = d->counts.find(endpoint);
    // An endpoint that was never requested reads 0.
    return it == d->counts.end() ? 0 : it->second;
}

QStringList ServiceDouble::loginRequests() const
{
    std::lock_guard lock(d->stateMutex);
    return d->loginPlains;
}

} // namespace service
