#pragma once
// SynLZ block codec.
//
// Block format: a 16-bit little-endian word w0; when bit 15 is set a second word w1 follows and the
// uncompressed length is (w0 & 0x7FFF) + w1 * 32768, otherwise it is w0 (0 = empty block, nothing
// else is read). Then groups: a 32-bit control word and up to 32 items, bit k describing item k:
// clear = one literal byte; set = a match, either a 16-bit word h with (h & 15) != 0 (copy
// (h & 15) + 2 bytes) or h with (h & 15) == 0 and one byte b (copy b + 18 bytes), the source being
// the position stored in entry h >> 4 of a 4096-entry table of earlier output positions filed
// under a hash of their first 3 bytes. Decoder and encoder update the table by the same rule, from
// the output alone.

#include "expected.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace server {

// The uncompressed length a block header declares; fails when the block is too short for it.
base::Expected<size_t> SynLZDecompressedLength(const uint8_t* src, size_t srcLen);

// Decoder contract:
//  - src/srcLen: the whole block (header included). dst/dstLen: the output buffer.
//  - On success gives the header's length L (0 for an empty block); exactly L bytes of dst were
//    written.
//  - Fails, saying why in one line for error.log (UTF-8, never shown to the member), for malformed
//    input, never reading outside [src, src+srcLen) or writing outside [dst, dst+dstLen): a header
//    or control word or item cut short, a match to a table entry never filled, output that would
//    run past L or dstLen, input left over once L bytes are produced, a block that ends before L
//    bytes are produced, or L > dstLen.
//  - dst may be null when dstLen is 0.
base::Expected<size_t> SynLZDecompress(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);

// Encoder: a block that SynLZDecompress turns back into exactly these bytes. len must be below
// 2^31 (the header's range).
std::vector<uint8_t> SynLZCompress(const uint8_t* src, size_t len);

} // namespace server
