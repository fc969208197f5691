#include "endpoint.h"

#include "service_config.h"

namespace server {

TransferLimits DefaultTransferLimits()
{
    // A service that accepts and never answers must not hold a request for ever: the whole
    // transfer is bounded, and a stalled one is cut earlier by the low-speed rule. The largest
    // legitimate answer is a package (well below the size bound).
    return TransferLimits{10'000, 120'000, 30, 64ll * 1024 * 1024};
}

Endpoint BuiltInEndpoint()
{
    Endpoint endpoint;
    endpoint.sharedKey = QString::fromLatin1(built_in::kSharedKey, qsizetype(sizeof built_in::kSharedKey) - 1);
    return WithBaseUrl(std::move(endpoint),
                       QString::fromLatin1(built_in::kServiceUrl, qsizetype(sizeof built_in::kServiceUrl) - 1));
}

Endpoint WithBaseUrl(Endpoint endpoint, const QString& baseUrl)
{
    endpoint.baseUrl = baseUrl;
    if (!endpoint.baseUrl.endsWith(QLatin1Char('/')))
        endpoint.baseUrl += QLatin1Char('/');
    return endpoint;
}

} // namespace server
