// Fuzz target: the login answer as the login exchange processes it once the file has been read:
// decoding the file's bytes into lines, the error test and classification, the status text, and
// the filling of the session record.
//
// Input: the first byte chooses the form. Even: the rest is the answer file's bytes as they are.
// Odd: the rest is the plain text of line 1 and (after the first 0x00 byte) line 2, scrambled here
// with the shared key exactly as the service scrambles answer lines, so that success answers of
// every shape reach the record filling.
//
// Invariants: the checksum, the recommend_recno default and the unused key_code never change;
// an empty or "ERROR:" answer leaves exactly the login defaults; a success answer sets login_id to
// the id sent; the error classification always has a message. Anything else (a crash, a sanitizer
// report, a violated check) is a bug.

#include "fuzz_target.h"

#include "codec.h"
#include "endpoint.h"
#include "login.h"
#include "struct.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
QByteArray Scrambled(const QByteArray& plain, const QString& key)
{
    return server::MakeRequestKey(QString::fromLatin1(plain), key).toLatin1();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const QString key = server::BuiltInEndpoint().sharedKey;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    QByteArray file;
    if (data[0] % 2 == 0) {
        file = rest;
    } else {
        const qsizetype split = rest.indexOf('\0');
        file = Scrambled(split < 0 ? rest : rest.left(split), key);
        if (split >= 0)
            file += "\r\n" + Scrambled(rest.mid(split + 1), key) + "\r\n";
    }

    const QStringList lines = server::AnswerLinesFromBytes(file);
    for (const QString& l : lines)
        Check(!l.contains(QLatin1Char('\r')) && !l.contains(QLatin1Char('\n')));

    TCUST_INFO rec;
    rec.key_crc = 0xC0FFEE11u;
    rec.key_code = QStringLiteral("unused");
    rec.fix_no = QStringLiteral("1,2");
    rec.cut_lotto_no = 7;
    TCUST_INFO defaults = rec;
    session::ApplyLoginDefaults(defaults);

    const QString id = QStringLiteral("hong");
    server::ApplyLoginAnswer(lines, id, key, rec);
    Check(rec.key_crc == 0xC0FFEE11u && rec.key_code == QStringLiteral("unused") && rec.recommend_recno == 0);

    if (lines.isEmpty()) {
        Check(rec == defaults);
        return 0;
    }
    const QString& line1 = lines.at(0);
    (void)server::AnswerStatusText(line1);
    if (server::IsErrorAnswer(line1)) {
        Check(rec == defaults);
        Check(!server::LoginErrorMessage(server::ClassifyLoginError(line1)).isEmpty());
    } else if (server::ReadAnswerLine(line1, key)) {
        Check(rec.login_id == id);
    } else {
        Check(rec == defaults); // line 1 not hexadecimal: nothing beyond the defaults
    }
    return 0;
}
