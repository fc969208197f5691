#pragma once
// The one transport and the one fetch. DownloadToFile is a blocking HTTP(S) GET of an address into
// a file over libcurl; Fetch is what every service request does with it: download into a scratch
// file in the member's folder, read it, delete it.

#include "endpoint.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace server {

// Lets the caller of a transfer that runs off the GUI thread follow it and stop it. Both are used
// on the transferring thread.
struct TransferWatch {
    std::function<void(qint64 received, qint64 total)> progress; // body bytes; total 0 while unknown
    const std::atomic<bool>* cancel = nullptr; // set: the transfer ends (within about a second) as failed
};

// How a transfer ended. libcurl's result and the HTTP status are kept apart: a transfer that ran
// to its end with a 404 has curlCode 0 and httpStatus 404. Failures on this side (the scratch
// file cannot be made, written or put in place) carry CURLE_WRITE_ERROR.
struct TransferStatus {
    int curlCode = 0;    // CURLcode; 0 when the transfer ran to its end
    long httpStatus = 0; // the last answer's HTTP status; 0 when none arrived
    QString reason;      // empty on success; otherwise why, in one line (for error.log)
    bool ok() const { return curlCode == 0 && httpStatus >= 200 && httpStatus <= 299; }
};

// Downloads url into filePath, blocking until the transfer ends, within endpoint's limits and
// trusting endpoint's certificates (its address and key are not used: url is complete).
// Certificates are verified, redirects (http/https only; https never to http) are followed. The
// body is written into a temporary file beside filePath and renamed over it only on success:
// after a failure no file is left at filePath (a stale one is removed too).
TransferStatus DownloadToFile(const Endpoint& endpoint, const QString& url, const QString& filePath,
                              const TransferWatch& watch = {});

// The answer to one service request.
struct FetchResult {
    enum class Status {
        Fetched,        // body holds the answer (possibly empty)
        TransferFailed, // transfer says why
        NoAnswerFile,   // the transfer succeeded but its file was gone when it was to be read
        Unreadable,     // the file could not be read; reason says why
    } status = Status::TransferFailed;
    TransferStatus transfer;
    QByteArray body;
    QString reason; // why, when status is not Fetched (the transfer's reason for TransferFailed)
};
// Downloads url into the scratch file scratchName in the member's folder (session::MemberFile),
// reads it whole and deletes it. No scratch file is left behind, whatever happens.
FetchResult Fetch(const Endpoint& endpoint, const QString& url, const QString& scratchName,
                  const TransferWatch& watch = {});

} // namespace server
