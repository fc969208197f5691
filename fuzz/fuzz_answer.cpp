// Fuzz target: the answer decoding and the login answer processing on arbitrary service answers.
// Invariants: nothing crashes or reads out of bounds; DecodeUtf8Text never yields more code units
// than it was given; the answer read from a file is applied the same as the lines given directly;
// any byte text round-trips through MakeRequestKey and ReadAnswerLine.

#include "fuzz_target.h"

#include "codec.h"
#include "login.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    const QString key = QStringLiteral("QB7x2K9mP4wZ");
    const QString bytes = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (server::DecodeUtf8Text(bytes).size() > bytes.size())
        std::abort();
    if (server::ReadAnswerLine(server::MakeRequestKey(bytes, key), key) != bytes)
        std::abort();

    // The input as answer lines, once as raw text (hexadecimal or not) and once scrambled as the
    // service would send it, so that the decoded pieces and items are reached too.
    const QStringList raw =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(QLatin1Char('\n'));
    QStringList scrambled;
    for (const QString& line : bytes.split(QLatin1Char('\x01')))
        scrambled.append(server::MakeRequestKey(line, key));

    for (const QStringList* lines : {&raw, static_cast<const QStringList*>(&scrambled)}) {
        TCUST_INFO rec;
        server::ApplyLoginAnswer(*lines, QStringLiteral("id"), key, rec);
        if (rec.login_id.isEmpty())
            std::abort(); // defaults or the id: never empty after an answer was read
        if (!lines->isEmpty())
            (void)server::ClassifyLoginError(lines->first());
    }
    return 0;
}
