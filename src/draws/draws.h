#pragma once
// The past draws of the 6/45 lottery: the table built into the program, a member's own table in a
// CSV file, and the reader both go through. Plain C++, no Qt.
//
// Contract of ReadDrawsCsv. Input: the bytes of a CSV file, UTF-8 with or without a byte-order
// mark, lines ending in LF or CRLF. Format: "draw,n1,n2,n3,n4,n5,n6,bonus". A first line whose
// first field is "draw" (any case) is the header and is skipped; blank lines are skipped. Every
// other line holds exactly eight fields separated by commas, each a decimal integer (blanks around
// it allowed): the draw number, the six numbers drawn, the bonus number. The seven numbers lie in
// 1..45 and are all different. The six numbers may come in any order; they are kept ascending.
// Draw numbers start at any number from 1 and rise by exactly one from line to line, so a draw
// left out or entered twice is caught. Output: the draws in file order, or, at the first fault,
// no draws and the fault with its 1-based line number (the header counts as a line). The reader
// never reads outside the text it is given; a text of more than kMaxDrawsFileBytes is refused.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace draws {

struct Draw {
    int round = 0;
    std::array<std::uint8_t, 6> numbers{}; // ascending
    std::uint8_t bonus = 0;

    bool operator==(const Draw&) const = default;
};

// Far more than a century of weekly draws.
constexpr std::size_t kMaxDrawsFileBytes = std::size_t{1} << 20;

struct DrawsFault {
    enum class Kind {
        None,
        FieldCount, // not eight fields (a field missing, or one too many)
        EmptyField, // a field with nothing in it
        NotANumber, // a field that is not a whole decimal number
        OutOfRange, // a number outside 1..45
        Repeated,   // a number twice among the seven
        BadRound,   // a draw number below 1
        OutOfOrder, // a draw number that is not the previous one plus one
        NoDraws,    // no draw at all
        TooLarge,   // more than kMaxDrawsFileBytes
        Unreadable, // the file could not be read
    } kind = Kind::None;
    int line = 0;         // 1-based; 0 when the fault is not on one line
    std::string field;    // the field's name from the header ("draw", "n1".."n6", "bonus")
    std::string text;     // NotANumber: the field's text (at most 20 characters, printable ASCII)
    long long value = 0;  // OutOfRange, Repeated, BadRound, OutOfOrder: the number found
    long long wanted = 0; // FieldCount: fields found; OutOfOrder: the draw number expected

    // One line in English (the command-line tool) and in Korean (the windows), naming the line.
    std::string Message() const;
    std::string KoreanMessage() const;
};

struct DrawsRead {
    std::vector<Draw> draws;
    DrawsFault fault; // kind None when the text was read
    bool ok() const { return fault.kind == DrawsFault::Kind::None; }
};

DrawsRead ReadDrawsCsv(std::string_view text);

// The draws built into the program (data/draws.csv of the sources), read once.
const std::vector<Draw>& BuiltInDraws();
// The CSV text they were read from.
std::string_view BuiltInDrawsCsv();

// A member's file: Missing when there is no file at that path (the built-in draws apply),
// Loaded, or Refused with the fault (unreadable, too large or malformed).
struct DrawsFile {
    enum class Status { Missing, Loaded, Refused } status = Status::Missing;
    DrawsRead read;
};
DrawsFile LoadDrawsFile(const std::filesystem::path& path);

// The draws' six numbers as six-byte combination records, in draw order.
std::vector<std::uint8_t> DrawRecords(const std::vector<Draw>& draws);

// A draw's six numbers as a combination text: two digits each, joined by commas ("03,08,09,22,28,42").
std::string NumbersText(const Draw& draw);

} // namespace draws
