// The table of past draws: the CSV reader's rules and faults, the built-in table, a member's file.

#include "draws.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using draws::DrawsFault;
using Kind = draws::DrawsFault::Kind;

namespace {

// The column-name line, 29 characters with its newline; the built-in CSV test checks its first 29
// characters against the same text.
const char* kHeader = "draw,n1,n2,n3,n4,n5,n6,bonus\n";

std::string WithHeader(const std::string& body)
{
    return kHeader + body;
}

} // namespace

// The reader keeps the round and bonus as given but sorts the six numbers ascending. For example,
// "8,42,1,30,11, 20,3 ,7" becomes round 8, numbers {1,3,11,20,30,42}, bonus 7.
TEST(DrawsCsv, ReadsDrawsSortingTheirNumbers)
{
    // Numbers in any order, blanks around fields, CRLF, a blank line and a last line without its end.
    const auto read = draws::ReadDrawsCsv("\xEF\xBB\xBF"
                                          "Draw,N1,N2,N3,N4,N5,N6,Bonus\r\n"
                                          "7, 2,9,13,21,25,32,42\r\n"
                                          "\r\n"
                                          "8,42,1,30,11, 20,3 ,7");
    ASSERT_TRUE(read.ok()) << read.fault.Message();
    ASSERT_EQ(read.draws.size(), 2u);
    // A Draw compares as {round, six numbers, bonus}.
    EXPECT_EQ(read.draws[0], (draws::Draw{7, {2, 9, 13, 21, 25, 32}, 42}));
    EXPECT_EQ(read.draws[1], (draws::Draw{8, {1, 3, 11, 20, 30, 42}, 7}));
    // Only the six numbers are written, each padded to two digits and joined by commas; the round
    // and bonus are left out.
    EXPECT_EQ(draws::NumbersText(read.draws[1]), "01,03,11,20,30,42");
    // Six numbers per draw in table order, without round or bonus: two draws give 12 values.
    EXPECT_EQ(draws::DrawRecords(read.draws), (std::vector<std::uint8_t>{2, 9, 13, 21, 25, 32, 1, 3, 11, 20, 30, 42}));

    // The header is optional.
    const auto bare = draws::ReadDrawsCsv("1,10,23,29,33,37,40,16\n");
    ASSERT_TRUE(bare.ok());
    // Without a header, the first line is read as a draw.
    EXPECT_EQ(bare.draws[0].round, 1);
}

TEST(DrawsCsv, RefusesAMalformedFileNamingTheLine)
{
    struct Case {
        const char* name;
        std::string text;
        Kind kind;
        int line;
        const char* message; // English, as the command-line tool prints it
    };
    const Case cases[] = {
        {"number above 45", WithHeader("1,10,23,29,33,37,40,16\n2,9,13,21,25,32,46,2\n"), Kind::OutOfRange, 3,
         "line 3: number 46 in field n6 is outside 1..45"},
        {"number 0", WithHeader("1,0,23,29,33,37,40,16\n"), Kind::OutOfRange, 2,
         "line 2: number 0 in field n1 is outside 1..45"},
        {"bonus out of range", WithHeader("1,10,23,29,33,37,40,99\n"), Kind::OutOfRange, 2,
         "line 2: number 99 in field bonus is outside 1..45"},
        {"repeated number", WithHeader("1,10,23,23,33,37,40,16\n"), Kind::Repeated, 2,
         "line 2: number 23 appears twice (field n3)"},
        {"bonus repeats a number", WithHeader("1,10,23,29,33,37,40,10\n"), Kind::Repeated, 2,
         "line 2: number 10 appears twice (field bonus)"},
        {"missing field", WithHeader("1,10,23,29,33,37,40,16\n2,9,13,21,25,32,42\n"), Kind::FieldCount, 3,
         "line 3: 8 fields expected (draw,n1,n2,n3,n4,n5,n6,bonus), found 7"},
        {"one field too many", WithHeader("1,10,23,29,33,37,40,16,5\n"), Kind::FieldCount, 2,
         "line 2: 8 fields expected (draw,n1,n2,n3,n4,n5,n6,bonus), found 9"},
        {"empty field", WithHeader("1,10,23,,33,37,40,16\n"), Kind::EmptyField, 2, "line 2: field n3 is empty"},
        {"not a number", WithHeader("1,10,23,29,33,37,4O,16\n"), Kind::NotANumber, 2,
         "line 2: field n6 is not a whole number: '4O'"},
        {"draw out of order", WithHeader("1,10,23,29,33,37,40,16\n3,9,13,21,25,32,42,2\n"), Kind::OutOfOrder, 3,
         "line 3: draw 3 is out of order: draw 2 expected"},
        {"draw entered twice", WithHeader("1,10,23,29,33,37,40,16\n1,10,23,29,33,37,40,16\n"), Kind::OutOfOrder, 3,
         "line 3: draw 1 is out of order: draw 2 expected"},
        {"draw number 0", WithHeader("0,10,23,29,33,37,40,16\n"), Kind::BadRound, 2,
         "line 2: draw number 0 is below 1"},
        {"header only", std::string(kHeader), Kind::NoDraws, 0, "no draws in the file"},
        {"header in the middle", WithHeader("1,10,23,29,33,37,40,16\n") + kHeader, Kind::NotANumber, 3,
         "line 3: field draw is not a whole number: 'draw'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = draws::ReadDrawsCsv(c.text);
        // On any fault the reader returns no draws at all, not the ones read before the bad line.
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.draws.empty());
        EXPECT_EQ(read.fault.kind, c.kind);
        EXPECT_EQ(read.fault.line, c.line);
        EXPECT_EQ(read.fault.Message(), c.message);
        // The window's message names the same line.
        if (c.line > 0) {
            // rfind with position 0 is a starts-with test.
            EXPECT_EQ(read.fault.KoreanMessage().rfind(std::to_string(c.line) + "번째 줄: ", 0), 0u)
                << read.fault.KoreanMessage();
        }
    }
}

TEST(DrawsCsv, KeepsAMessageOnOneLine)
{
    const auto read = draws::ReadDrawsCsv("1,10,23,29,33,37,\x01\x02verylongtextthatgoeson,16\n");
    ASSERT_EQ(read.fault.kind, Kind::NotANumber);
    EXPECT_EQ(read.fault.text, "??verylongtextthatgo...");
    // A file one byte over the limit is refused as TooLarge even though it holds only blank lines.
    EXPECT_EQ(draws::ReadDrawsCsv(std::string(draws::kMaxDrawsFileBytes + 1, '\n')).fault.kind, Kind::TooLarge);
}

TEST(DrawsCsv, BuiltInTableHoldsTheOfficialDraws)
{
    const auto& table = draws::BuiltInDraws();
    // The built-in table holds rounds 1 to 1230 as its first and last entries.
    ASSERT_EQ(table.size(), 1230u);
    EXPECT_EQ(table.front(), (draws::Draw{1, {10, 23, 29, 33, 37, 40}, 16}));
    EXPECT_EQ(table.back(), (draws::Draw{1230, {3, 8, 9, 22, 28, 42}, 45}));
    EXPECT_EQ(draws::BuiltInDrawsCsv().substr(0, 29), "draw,n1,n2,n3,n4,n5,n6,bonus\n");
}

TEST(DrawsFile, MissingLoadedOrRefused)
{
    // The process id in the name keeps parallel runs out of each other's folders.
    const auto dir = std::filesystem::temp_directory_path() / ("qb-draws-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "draws.csv";
    // Removes any file left by an earlier run, so the first load sees Missing.
    std::filesystem::remove(path);
    EXPECT_EQ(draws::LoadDrawsFile(path).status, draws::DrawsFile::Status::Missing);

    // The built-in text plus round 1231 loads as 1231 draws.
    std::ofstream(path) << std::string(draws::BuiltInDrawsCsv()) << "1231,1,2,3,4,5,6,7\n";
    auto file = draws::LoadDrawsFile(path);
    ASSERT_EQ(file.status, draws::DrawsFile::Status::Loaded);
    EXPECT_EQ(file.read.draws.size(), 1231u);

    std::ofstream(path) << std::string(draws::BuiltInDrawsCsv()) << "1231,1,2,3,4,5,46,7\n";
    file = draws::LoadDrawsFile(path);
    EXPECT_EQ(file.status, draws::DrawsFile::Status::Refused);
    EXPECT_EQ(file.read.fault.line, 1232);
    EXPECT_TRUE(file.read.draws.empty());

    // A folder where the file should be.
    std::filesystem::remove(path);
    // A directory at the path counts as Refused and Unreadable, not Missing.
    std::filesystem::create_directory(path);
    file = draws::LoadDrawsFile(path);
    EXPECT_EQ(file.status, draws::DrawsFile::Status::Refused);
    EXPECT_EQ(file.read.fault.kind, Kind::Unreadable);
    std::filesystem::remove_all(dir);
}
