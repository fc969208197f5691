// The SynLZ codec and the package file: round trips, header forms, hand-made blocks, and damaged
// input that must fail without touching memory outside the buffers.

#include "package.h"
#include "synlz.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>
#include <random>

using namespace server;
using Bytes = std::vector<uint8_t>;

namespace {

// The declared length is read from the header first. The output gets min(length, room) bytes, so a
// smaller room hands the decompressor a buffer too small for the block. A failure must come with a
// reason, and a success must write exactly the declared length.
std::optional<Bytes> Decode(const Bytes& block, size_t room = SIZE_MAX)
{
    const base::Expected<size_t> length = SynLZDecompressedLength(block.data(), block.size());
    if (!length)
        return std::nullopt;
    Bytes out(std::min(*length, room));
    const base::Expected<size_t> written = SynLZDecompress(block.data(), block.size(), out.data(), out.size());
    if (!written) {
        EXPECT_FALSE(written.reason().empty());
        return std::nullopt;
    }
    EXPECT_EQ(*written, *length);
    return out;
}

void ExpectRoundTrip(const Bytes& data)
{
    const Bytes block = SynLZCompress(data.data(), data.size());
    const std::optional<Bytes> back = Decode(block);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == data);
}

// Block builder for hand-made streams.
struct Block {
    Bytes bytes;
    // Lengths below 0x8000 take one little-endian 16-bit word. Larger ones take a word holding the
    // low 15 bits with the top bit set, then a word holding the rest. For example, 32768 gives
    // 0x8000 then 1, the bytes 00 80 01 00 checked in HeaderFormsAtTheBoundary.
    explicit Block(unsigned length)
    {
        if (length < 0x8000) {
            Put16(length);
        } else {
            Put16((length & 0x7FFF) | 0x8000);
            Put16(length >> 15);
        }
    }
    Block& Put16(unsigned v)
    {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    // The 32-bit control word is written little-endian. In the blocks below, bit i set makes item
    // i a match and bit i clear makes it a literal byte, starting from the lowest bit.
    Block& Control(uint32_t c)
    {
        for (int s = 0; s < 32; s += 8)
            bytes.push_back(static_cast<uint8_t>(c >> s));
        return *this;
    }
    Block& Literals(const char* s)
    {
        for (; *s; ++s)
            bytes.push_back(static_cast<uint8_t>(*s));
        return *this;
    }
    Block& Byte(unsigned b)
    {
        bytes.push_back(static_cast<uint8_t>(b));
        return *this;
    }
};

// The 12-bit table index the decoder should compute for three bytes. v is the bytes as a
// little-endian 24-bit value, and the index is ((v >> 12) ^ v) & 4095. A match word carries this
// index in its upper 12 bits.
unsigned HashOf(const char* three)
{
    const uint32_t v = uint8_t(three[0]) | (uint32_t(uint8_t(three[1])) << 8) | (uint32_t(uint8_t(three[2])) << 16);
    return ((v >> 12) ^ v) & 4095;
}

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Each record is six distinct numbers from 1 to 45 in ascending order, which gives partly
// repetitive data like the package tables.
Bytes RandomCombinationRecords(std::mt19937& rng, size_t count)
{
    Bytes out;
    std::vector<uint8_t> pool(45);
    for (size_t i = 0; i < count; ++i) {
        // Refilling before each shuffle makes every record start from the same pool order.
        std::iota(pool.begin(), pool.end(), uint8_t{1});
        std::shuffle(pool.begin(), pool.end(), rng);
        std::sort(pool.begin(), pool.begin() + 6);
        out.insert(out.end(), pool.begin(), pool.begin() + 6);
    }
    return out;
}

} // namespace

TEST(SynLZ, RoundTripsRandomAndStructuredData)
{
    // The seed changes on every run and is printed through SCOPED_TRACE, so a failure can be
    // replayed.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    auto random = [&](size_t n, unsigned alphabet) {
        Bytes b(n);
        for (auto& x : b)
            x = static_cast<uint8_t>(rng() % alphabet);
        return b;
    };
    // The sizes straddle 32, the item count of one control word, and 32767/32768, where the header
    // changes form.
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 31u, 32u, 33u, 64u, 65u, 1000u, 32767u, 32768u, 100003u}) {
        SCOPED_TRACE(::testing::Message() << "size " << n);
        ExpectRoundTrip(random(n, 256));
        // A three-letter alphabet yields many short matches, and the constant run yields long
        // ones.
        ExpectRoundTrip(random(n, 3));
        ExpectRoundTrip(Bytes(n, 0x2A));
    }
    ExpectRoundTrip(RandomCombinationRecords(rng, 20000));
    Bytes periodic;
    for (int i = 0; i < 50000; ++i)
        periodic.push_back(static_cast<uint8_t>("0102030405/"[i % 11]));
    ExpectRoundTrip(periodic);
}

TEST(SynLZ, HeaderFormsAtTheBoundary)
{
    const Bytes shortest = SynLZCompress(Bytes(32767, 7).data(), 32767);
    EXPECT_EQ(shortest[0], 0xFF);
    EXPECT_EQ(shortest[1], 0x7F);
    const Bytes twoWords = SynLZCompress(Bytes(32768, 7).data(), 32768);
    EXPECT_EQ(Bytes(twoWords.begin(), twoWords.begin() + 4), (Bytes{0x00, 0x80, 0x01, 0x00}));
    // Empty input compresses to a zero header alone, with no control word.
    const Bytes empty = SynLZCompress(nullptr, 0);
    EXPECT_EQ(empty, (Bytes{0, 0}));
    ExpectRoundTrip(Bytes(32767, 7));
    ExpectRoundTrip(Bytes(32768, 7));
}

TEST(SynLZ, HandMadeBlocks)
{
    // "abc", then a short match of 10 at distance 3: the copy overlaps itself.
    Block overlap(13);
    // Bit 3 marks the fourth item as a match. Its low nibble 8 means a length of 8 + 2 = 10,
    // copied from the "abc" entry at distance 3, so the copy reads bytes it is writing: 3 + 10 =
    // 13 bytes.
    overlap.Control(0b1000).Literals("abc").Put16((HashOf("abc") << 4) | (10 - 2));
    EXPECT_EQ(Decode(overlap.bytes), Text("abcabcabcabca"));

    // Long match with b = 255 copies 273 bytes.
    Block longest(276);
    // A low nibble of 0 means a long match whose length byte follows. 255 gives 273 bytes, and
    // with the 3 literals that is 276.
    longest.Control(0b1000).Literals("zzz").Put16(HashOf("zzz") << 4).Byte(255);
    EXPECT_EQ(Decode(longest.bytes), Bytes(276, 'z'));

    // A final group with fewer than 32 items ends where the input ends.
    Block partial(2);
    // The two clear low bits give two literals. The input then ends, so the set bits after them
    // are never used.
    partial.Control(0xFFFFFFFC).Literals("hi");
    EXPECT_EQ(Decode(partial.bytes), Text("hi"));

    // After a match the positions up to its start are hashed: "bca" refers to position 1.
    Block second(19);
    // Bits 3 and 4 make two matches. The first copies 3 bytes from position 0. Then positions up
    // to that match's start are hashed, so "bca" points to position 1, and the second match copies
    // 11 + 2 = 13 bytes from there: 3 + 3 + 13 = 19.
    second.Control(0b11000)
        .Literals("abc")
        .Put16((HashOf("abc") << 4) | (3 - 2))
        .Put16((HashOf("bca") << 4) | (13 - 2));
    EXPECT_EQ(Decode(second.bytes), Text("abcabc"
                                         "bcabcbcabcbca"));

    // An empty block ignores what follows.
    EXPECT_EQ(Decode(Bytes{0, 0, 0xFF, 0xFF}), Bytes{});
}

TEST(SynLZ, DamagedBlocksFail)
{
    struct Row {
        const char* name;
        Bytes block;
        size_t room;
    };
    std::vector<Row> rows;
    rows.push_back({"header cut", {5}, 5});
    rows.push_back({"two-word header cut", {0x00, 0x80, 0x01}, 65536});
    rows.push_back({"no control word", Block(3).bytes, 3});
    rows.push_back({"control word cut", Block(3).Byte(0).Byte(0).bytes, 3});
    // The first item is a match, but the table has no entry yet.
    rows.push_back({"match to an empty entry", Block(13).Control(1).Put16(0x0011).bytes, 13});
    rows.push_back({"match cut inside its word", Block(13).Control(0b1000).Literals("abc").Byte(0x12).bytes, 13});
    rows.push_back({"long match without its length byte",
                    Block(276).Control(0b1000).Literals("zzz").Put16(HashOf("zzz") << 4).bytes, 276});
    // Control 0 makes every item a literal, so the third byte of "abc" would overrun the declared
    // 2.
    rows.push_back({"output past the declared length", Block(2).Control(0).Literals("abc").bytes, 2});
    rows.push_back({"match past the declared length",
                    Block(12).Control(0b1000).Literals("abc").Put16((HashOf("abc") << 4) | (10 - 2)).bytes, 12});
    rows.push_back({"block ends before the declared length", Block(5).Control(0).Literals("abc").bytes, 5});
    // room 2 is below the declared 3, so Decode hands over a buffer that is too small.
    rows.push_back({"declared length beyond the buffer", Block(3).Control(0).Literals("abc").bytes, 2});
    rows.push_back({"absurd declared length", Block(0).bytes, 0});
    // The block is replaced by a raw header: 0xFFFF then 0xFFFF decode to 0x7FFF | (0xFFFF << 15)
    // = 0x7FFFFFFF bytes. With room 0 the output buffer stays empty.
    rows.back().block = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Decode(r.block, r.room), std::nullopt);
    }
}

TEST(SynLZ, EveryTruncationFailsCleanly)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const Bytes data = RandomCombinationRecords(rng, 300);
    const Bytes block = SynLZCompress(data.data(), data.size());
    // Every prefix fails, from the empty input through the bare header to a block missing only its
    // last byte.
    for (size_t cut = 0; cut < block.size(); ++cut) {
        const Bytes part(block.begin(), block.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_EQ(Decode(part), std::nullopt) << "cut at " << cut;
    }
    // Trailing input after the declared output is damage too.
    Bytes longer = block;
    longer.push_back(0);
    EXPECT_EQ(Decode(longer), std::nullopt);
}

TEST(SynLZ, RandomCorruptionNeverEscapesTheBuffers)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const Bytes data = RandomCombinationRecords(rng, 500);
    const Bytes block = SynLZCompress(data.data(), data.size());
    for (int i = 0; i < 3000; ++i) {
        Bytes bad = block;
        // One to four bit flips, never in the two-byte header (3000 bytes is below 0x8000), so the
        // declared length and the output room stay exact.
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f)
            bad[2 + rng() % (bad.size() - 2)] ^= static_cast<uint8_t>(1u << (rng() % 8));
        // Exactly the declared room: any overrun is a sanitizer error, not a silent pass.
        const std::optional<Bytes> out = Decode(bad);
        // A flip may still decode to other data of the right size. The test only requires that
        // nothing outside the buffers is touched.
        if (out) {
            EXPECT_EQ(out->size(), data.size());
        }
    }
}

TEST(Package, FileRoundTripAndHeaderChecks)
{
    // A fixed seed keeps this package test the same from run to run.
    std::mt19937 rng(7);
    const Bytes records = RandomCombinationRecords(rng, 1000);
    // The file starts with a four-byte little-endian length, the field withLength overwrites,
    // followed by the block.
    const QByteArray file = MakePackageFile(records);
    const auto r = UnpackPackageStream(file);
    ASSERT_TRUE(r) << r.reason().toStdString();
    EXPECT_EQ(*r, records);

    // Bytes after the block are ignored.
    const auto junk = UnpackPackageStream(file + QByteArray("junk"));
    ASSERT_TRUE(junk);
    EXPECT_EQ(*junk, records);

    const auto empty = UnpackPackageStream(MakePackageFile({}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    auto withLength = [&](int32_t n) {
        QByteArray f = file;
        for (int i = 0; i < 4; ++i)
            f[i] = static_cast<char>((static_cast<uint32_t>(n) >> (8 * i)) & 0xFF);
        return f;
    };
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row bad[] = {
        {"shorter than the length field", QByteArray("\x01\x00", 2)},
        {"negative length", withLength(-1)},
        {"length beyond the file", withLength(static_cast<int32_t>(file.size()))},
        {"block cut by its length", withLength(static_cast<int32_t>(file.size()) - 10)},
        {"block shorter than its header", withLength(1)},
        {"absurd declared length", QByteArray("\x06\x00\x00\x00\xFF\xFF\xFF\x7F\x00\x00", 10)},
        {"declared length above the full table",
         []() {
             // A valid block whose output is larger than kMaxPackageBytes is still refused.
             const Bytes big(kMaxPackageBytes + 6, 1);
             return MakePackageFile(big);
         }()},
    };
    for (const Row& b : bad) {
        SCOPED_TRACE(b.name);
        const auto u = UnpackPackageStream(b.bytes);
        ASSERT_FALSE(u);
        EXPECT_FALSE(u.reason().isEmpty());
    }
}
