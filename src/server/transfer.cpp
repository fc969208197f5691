/*
 * Runs blocking HTTP(S) GETs over libcurl's easy interface. DownloadToFile initialises libcurl
 * once per process and streams the body through WriteBody into a temporary .part file beside the
 * target, while Progress relays progress and checks for cancellation. The .part file is renamed
 * over the target only when libcurl, the HTTP status and the file writes all succeeded. Fetch uses
 * this for service requests: it downloads into a scratch file in the member's folder, reads the
 * whole answer into memory and removes the file.
 */
#include "transfer.h"

#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace server {
namespace {

// State shared between DownloadToFile and WriteBody through CURLOPT_WRITEDATA. The two flags tell
// afterwards why libcurl stopped with a write error.
struct Sink {
    QFile* file = nullptr;
    qint64 written = 0;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

// Example: with maxBytes 1000 and 900 bytes already written, a 200-byte chunk is refused whole
// (1100 > 1000) and none of it is written.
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

// The upload counters are ignored. Cancellation is checked before progress is reported, so a
// cancelled transfer reports nothing further.
int Progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t)
{
    const auto* watch = static_cast<const TransferWatch*>(user);
    if (watch->cancel && watch->cancel->load(std::memory_order_relaxed))
        return 1; // aborts the transfer with CURLE_ABORTED_BY_CALLBACK
    if (watch->progress)
        watch->progress(static_cast<qint64>(dlNow), static_cast<qint64>(dlTotal));
    return 0;
}

// call_once runs curl_global_init only once, even when transfers start on several threads. Its
// result is kept, so a failed initialisation fails every later transfer too.
CURLcode GlobalInit()
{
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

TransferStatus Failed(int curlCode, long httpStatus, QString reason)
{
    TransferStatus status;
    status.curlCode = curlCode;
    status.httpStatus = httpStatus;
    status.reason = std::move(reason);
    return status;
}

// Gives reasons such as "transfer failed: curl 28 (...)", with libcurl's own description of the
// code in the brackets.
TransferStatus CurlFailure(CURLcode rc, long httpStatus, const QString& what)
{
    return Failed(static_cast<int>(rc), httpStatus,
                  QStringLiteral("%1: curl %2 (%3)")
                      .arg(what, QString::number(int(rc)), QString::fromUtf8(curl_easy_strerror(rc))));
}

// Sets every option of the transfer; the first option libcurl refuses ends the set-up.
CURLcode SetOptions(CURL* curl, const Endpoint& endpoint, const QByteArray& url, const QByteArray& caFile, Sink& sink,
                    const TransferWatch& watch, const char*& failedOption)
{
    // Only the first refusal is kept. Every later setopt call still runs, but its result is
    // ignored once rc is set.
    CURLcode rc = CURLE_OK;
    const auto check = [&](CURLcode result, const char* option) {
        if (rc == CURLE_OK && result != CURLE_OK) {
            rc = result;
            failedOption = option;
        }
    };
    const TransferLimits& limits = endpoint.limits;
    check(curl_easy_setopt(curl, CURLOPT_URL, url.constData()), "CURLOPT_URL");
    check(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L), "CURLOPT_HTTPGET");
    // Stops libcurl from using signals, which is required when transfers run on threads other than
    // the main one.
    check(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L), "CURLOPT_NOSIGNAL");
    check(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody), "CURLOPT_WRITEFUNCTION");
    check(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink), "CURLOPT_WRITEDATA");
    check(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"), "CURLOPT_PROTOCOLS_STR");
    // A request made over HTTPS is never redirected to plain HTTP.
    check(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                           url.startsWith("https:") || url.startsWith("HTTPS:") ? "https" : "http,https"),
          "CURLOPT_REDIR_PROTOCOLS_STR");
    check(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L), "CURLOPT_FOLLOWLOCATION");
    check(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L), "CURLOPT_MAXREDIRS");
    check(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L), "CURLOPT_SSL_VERIFYPEER");
    check(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L), "CURLOPT_SSL_VERIFYHOST");
    // With no caFile, libcurl's default certificate store is used.
    if (!caFile.isEmpty())
        check(curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData()), "CURLOPT_CAINFO");
    check(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs), "CURLOPT_CONNECTTIMEOUT_MS");
    check(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs), "CURLOPT_TIMEOUT_MS");
    // Aborts a transfer that stays below 1 byte per second for lowSpeedSeconds; zero or less turns
    // this off.
    if (limits.lowSpeedSeconds > 0) {
        check(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L), "CURLOPT_LOW_SPEED_LIMIT");
        check(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds), "CURLOPT_LOW_SPEED_TIME");
    }
    check(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes)),
          "CURLOPT_MAXFILESIZE_LARGE");
    // NOPROGRESS must be 0 for libcurl to call Progress at all. watch is the caller's reference
    // and stays alive through the blocking perform.
    if (watch.progress || watch.cancel) {
        check(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress), "CURLOPT_XFERINFOFUNCTION");
        check(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch), "CURLOPT_XFERINFODATA");
        check(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L), "CURLOPT_NOPROGRESS");
    }
    return rc;
}

} // namespace

TransferStatus DownloadToFile(const Endpoint& endpoint, const QString& url, const QString& filePath,
                              const TransferWatch& watch)
{
    // Removes a stale file first, so that no file is left at filePath after any failure.
    QFile::remove(filePath);
    if (const CURLcode init = GlobalInit(); init != CURLE_OK)
        return CurlFailure(init, 0, QStringLiteral("libcurl could not be initialised"));

    const QFileInfo target(filePath);
    // QTemporaryFile replaces XXXXXX with a unique part. Keeping the file in the target's folder
    // lets the rename at the end stay within one directory.
    QTemporaryFile part(target.absolutePath() + QLatin1Char('/') + target.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!part.open())
        return Failed(CURLE_WRITE_ERROR, 0,
                      QStringLiteral("cannot create a file beside %1: %2")
                          .arg(QDir::toNativeSeparators(filePath), part.errorString()));

    // curl_easy_cleanup runs on every return below.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return Failed(CURLE_FAILED_INIT, 0, QStringLiteral("libcurl could not make a transfer"));

    Sink sink;
    sink.file = &part;
    sink.maxBytes = endpoint.limits.maxBytes;
    const char* failedOption = nullptr;
    const CURLcode setup =
        SetOptions(curl.get(), endpoint, url.toUtf8(), QFile::encodeName(endpoint.caFile), sink, watch, failedOption);
    if (setup != CURLE_OK)
        return CurlFailure(setup, 0, QStringLiteral("transfer set-up refused %1").arg(QLatin1String(failedOption)));

    const CURLcode rc = curl_easy_perform(curl.get());
    long status = 0;
    // status stays 0 when no answer arrived or the code cannot be read.
    if (curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;

    // The temporary file removes itself on every failure.
    if (sink.tooLarge)
        return Failed(CURLE_FILESIZE_EXCEEDED, status,
                      QStringLiteral("answer larger than %1 bytes").arg(endpoint.limits.maxBytes));
    if (sink.writeFailed)
        return Failed(CURLE_WRITE_ERROR, status,
                      QStringLiteral("cannot write the answer to a file: %1").arg(part.errorString()));
    if (rc != CURLE_OK)
        return CurlFailure(rc, status, QStringLiteral("transfer failed"));
    // A completed transfer with a non-2xx answer has curlCode 0 and keeps its HTTP status.
    if (status < 200 || status > 299)
        return Failed(0, status, QStringLiteral("HTTP status %1").arg(status));
    // Flushing before close brings out write errors that buffering could otherwise hide.
    if (!part.flush())
        return Failed(CURLE_WRITE_ERROR, status,
                      QStringLiteral("cannot write the answer to a file: %1").arg(part.errorString()));

    part.close();
    if (!part.rename(filePath))
        return Failed(CURLE_WRITE_ERROR, status,
                      QStringLiteral("cannot put the answer in place as %1: %2")
                          .arg(QDir::toNativeSeparators(filePath), part.errorString()));
    // Auto-removal is turned off only here, so every earlier return deletes the .part file.
    part.setAutoRemove(false);
    TransferStatus ok;
    ok.httpStatus = status;
    return ok;
}

FetchResult Fetch(const Endpoint& endpoint, const QString& url, const QString& scratchName, const TransferWatch& watch)
{
    FetchResult result;
    const QString scratch = session::MemberFile(scratchName);
    result.transfer = DownloadToFile(endpoint, url, scratch, watch);
    // DownloadToFile leaves no file after a failure; this removal holds the no-file rule on this
    // path as well.
    if (!result.transfer.ok()) {
        QFile::remove(scratch);
        result.status = FetchResult::Status::TransferFailed;
        result.reason = result.transfer.reason;
        return result;
    }
    QFile file(scratch);
    // The download succeeded, but the file is no longer there at read time.
    if (!file.exists()) {
        result.status = FetchResult::Status::NoAnswerFile;
        result.reason = QStringLiteral("no answer file %1").arg(QDir::toNativeSeparators(scratch));
        return result;
    }
    if (file.open(QIODevice::ReadOnly)) {
        result.body = file.readAll();
        // When open or read fails, status is still the default TransferFailed; the block below
        // turns it into Unreadable.
        if (file.error() == QFileDevice::NoError)
            result.status = FetchResult::Status::Fetched;
        file.close();
    }
    if (result.status != FetchResult::Status::Fetched) {
        result.status = FetchResult::Status::Unreadable;
        result.body.clear();
        result.reason = QStringLiteral("cannot read the answer file %1: %2")
                            .arg(QDir::toNativeSeparators(scratch), file.errorString());
    }
    // Reached for both Fetched and Unreadable; NoAnswerFile returned earlier, with no file to
    // remove.
    QFile::remove(scratch);
    return result;
}

} // namespace server
