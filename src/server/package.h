#pragma once
// The simple-combination package: file format (4-byte little-endian length N, then an N-byte SynLZ
// block of 6-byte combination records) and its download.

#include "expected.h"
#include "transfer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace server {

// Largest uncompressed package accepted: the full table of 8,145,060 six-byte records.
constexpr size_t kMaxPackageBytes = 8145060u * 6u;

inline QString PackageScratchFileName()
{
    return QStringLiteral("temp.mst");
}
// Shown (caption "오류", error icon) when the download or the unpacking fails.
inline QString PackageFailedText()
{
    return QStringLiteral("간편 조합을 다운로드하는데 실패했습니다.\n관리자에게 문의 하세요.!!");
}

// Unpacks a package file's bytes into its records. Fails, saying why in one line for error.log
// (never shown to the member), when the file is shorter than 4 bytes, N is negative or beyond the
// bytes that follow, the declared uncompressed length exceeds kMaxPackageBytes or what N bytes could
// possibly produce, or the block is malformed. A block declaring length 0 gives no records. Bytes
// after the block are ignored.
base::Expected<std::vector<uint8_t>, QString> UnpackPackageStream(const QByteArray& fileBytes);

// A package file holding these bytes (for the service double, the command-line tool and tests).
QByteArray MakePackageFile(const std::vector<uint8_t>& records);

// baseUrl + "/bbs/download_direct.php?bo_table=admin_value&wr_id=<fileId>&no=0".
QString PackageUrl(const QString& baseUrl, int fileId);

// Downloads and unpacks package fileId through the scratch file "temp.mst" in the member's folder,
// which is always deleted afterwards. fileId 0: Ok with no records, no file touched.
// DownloadFailed: keep file_id. UnpackFailed (the answer could not be read or unpacked): set
// file_id to 0. Both show PackageFailedText(); reason says why, for error.log.
struct PackageDownload {
    enum class Status { Ok, DownloadFailed, UnpackFailed } status = Status::Ok;
    std::vector<uint8_t> records;
    TransferStatus transfer; // how the transfer ended (untouched for fileId 0)
    QString reason;          // empty for Ok
};
PackageDownload DownloadPackage(const Endpoint& endpoint, int fileId, const TransferWatch& watch = {});

} // namespace server
