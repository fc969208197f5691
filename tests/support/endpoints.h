#pragma once
// Endpoints for tests that talk to a loopback service. The limits are chosen per request: an
// exchange meant to succeed gets room even on a loaded machine; one meant to wait on a limit (a
// service that accepts and hangs, or trickles) is cut as soon as the test has seen it wait.

#include "endpoint.h"

#include <QString>

namespace service {
class ServiceDouble;
} // namespace service

namespace testsupport {

// For requests that are answered: generous bounds, 64 MiB.
inline constexpr server::TransferLimits kAnswerLimits{5'000, 30'000, 0, 64ll << 20};
// For requests that must end on a limit (a service that accepts and hangs, or trickles): the whole
// transfer is cut after 150 ms; the request fails whatever the machine's load.
inline constexpr server::TransferLimits kStallLimits{2'000, 150, 0, 1ll << 20};
// For requests a test cancels or that must outlast the test: no limit is reached meanwhile.
inline constexpr server::TransferLimits kPatientLimits{5'000, 120'000, 0, 64ll << 20};

// The program's shared key (the service double's default) with this address and these limits.
server::Endpoint TestEndpoint(const QString& baseUrl, const server::TransferLimits& limits = kAnswerLimits);
// The same for a running service double.
server::Endpoint TestEndpoint(const service::ServiceDouble& service,
                              const server::TransferLimits& limits = kAnswerLimits);

} // namespace testsupport
