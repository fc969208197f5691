// Fuzz target: the SynLZ decoder and the package reader on arbitrary bytes, plus a round trip.
// Invariants: decoding never reads or writes outside its buffers (the output buffer is exactly
// the declared length, so any overrun is a sanitizer error); a successful decode writes exactly
// the declared length; the package reader agrees with the decoder; and any input, compressed by
// our encoder, decodes back to itself.

#include "fuzz_target.h"

#include "package.h"
#include "synlz.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;

    const base::Expected<size_t> length = server::SynLZDecompressedLength(data, size);
    if (length && *length <= (size_t{1} << 20)) {
        std::vector<std::uint8_t> out(*length);
        const base::Expected<size_t> written = server::SynLZDecompress(data, size, out.data(), out.size());
        const bool ok = written.ok();
        if (ok && *written != *length)
            std::abort();
        if (!ok && written.reason().empty())
            std::abort();

        // The same block as a package file.
        QByteArray file(4, '\0');
        const auto n = static_cast<std::uint32_t>(size);
        for (int i = 0; i < 4; ++i)
            file[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        file.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        const auto r = server::UnpackPackageStream(file);
        if (r && (!ok || *r != out))
            std::abort();
    }

    // Raw package bytes, length field included.
    (void)server::UnpackPackageStream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    const std::vector<std::uint8_t> block = server::SynLZCompress(data, size);
    std::vector<std::uint8_t> back(size);
    const base::Expected<size_t> written =
        server::SynLZDecompress(block.data(), block.size(), back.data(), back.size());
    if (!written || *written != size || (size > 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
