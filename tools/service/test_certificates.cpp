/*
 * Creates a test certificate authority and a server certificate signed by it by running the
 * openssl command three times in the given folder. A small extension file comes first, then the
 * self-signed authority, then a server key and signing request, then the signed server
 * certificate. The paths are filled in only when every step succeeds.
 */
#include "test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace service {
namespace {

bool RunOpenssl(const QString& dir, const QStringList& args, QString* error)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    // Gives up after 30 s, and a crash counts as failure just like a non-zero exit. The merged
    // output goes into the message, named by the openssl subcommand.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl %1 failed: %2").arg(args.value(0), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

} // namespace

bool MakeTestCertificates(const QString& dir, TestCertificates& out, QString* error)
{
    const QDir d(dir);
    const QString ext = d.filePath(QStringLiteral("server.ext"));
    {
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("cannot write ") + ext;
            return false;
        }
        // These extensions are applied only when the authority signs the server certificate,
        // giving it the IP and DNS names and limiting it to server use.
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                "basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n");
    }
    // Both keys are P-256 EC keys written without a passphrase, so the server can load them
    // directly.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The && chain stops at the first failing step, and that step's message is what is returned.
    // Every certificate is valid for two days.
    const bool ok =
        RunOpenssl(dir,
                   QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                       QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                   QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                   QStringLiteral("-subj"), QStringLiteral("/CN=Quibrant Test CA"),
                                   QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                   QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                   error) &&
        RunOpenssl(dir,
                   QStringList{QStringLiteral("req")} + ec +
                       QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                   QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                   QStringLiteral("/CN=127.0.0.1")},
                   error) &&
        RunOpenssl(dir,
                   QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                               QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                               QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                               QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                               QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                   error);
    // On failure `out` is left untouched, and any files already written stay in the folder.
    if (!ok)
        return false;
    out.caCert = d.filePath(QStringLiteral("ca.pem"));
    out.serverCert = d.filePath(QStringLiteral("server.pem"));
    out.serverKey = d.filePath(QStringLiteral("server.key"));
    return true;
}

} // namespace service
