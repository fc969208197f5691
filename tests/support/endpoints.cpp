#include "endpoints.h"

#include "service_double.h"

namespace testsupport {

server::Endpoint TestEndpoint(const QString& baseUrl, const server::TransferLimits& limits)
{
    server::Endpoint endpoint = server::WithBaseUrl(server::BuiltInEndpoint(), baseUrl);
    endpoint.limits = limits;
    return endpoint;
}

server::Endpoint TestEndpoint(const service::ServiceDouble& service, const server::TransferLimits& limits)
{
    return TestEndpoint(service.baseUrl(), limits);
}

} // namespace testsupport
