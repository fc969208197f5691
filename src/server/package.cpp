/*
 * Reads and writes package files, which are a four-byte little-endian length followed by one SynLZ
 * block whose decompressed bytes are the records. UnpackPackageStream checks the length field and
 * the block's declared size before it allocates anything. DownloadPackage fetches a package by
 * file id through the scratch file and unpacks it, turning each fetch status into a download or
 * unpack failure with a one-line reason.
 */
#include "package.h"

#include "synlz.h"

namespace server {

base::Expected<std::vector<uint8_t>, QString> UnpackPackageStream(const QByteArray& fileBytes)
{
    if (fileBytes.size() < 4)
        return base::Because(QStringLiteral("package shorter than its length field"));
    const auto* data = reinterpret_cast<const uint8_t*>(fileBytes.constData());
    // In little-endian order, the bytes 0A 00 00 00 give 10; a top byte of 0x80 or more makes n
    // negative, which is rejected.
    const int32_t n = static_cast<int32_t>(uint32_t{data[0]} | (uint32_t{data[1]} << 8) | (uint32_t{data[2]} << 16) |
                                           (uint32_t{data[3]} << 24));
    // Any bytes after the n-byte block are ignored.
    if (n < 0 || static_cast<qint64>(n) > fileBytes.size() - 4)
        return base::Because(
            QStringLiteral("block length %1 does not fit the %2 bytes that follow").arg(n).arg(fileBytes.size() - 4));
    const uint8_t* block = data + 4;
    const size_t blockLen = static_cast<size_t>(n);

    const base::Expected<size_t> length = SynLZDecompressedLength(block, blockLen);
    if (!length)
        return base::Because(QStringLiteral("block header cut short"));
    // An empty record set needs neither an allocation nor decompression.
    if (*length == 0)
        return std::vector<uint8_t>();
    // Checked before anything is allocated: a lying header must not cost memory.
    if (*length > kMaxPackageBytes || *length / 91 > blockLen)
        return base::Because(
            QStringLiteral("declared length %1 is impossible for this block").arg(qulonglong{*length}));
    // The size limits checked just above mean a 10-byte block admits at most 1000 declared bytes,
    // since 1001 / 91 is 11.
    std::vector<uint8_t> records(*length);
    if (!SynLZDecompress(block, blockLen, records.data(), records.size()))
        return base::Because(QStringLiteral("damaged block"));
    return records;
}

QByteArray MakePackageFile(const std::vector<uint8_t>& records)
{
    const std::vector<uint8_t> block = SynLZCompress(records.data(), records.size());
    // The length is written in the same little-endian order that UnpackPackageStream reads.
    const auto n = static_cast<uint32_t>(block.size());
    QByteArray file;
    file.reserve(static_cast<qsizetype>(block.size()) + 4);
    for (int shift = 0; shift < 32; shift += 8)
        file.append(static_cast<char>((n >> shift) & 0xFF));
    file.append(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
    return file;
}

QString PackageUrl(const QString& baseUrl, int fileId)
{
    return baseUrl + QStringLiteral("/bbs/download_direct.php?bo_table=admin_value&wr_id=%1&no=0").arg(fileId);
}

PackageDownload DownloadPackage(const Endpoint& endpoint, int fileId, const TransferWatch& watch)
{
    PackageDownload result;
    // File id 0 gives the default result without any transfer.
    if (fileId == 0)
        return result;
    FetchResult answer = Fetch(endpoint, PackageUrl(endpoint.baseUrl, fileId), PackageScratchFileName(), watch);
    result.transfer = answer.transfer;
    switch (answer.status) {
    case FetchResult::Status::Fetched:
        break;
    case FetchResult::Status::TransferFailed:
    case FetchResult::Status::NoAnswerFile:
        result.status = PackageDownload::Status::DownloadFailed;
        // The reason names the file id and carries the fetch's own reason, for a one-line log
        // entry.
        result.reason = QStringLiteral("package %1 not downloaded: %2").arg(QString::number(fileId), answer.reason);
        return result;
    case FetchResult::Status::Unreadable:
        result.status = PackageDownload::Status::UnpackFailed;
        result.reason = QStringLiteral("package %1 not read: %2").arg(QString::number(fileId), answer.reason);
        return result;
    }
    // Only a Fetched answer reaches this point; every other status has already returned above.
    base::Expected<std::vector<uint8_t>, QString> unpacked = UnpackPackageStream(answer.body);
    if (!unpacked) {
        result.status = PackageDownload::Status::UnpackFailed;
        result.reason = QStringLiteral("package %1 not unpacked: %2").arg(QString::number(fileId), unpacked.reason());
        return result;
    }
    result.records = std::move(unpacked).value();
    return result;
}

} // namespace server
