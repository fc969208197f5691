/*
 * Returns the service address and the shared key, preferring values a test stored in the
 * file-level globals over the built-in byte arrays. The globals are plain QStrings shared by every
 * caller in the process, with no locking around them.
 */
#include "config.h"

#include "service_config.h"

namespace server {
namespace {
QString g_baseUrl;
QString g_key;

QString WithTrailingSlash(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}
} // namespace

QString ServiceBaseUrl()
{
    if (!g_baseUrl.isEmpty())
        return g_baseUrl;
    // The length sizeof - 1 leaves out the array's last byte. The trailing slash is added on every
    // call, because the built-in value is not cached.
    return WithTrailingSlash(QString::fromLatin1(built_in::kServiceUrl, qsizetype(sizeof built_in::kServiceUrl) - 1));
}

void SetServiceBaseUrlForTests(const QString& baseUrl)
{
    g_baseUrl = baseUrl.isEmpty() ? QString() : WithTrailingSlash(baseUrl);
}

QString SharedKey()
{
    if (!g_key.isEmpty())
        return g_key;
    return QString::fromLatin1(built_in::kSharedKey, qsizetype(sizeof built_in::kSharedKey) - 1);
}

void SetSharedKeyForTests(const QString& key)
{
    g_key = key;
}

} // namespace server
