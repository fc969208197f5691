#pragma once
// A real HTTP(S) server standing in for the web service: the login, the package download and the
// two recommendation endpoints in their real formats, plus fault modes, so tests and the local run
// talk to it over real sockets. Serves on 127.0.0.1 only.

#include "service_data.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace service {

enum class Endpoint { Login, Package, RecommendGet, RecommendSend };

enum class Fault {
    None,
    Hang,        // accept and answer nothing for hangMs (woken early by stop())
    Status500,   // HTTP 500 with a short body
    Truncated,   // declares the whole answer's length, sends half of it, closes the connection
    NonHex,      // a body that is not hexadecimal text ("ZZ..." lines)
    Oversized,   // a 200 answer of oversizedBytes bytes
    SlowTrickle, // the real answer, one byte every trickleDelayMs
    LyingLength, // package only: the 4-byte length claims more bytes than follow it
};

struct FaultSettings {
    Fault fault = Fault::None;
    int hangMs = 60000;
    std::size_t oversizedBytes = 64u << 20;
    int trickleDelayMs = 250;
};

// A recommend_send request as received: the decoded "key" value and its four "|" fields.
struct RecommendReport {
    QString key;
    QString loginId;
    QString recommendJohapNo;
    QString cutLottoNo;
    QString list;
    std::string target; // the request target as it arrived (still percent-encoded)
};

struct ServiceOptions {
    QString dataDir;                         // folder with members.txt; empty = the one beside the sources
    QString certFile, keyFile;               // both set: serve HTTPS with this certificate
    QString sharedKey;                       // empty = the program's built-in key
    std::optional<quint32> expectedChecksum; // unset: any 8-digit checksum is accepted
};

class ServiceDouble {
public:
    explicit ServiceDouble(ServiceOptions options = {});
    ~ServiceDouble();
    ServiceDouble(const ServiceDouble&) = delete;
    ServiceDouble& operator=(const ServiceDouble&) = delete;

    // Binds 127.0.0.1 on `port` (0 = a free port) and serves on a thread of its own.
    bool start(int port = 0);
    // Stops serving and wakes hanging answers. The port stays known, so baseUrl() then points at a
    // closed port: requests are refused.
    void stop();
    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:PORT/" (or https), ending in "/" like the program's built-in address.
    QString baseUrl() const;
    QString errorString() const;

    void setFault(Endpoint endpoint, FaultSettings settings);
    void setFault(Endpoint endpoint, Fault fault);
    void clearFaults();

    // Scripted login answers for one id (checked before the member table, password not checked):
    // plain lines are scrambled like real answer lines; a raw body is sent as it is.
    void setLoginAnswerPlain(const QString& id, const QStringList& plainLines);
    void setLoginAnswerRaw(const QString& id, const QByteArray& body);
    void setExpectedChecksum(std::optional<quint32> crc);
    void setRecommendCount(int recommendJohapNo, int count);

    const ServiceData& data() const;
    // The records of a package as the double sends them (before packing); empty when unknown.
    std::vector<std::uint8_t> packageRecords(int wrId) const;
    std::vector<RecommendReport> recommendReports() const;
    int requestCount(Endpoint endpoint) const;
    // The decoded plain texts of the login keys received ("id|password|checksum").
    QStringList loginRequests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Pure answer makers, shared by the server and the tests.
// The body of a login answer for a decoded request key.
QByteArray LoginAnswerBody(const ServiceData& data, const QString& plainKey, const QString& sharedKey,
                           std::optional<quint32> expectedChecksum);
// One answer line: the text's UTF-8 bytes, XOR-scrambled with the key, as upper-case hexadecimal.
QByteArray ScrambleAnswerLine(const QString& plain, const QString& sharedKey);

} // namespace service
