#pragma once
// The one transport: a blocking HTTP(S) GET of an address into a file, over libcurl.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <optional>

namespace server {

// Lets the caller of a transfer that runs off the GUI thread follow it and stop it. Both are used
// on the transferring thread.
struct TransferWatch {
    std::function<void(qint64 received, qint64 total)> progress; // body bytes; total 0 while unknown
    const std::atomic<bool>* cancel = nullptr; // set: the transfer ends (within about a second) as failed
};

// Downloads url into filePath, blocking until the transfer ends. Returns 0 on success, otherwise
// the libcurl error code (1..99) or the final HTTP status (>= 300). Certificates are verified,
// redirects (http/https only) are followed, and the limits below apply. The body is written into a
// temporary file beside filePath and renamed over it only on success: after a failure no file is
// left at filePath (a stale one is removed too).
int DownloadToFile(const QString& url, const QString& filePath, const TransferWatch& watch = {});

// Reads a downloaded scratch file whole and deletes it (also when it cannot be read).
// nullopt when it cannot be opened or read.
std::optional<QByteArray> TakeScratchFile(const QString& filePath);

struct TransferLimits {
    long connectTimeoutMs; // connection set-up
    long totalTimeoutMs;   // whole transfer, redirects included
    long lowSpeedSeconds;  // abort when below 1 byte/s for this long; 0 = off
    qint64 maxBytes;       // largest answer body accepted
};

TransferLimits DefaultTransferLimits();
// Test seam: the limits every following transfer uses.
void SetTransferLimitsForTests(const TransferLimits& limits);
// Test seam: trust only the CA certificates in this PEM file; empty restores the system store.
void SetCaFileForTests(const QString& path);

} // namespace server
