#pragma once
// Where and how the program reaches the service, as one value handed to every request: the base
// address, the shared key, the transfer limits and the certificates trusted. The program passes
// BuiltInEndpoint() (the build options QUIBRANT_SERVICE_URL and QUIBRANT_SHARED_KEY, written into a
// generated header as byte values); tests and the demonstration make their own. A copy goes with
// every request that runs on another thread, so nothing here is shared between threads.

#include <QString>
#include <QtGlobal>

namespace server {

struct TransferLimits {
    long connectTimeoutMs; // connection set-up
    long totalTimeoutMs;   // whole transfer, redirects included
    long lowSpeedSeconds;  // abort when below 1 byte/s for this long; 0 = off
    qint64 maxBytes;       // largest answer body accepted
};

// What the program uses: connect 10 s, 30 s below 1 byte/s, 120 s in all, 64 MiB.
TransferLimits DefaultTransferLimits();

struct Endpoint {
    // The service's base address. It ends in "/"; request paths begin with "/" and are appended
    // unchanged, so every request address has two slashes between the host and the path
    // (e.g. "http://127.0.0.1:18080//pg_login_check_new.php?key=...").
    QString baseUrl;
    QString sharedKey; // the 12 ASCII characters the program and the service both hold
    TransferLimits limits = DefaultTransferLimits();
    QString caFile; // a PEM file of the only CA certificates trusted; empty: the system's store
};

// The build's address and key with the default limits and the system's CA store.
Endpoint BuiltInEndpoint();
// The endpoint with another base address; a missing trailing "/" is added.
Endpoint WithBaseUrl(Endpoint endpoint, const QString& baseUrl);

} // namespace server
