/*
 * Computes the standard reflected CRC-32 with a 256-entry table built at compile time. It applies
 * this to a whole file read in 64 KiB chunks, carrying the running value from one chunk to the
 * next.
 */
#include "checksum.h"

#include <QFile>
#include <array>

namespace server {
namespace {
constexpr std::array<quint32, 256> MakeTable()
{
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<quint32, 256> kTable = MakeTable();
} // namespace

quint32 Crc32(const char* data, qint64 len, quint32 crc)
{
    // Inverting on entry and on exit lets a result be passed back in as crc to continue it:
    // Crc32(b, Crc32(a)) equals the CRC of a followed by b, which the chunked file loop relies on.
    crc = ~crc;
    for (qint64 i = 0; i < len; ++i)
        crc = kTable[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

quint32 ProgramChecksum(const QString& filePath)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    quint32 crc = 0;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = f.read(buf.data(), buf.size());
        // A read error gives 0, the same value as a file that cannot be opened.
        if (got < 0)
            return 0;
        if (got == 0)
            break;
        crc = Crc32(buf.constData(), got, crc);
    }
    return crc;
}

QString ChecksumText(quint32 crc)
{
    // For example, 0x1A2B gives "00001a2b".
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}

} // namespace server
