#pragma once
// A throw-away certificate authority and a server certificate for 127.0.0.1, made with the
// `openssl` command, so HTTPS tests can prove that verification trusts only what it should.

#include <QString>

namespace service {

struct TestCertificates {
    QString caCert;     // PEM of the test CA (trust this to accept serverCert)
    QString serverCert; // PEM, issued by the CA, for IP 127.0.0.1 and DNS localhost
    QString serverKey;  // PEM private key of serverCert
};

// Writes the files into `dir` (which must exist). False with a message when openssl fails.
bool MakeTestCertificates(const QString& dir, TestCertificates& out, QString* error);

} // namespace service
