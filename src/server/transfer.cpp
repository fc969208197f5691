#include "transfer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <curl/curl.h>

#include <mutex>

namespace server {
namespace {

// A service that accepts and never answers must not freeze the window: the whole transfer is
// bounded, and a stalled one is cut earlier by the low-speed rule. The largest legitimate answer
// is a package (well below the bound).
constexpr TransferLimits kDefaultLimits{10'000, 120'000, 30, 64ll * 1024 * 1024};

TransferLimits g_limits = kDefaultLimits;
QByteArray g_caFile;

struct Sink {
    QFile* file = nullptr;
    qint64 written = 0;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t len = size * count;
    if (sink->written + static_cast<qint64>(len) > sink->maxBytes) {
        sink->tooLarge = true;
        return 0; // aborts the transfer with CURLE_WRITE_ERROR
    }
    if (sink->file->write(data, static_cast<qint64>(len)) != static_cast<qint64>(len)) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += static_cast<qint64>(len);
    return len;
}

int Progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t)
{
    const auto* watch = static_cast<const TransferWatch*>(user);
    if (watch->cancel && watch->cancel->load(std::memory_order_relaxed))
        return 1; // aborts the transfer with CURLE_ABORTED_BY_CALLBACK
    if (watch->progress)
        watch->progress(static_cast<qint64>(dlNow), static_cast<qint64>(dlTotal));
    return 0;
}

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::optional<QByteArray> TakeScratchFile(const QString& filePath)
{
    QFile f(filePath);
    std::optional<QByteArray> bytes;
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray data = f.readAll();
        if (f.error() == QFileDevice::NoError)
            bytes = std::move(data);
        f.close();
    }
    QFile::remove(filePath);
    return bytes;
}

TransferLimits DefaultTransferLimits()
{
    return kDefaultLimits;
}

void SetTransferLimitsForTests(const TransferLimits& limits)
{
    g_limits = limits;
}

void SetCaFileForTests(const QString& path)
{
    g_caFile = QFile::encodeName(path);
}

int DownloadToFile(const QString& url, const QString& filePath, const TransferWatch& watch)
{
    GlobalInit();
    QFile::remove(filePath);

    const QFileInfo target(filePath);
    QTemporaryFile part(target.absolutePath() + QLatin1Char('/') + target.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!part.open())
        return CURLE_WRITE_ERROR;

    CURL* curl = curl_easy_init();
    if (!curl)
        return CURLE_FAILED_INIT;

    Sink sink;
    sink.file = &part;
    sink.maxBytes = g_limits.maxBytes;
    const QByteArray urlBytes = url.toUtf8();

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request made over HTTPS is never redirected to plain HTTP.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                     url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!g_caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, g_caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, g_limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, g_limits.totalTimeoutMs);
    if (g_limits.lowSpeedSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, g_limits.lowSpeedSeconds);
    }
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(g_limits.maxBytes));
    if (watch.progress || watch.cancel) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    int result = 0;
    if (rc != CURLE_OK)
        result = sink.tooLarge ? CURLE_FILESIZE_EXCEEDED : static_cast<int>(rc);
    else if (status < 200 || status > 299)
        result = status >= 100 ? static_cast<int>(status) : CURLE_WEIRD_SERVER_REPLY;
    else if (!part.flush())
        result = CURLE_WRITE_ERROR;
    if (result != 0)
        return result; // the temporary file removes itself

    part.close();
    if (!part.rename(filePath))
        return CURLE_WRITE_ERROR;
    part.setAutoRemove(false);
    return 0;
}

} // namespace server
