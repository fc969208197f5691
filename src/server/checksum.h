#pragma once
// The program checksum sent with the login and recommend_get requests.

#include <QString>
#include <QtGlobal>

namespace server {

// CRC-32 (IEEE 802.3, as zlib's crc32) of the file's bytes; 0 when the file cannot be read.
quint32 ProgramChecksum(const QString& filePath);
// CRC-32 of a byte range, for tests and the service double.
quint32 Crc32(const char* data, qint64 len, quint32 crc = 0);
// Eight lower-case hexadecimal digits with leading zeros ("%.8x").
QString ChecksumText(quint32 crc);

} // namespace server
