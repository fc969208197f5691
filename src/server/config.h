#pragma once
// The service's built-in base address and shared key (the build options QUIBRANT_SERVICE_URL and
// QUIBRANT_SHARED_KEY, written into a generated header as byte values), with seams for tests.

#include <QString>

namespace server {

// The service's base address. It ends in "/"; request paths begin with "/" and are appended
// unchanged, so every request address has two slashes between the host and the path
// (e.g. "http://127.0.0.1:18080//pg_login_check_new.php?key=...").
QString ServiceBaseUrl();
// Test seam: an empty text restores the built-in address. A missing trailing "/" is added.
void SetServiceBaseUrlForTests(const QString& baseUrl);

// The 12 ASCII characters the program and the service both hold.
QString SharedKey();
// Test seam: an empty text restores the built-in key.
void SetSharedKeyForTests(const QString& key);

} // namespace server
