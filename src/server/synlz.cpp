/*
 * Encodes and decodes SynLZ blocks. Both directions keep a 4096-entry table of output positions
 * filed under Hash3 of the three bytes there. Each side fills it by the same rule from the bytes
 * produced so far, so a match item needs only a table index and a length. The decoder checks every
 * read and write against the block and the declared length before making it, and returns the first
 * problem found as a reason string.
 */
#include "synlz.h"

#include <array>
#include <cstring>

namespace server {
namespace {

// Must stay a power of two, since Hash3 masks with kTableSize - 1. 4096 entries also fill exactly
// the 12 bits left above the 4-bit length field of a 16-bit match word.
constexpr size_t kTableSize = 4096;
// Marks an entry never filled; the decoder rejects a match that points to one.
constexpr ptrdiff_t kEmpty = -1;
// The most output one input byte can stand for: a long match is 3 bytes for 273 output bytes.
constexpr size_t kMaxExpansion = 91;

// Entry of the position table for the 3 bytes at p (the 4th byte of the 32-bit value never
// reaches the masked bits).
inline unsigned Hash3(const uint8_t* p)
{
    const uint32_t v = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    // Folds bits 12..23 of v onto bits 0..11 and keeps the low 12 bits, so the index is always
    // 0..4095.
    return ((v >> 12) ^ v) & (kTableSize - 1);
}

inline uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Read32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Appends v little-endian, low byte first, the order Read16 expects.
void Put16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

} // namespace

// Example: header bytes 0x10 0x80 0x03 0x00 give w0 = 0x8010 with bit 15 set, so L = 16 + 3 *
// 32768 = 98320.
base::Expected<size_t> SynLZDecompressedLength(const uint8_t* src, size_t srcLen)
{
    if (srcLen < 2)
        return base::Because<std::string>("block header cut short");
    const uint16_t w0 = Read16(src);
    if ((w0 & 0x8000) == 0)
        return size_t{w0};
    if (srcLen < 4)
        return base::Because<std::string>("block header cut short");
    // The largest possible value is 32767 + 65535 * 32768 = 2^31 - 1.
    return size_t{w0 & 0x7FFFu} + size_t{Read16(src + 2)} * 32768u;
}

base::Expected<size_t> SynLZDecompress(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen)
{
    const base::Expected<size_t> length = SynLZDecompressedLength(src, srcLen);
    if (!length)
        return length;
    const size_t L = *length;
    // An empty block returns before dstLen or dst is looked at, which is why dst may be null for
    // it.
    if (L == 0)
        return size_t{0};
    if (L > dstLen)
        return base::Because<std::string>("declared length beyond the output buffer");
    // One input byte yields at most 91 output bytes. Example: a 100-byte block declaring 9,200
    // bytes gives 9200 / 91 = 101 > 100 and is rejected before any output is written.
    if (L / kMaxExpansion > srcLen)
        return base::Because<std::string>("declared length impossible for the block");

    std::array<ptrdiff_t, kTableSize> table;
    table.fill(kEmpty);
    size_t in = (Read16(src) & 0x8000) ? 4 : 2;
    const ptrdiff_t outEnd = static_cast<ptrdiff_t>(L);
    ptrdiff_t out = 0;
    // last trails out: a position is hashed only once all three of its bytes are written, which
    // keeps the table identical to the encoder's.
    ptrdiff_t last = -1; // last output position hashed into the table

    for (;;) {
        // srcLen - in never underflows, because every advance of in is checked first and each item
        // ends with a check for in == srcLen.
        if (srcLen - in < 4)
            return base::Because<std::string>("control word cut short");
        const uint32_t ctrl = Read32(src + in);
        in += 4;
        // A block may end right after a control word or after any item; the check at done then
        // decides whether the output is complete.
        if (in == srcLen)
            goto done;
        for (unsigned bit = 0; bit < 32; ++bit) {
            if ((ctrl & (uint32_t{1} << bit)) == 0) {
                if (out >= outEnd)
                    return base::Because<std::string>("literal beyond the declared length");
                dst[out++] = src[in++];
                if (in == srcLen)
                    goto done;
                // After a literal, positions up to out - 3 have all three bytes written. At most
                // one position is hashed per literal, exactly as the encoder does.
                if (last < out - 3) {
                    ++last;
                    table[Hash3(dst + last)] = last;
                }
            } else {
                if (srcLen - in < 2)
                    return base::Because<std::string>("match cut short");
                const unsigned h = Read16(src + in);
                in += 2;
                ptrdiff_t t;
                // Lengths 3..17 are stored as length - 2 in the low 4 bits. A zero there means one
                // more byte holding length - 18, giving 18..273.
                if (h & 15) {
                    t = static_cast<ptrdiff_t>(h & 15) + 2;
                } else {
                    if (in >= srcLen)
                        return base::Because<std::string>("match cut short");
                    t = static_cast<ptrdiff_t>(src[in++]) + 18;
                }
                // h >> 4 is at most 4095, so the index is always in range. Every stored position
                // is at most last, which is below out, so the copy starts in bytes already
                // written.
                const ptrdiff_t s = table[h >> 4];
                if (s == kEmpty)
                    return base::Because<std::string>("match to an empty table entry");
                if (t > outEnd - out)
                    return base::Because<std::string>("match beyond the declared length");
                // Byte by byte: a source closer than t repeats the bytes just written.
                for (ptrdiff_t k = 0; k < t; ++k)
                    dst[out + k] = dst[s + k];
                // Hashes every position up to and including the match start; these include out
                // itself, whose three bytes are the match's first bytes (t is at least 3). This
                // runs after the lookup, in the same order as the encoder.
                while (last < out) {
                    ++last;
                    table[Hash3(dst + last)] = last;
                }
                out += t;
                if (in == srcLen)
                    goto done;
                // Positions inside the copied run are never hashed; hashing resumes after the run.
                last = out - 1;
            }
        }
    }
done:
    // Overrunning L was already refused item by item, so this check alone makes success mean
    // exactly L bytes.
    if (out != outEnd)
        return base::Because<std::string>("block ended before the declared length");
    return L;
}

// Greedy encoder: at each position it tries only the one earlier position filed under that
// position's hash. It takes a match of at least 3 bytes (capped at 273) and otherwise emits a
// literal.
std::vector<uint8_t> SynLZCompress(const uint8_t* src, size_t len)
{
    std::vector<uint8_t> out;
    // Worst case is all literals: len bytes, plus a 4-byte control word per 32 items (len / 8),
    // plus the header.
    out.reserve(len + len / 8 + 16);
    // Example: len 100000 = 1696 + 3 * 32768 gives w0 = 1696 | 0x8000 and w1 = 3.
    if (len < 0x8000) {
        Put16(out, static_cast<unsigned>(len));
    } else {
        Put16(out, static_cast<unsigned>((len & 0x7FFF) | 0x8000));
        Put16(out, static_cast<unsigned>((len >> 15) & 0xFFFF));
    }
    if (len == 0)
        return out;

    // The table is kept exactly as the decoder rebuilds it, so every index written resolves to
    // the same position on the other side.
    std::array<ptrdiff_t, kTableSize> table;
    table.fill(kEmpty);
    const ptrdiff_t n = static_cast<ptrdiff_t>(len);
    ptrdiff_t pos = 0;
    ptrdiff_t last = -1;

    while (pos < n) {
        const size_t ctrlAt = out.size();
        // Room for the control word, which is filled in below once the group's items are known.
        out.resize(out.size() + 4);
        uint32_t ctrl = 0;
        for (unsigned bit = 0; bit < 32 && pos < n; ++bit) {
            ptrdiff_t best = 0;
            unsigned entry = 0;
            // A hash needs three bytes, so the last two positions always go out as literals.
            if (n - pos >= 3) {
                entry = Hash3(src + pos);
                const ptrdiff_t s = table[entry];
                if (s != kEmpty) {
                    // The compared run may reach past pos into bytes it overlaps; the decoder's
                    // byte-by-byte copy reproduces exactly that.
                    const ptrdiff_t limit = std::min<ptrdiff_t>(273, n - pos);
                    while (best < limit && src[s + best] == src[pos + best])
                        ++best;
                }
            }
            if (best >= 3) {
                ctrl |= uint32_t{1} << bit;
                if (best <= 17) {
                    // Example: entry 5 and a 10-byte match give the word (5 << 4) | 8 = 88.
                    Put16(out, (entry << 4) | static_cast<unsigned>(best - 2));
                } else {
                    // Example: a 100-byte match writes entry << 4, then the byte 82.
                    Put16(out, entry << 4);
                    out.push_back(static_cast<uint8_t>(best - 18));
                }
                // Updated only after entry was read, the same order the decoder follows.
                while (last < pos) {
                    ++last;
                    table[Hash3(src + last)] = last;
                }
                pos += best;
                last = pos - 1;
            } else {
                out.push_back(src[pos++]);
                if (last < pos - 3) {
                    ++last;
                    table[Hash3(src + last)] = last;
                }
            }
        }
        // Stored little-endian, matching Read32 in the decoder.
        out[ctrlAt] = static_cast<uint8_t>(ctrl & 0xFF);
        out[ctrlAt + 1] = static_cast<uint8_t>((ctrl >> 8) & 0xFF);
        out[ctrlAt + 2] = static_cast<uint8_t>((ctrl >> 16) & 0xFF);
        out[ctrlAt + 3] = static_cast<uint8_t>((ctrl >> 24) & 0xFF);
    }
    return out;
}

} // namespace server
