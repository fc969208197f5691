// The draws store: which draws are in use, and add / delete last / import, each written to the
// member's file. Every refused change leaves the file byte for byte and the draws in use as they
// were. Faults of the disk are in tests/faults (test_draws_store.cpp).

#include "drawsstore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of its own per test, removed with everything in it.
class TempFolder {
public:
    // mkdtemp fills in the XXXXXX in place through name.data(); if it fails, m_path stays empty
    // and SetUp stops the test.
    TempFolder()
    {
        std::string name = (fs::temp_directory_path() / "qb-store-XXXXXX").string();
        if (::mkdtemp(name.data()))
            m_path = name;
    }
    ~TempFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    // Copies are deleted so only one object removes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Gives nullopt when the file cannot be opened, so comparing before and after tells "absent" apart
// from "empty".
std::optional<std::string> ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Reads the whole file in binary mode, so line ends are compared exactly.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, before the caller
    // reads the file.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Kept as std::string so tests can append draw lines with +.
const std::string kBuiltIn(draws::BuiltInDrawsCsv());

class Store : public ::testing::Test {
protected:
    // Stops the test if the temporary folder could not be made.
    void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
    // The member file's path; the fixture never creates the file itself.
    fs::path file() const { return m_dir.path() / "draws.csv"; }

    // Runs a change that must be refused, and checks that nothing moved.
    void ExpectRefusedAndUnchanged(draws::DrawsStore& store, const std::function<draws::StoreResult()>& change,
                                   const std::string& fragment, int line = 0)
    {
        // Snapshots the file bytes, draws, revision and source, so the checks below can show that
        // a refused change touched none of them.
        const std::optional<std::string> before = ReadFile(file());
        const std::vector<draws::Draw> drawsBefore = store.draws();
        const std::uint64_t revision = store.revision();
        const bool fromMember = store.fromMemberFile();
        const draws::StoreResult r = change();
        EXPECT_FALSE(r.ok);
        // fragment is matched as a substring; line stays 0 for faults that name no line.
        EXPECT_NE(r.text.find(fragment), std::string::npos) << r.text;
        EXPECT_EQ(r.line, line);
        // Comparing optionals also checks that a file which did not exist still does not.
        EXPECT_EQ(ReadFile(file()), before);
        EXPECT_EQ(store.draws(), drawsBefore);
        EXPECT_EQ(store.revision(), revision);
        EXPECT_EQ(store.fromMemberFile(), fromMember);
    }

    TempFolder m_dir;
};

} // namespace

TEST(DrawsCsvText, WritesTheBuiltInFileByteForByte)
{
    // Writing the built-in draws reproduces the built-in CSV exactly, which lets later tests
    // expect kBuiltIn plus appended lines.
    EXPECT_EQ(draws::DrawsCsvText(draws::BuiltInDraws()), kBuiltIn);
}

TEST_F(Store, WithoutAMemberFileTheFirstChangeWritesTheBuiltInTableWithIt)
{
    draws::DrawsStore store(file());
    const draws::StoreResult loaded = store.Load();
    EXPECT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.text.empty());
    EXPECT_FALSE(store.fromMemberFile());
    EXPECT_EQ(store.draws(), draws::BuiltInDraws());
    // NextRound is the last round plus one: 1230 + 1 = 1231.
    EXPECT_EQ(store.NextRound(), 1231);
    // Load alone writes nothing; the file appears only with the first accepted change.
    EXPECT_FALSE(fs::exists(file()));

    const std::uint64_t r0 = store.revision();
    // The numbers in any order; they are kept and written ascending.
    ASSERT_TRUE(store.Add(draws::Draw{1231, {44, 3, 25, 11, 33, 17}, 9}).ok);
    // The first change writes the whole built-in table, then the new draw with its numbers sorted.
    EXPECT_EQ(ReadFile(file()), kBuiltIn + "1231,3,11,17,25,33,44,9\n");
    EXPECT_TRUE(store.fromMemberFile());
    EXPECT_EQ(store.draws().size(), 1231u);
    EXPECT_EQ(store.draws().back(), (draws::Draw{1231, {3, 11, 17, 25, 33, 44}, 9}));
    EXPECT_EQ(store.NextRound(), 1232);
    // Each accepted change raises the revision.
    EXPECT_GT(store.revision(), r0);

    // A store opened afresh on the same folder sees the same draws.
    draws::DrawsStore fresh(file());
    ASSERT_TRUE(fresh.Load().ok);
    EXPECT_TRUE(fresh.fromMemberFile());
    EXPECT_EQ(fresh.draws(), store.draws());

    const std::uint64_t r1 = store.revision();
    // Deleting 1231 brings back the built-in text, but the store keeps using the member file.
    ASSERT_TRUE(store.DeleteLast().ok);
    EXPECT_EQ(ReadFile(file()), kBuiltIn);
    EXPECT_EQ(store.draws(), draws::BuiltInDraws());
    EXPECT_GT(store.revision(), r1);
    // A second delete removes round 1230 from the member's table, so NextRound becomes 1230.
    ASSERT_TRUE(store.DeleteLast().ok);
    EXPECT_EQ(store.NextRound(), 1230);
    // Loading an existing store again picks up what the other store wrote.
    ASSERT_TRUE(fresh.Load().ok);
    EXPECT_EQ(fresh.draws(), store.draws());
}

TEST_F(Store, RefusesABadDrawWithTheReadersWordsAndChangesNothing)
{
    draws::DrawsStore store(file());
    ASSERT_TRUE(store.Load().ok);
    // From here the refusals are checked against an existing member file.
    ASSERT_TRUE(store.Add(draws::Draw{1231, {1, 2, 3, 4, 5, 6}, 7}).ok); // a member file exists from here
    struct Case {
        const char* name;
        draws::Draw draw;
        const char* message; // the whole message: the reader's words without a line number
    };
    // The expected rounds run from 1232, so both 1233 and 1231 are refused. Fields are named in
    // the order given, before sorting: 9 in n1 and n5 names n5. The add prefix comes first, then
    // the reader's words without a line.
    const Case cases[] = {
        {"round skipped",
         {1233, {1, 2, 3, 4, 5, 6}, 7},
         "당첨번호를 추가하지 못했습니다. 1233회가 순서에 맞지 않습니다. 1232회가 와야 합니다."},
        {"round again",
         {1231, {1, 2, 3, 4, 5, 6}, 7},
         "당첨번호를 추가하지 못했습니다. 1231회가 순서에 맞지 않습니다. 1232회가 와야 합니다."},
        {"number above 45",
         {1232, {1, 2, 46, 4, 5, 6}, 7},
         "당첨번호를 추가하지 못했습니다. n3 칸의 번호 46은(는) 1~45 밖의 번호입니다."},
        {"number 0",
         {1232, {1, 2, 3, 4, 5, 6}, 0},
         "당첨번호를 추가하지 못했습니다. bonus 칸의 번호 0은(는) 1~45 밖의 번호입니다."},
        {"number twice",
         {1232, {9, 2, 3, 4, 9, 6}, 7},
         "당첨번호를 추가하지 못했습니다. 번호 9이(가) 두 번 있습니다(n5 칸)."},
        {"bonus among the six",
         {1232, {1, 2, 3, 4, 5, 6}, 6},
         "당첨번호를 추가하지 못했습니다. 번호 6이(가) 두 번 있습니다(bonus 칸)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each refusal must also leave the file bytes, draws, revision and source unchanged.
        ExpectRefusedAndUnchanged(
            store, [&] { return store.Add(c.draw); }, c.message);
    }
}

TEST_F(Store, ImportReplacesEveryDrawAndWritesTheCanonicalForm)
{
    draws::DrawsStore store(file());
    ASSERT_TRUE(store.Load().ok);
    // A byte-order mark, CR LF, a blank line, numbers in any order, draws starting at 500.
    ASSERT_TRUE(store
                    .ImportCsv("\xEF\xBB\xBF"
                               "draw,n1,n2,n3,n4,n5,n6,bonus\r\n500,45,1,2,3,4,5,6\r\n\r\n501, 7,8,9,10,11,12 ,13\r\n")
                    .ok);
    // The canonical form has no byte-order mark, LF ends, no blanks or empty lines, and sorted
    // numbers. Rounds may start above 1, here at 500.
    EXPECT_EQ(ReadFile(file()), "draw,n1,n2,n3,n4,n5,n6,bonus\n500,1,2,3,4,5,45,6\n501,7,8,9,10,11,12,13\n");
    // 501 + 1 = 502.
    EXPECT_EQ(store.NextRound(), 502);
    draws::DrawsStore fresh(file());
    ASSERT_TRUE(fresh.Load().ok);
    EXPECT_EQ(fresh.draws(), store.draws());

    // From a file; then a bad line at the third line of a file: named, nothing replaced.
    const fs::path other = m_dir.path() / "other.csv";
    WriteFile(other, "draw,n1,n2,n3,n4,n5,n6,bonus\n1,10,23,29,33,37,40,16\n");
    ASSERT_TRUE(store.ImportFile(other).ok);
    // An import replaces the whole table, here with a single draw.
    EXPECT_EQ(store.draws(), (std::vector<draws::Draw>{{1, {10, 23, 29, 33, 37, 40}, 16}}));

    const std::string bad = "draw,n1,n2,n3,n4,n5,n6,bonus\n1,10,23,29,33,37,40,16\n2,9,13,21,25,32,x,2\n";
    ExpectRefusedAndUnchanged(
        store, [&] { return store.ImportCsv(bad); },
        "당첨번호를 가져오지 못했습니다. 3번째 줄: n6 칸의 'x'은(는) 숫자가 아닙니다.", 3);
    WriteFile(other, bad);
    ExpectRefusedAndUnchanged(
        store, [&] { return store.ImportFile(other); }, "3번째 줄: n6 칸", 3);
    // A header without draws is refused, not stored as an empty table.
    ExpectRefusedAndUnchanged(
        store, [&] { return store.ImportCsv("draw,n1,n2,n3,n4,n5,n6,bonus\n"); }, "당첨번호가 한 줄도 없습니다.");
    // The missing-file message puts the path on a second line.
    ExpectRefusedAndUnchanged(
        store, [&] { return store.ImportFile(m_dir.path() / "none.csv"); },
        "파일이 없습니다.\n" + (m_dir.path() / "none.csv").string());
    // The folder itself given as the file cannot be read.
    ExpectRefusedAndUnchanged(
        store, [&] { return store.ImportFile(m_dir.path()); }, "파일을 읽을 수 없습니다.");

    // The only draw stays.
    ExpectRefusedAndUnchanged(
        store, [&] { return store.DeleteLast(); }, "한 회차뿐이라 지울 수 없습니다");
}

TEST_F(Store, AMalformedMemberFileIsKeptUntilAnImportReplacesIt)
{
    const std::string broken = kBuiltIn + "1231,1,2,3,4,5,46,7\n";
    WriteFile(file(), broken);
    draws::DrawsStore store(file());
    const draws::StoreResult loaded = store.Load();
    // The reader's line number 1232 comes through, and the message also names the file's path.
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.line, 1232);
    EXPECT_NE(loaded.text.find("1232번째 줄: n6 칸의 번호 46은(는) 1~45 밖의 번호입니다."), std::string::npos);
    EXPECT_NE(loaded.text.find(file().string()), std::string::npos);
    // After a failed load the built-in draws are in use, but they do not count as the member's
    // file.
    EXPECT_EQ(store.draws(), draws::BuiltInDraws());
    EXPECT_FALSE(store.fromMemberFile());

    // Adding to or deleting from the built-in table would overwrite the member's own file.
    ExpectRefusedAndUnchanged(
        store,
        [&] {
            return store.Add(draws::Draw{1231, {1, 2, 3, 4, 5, 6}, 7});
        },
        "파일을 읽지 못해 바꿀 수 없습니다");
    ExpectRefusedAndUnchanged(
        store, [&] { return store.DeleteLast(); }, "파일을 읽지 못해 바꿀 수 없습니다");
    // The malformed file is still there byte for byte after both refusals.
    EXPECT_EQ(ReadFile(file()), broken);

    // An import replaces the malformed file and lifts the refusal, so a later add is accepted.
    ASSERT_TRUE(store.ImportCsv(kBuiltIn).ok);
    EXPECT_EQ(ReadFile(file()), kBuiltIn);
    ASSERT_TRUE(store.Add(draws::Draw{1231, {1, 2, 3, 4, 5, 6}, 7}).ok);
}

TEST_F(Store, ChangesWaitForTheFirstLoad)
{
    WriteFile(file(), "draw,n1,n2,n3,n4,n5,n6,bonus\n1,10,23,29,33,37,40,16\n2,9,13,21,25,32,42,2\n");
    draws::DrawsStore store(file());
    // Before Load, the store shows the built-in draws at revision 0, whatever the file holds.
    EXPECT_EQ(store.draws(), draws::BuiltInDraws());
    EXPECT_EQ(store.revision(), 0u);
    for (const auto& change : std::vector<std::function<draws::StoreResult()>>{
             [&] {
                 return store.Add(draws::Draw{1231, {1, 2, 3, 4, 5, 6}, 7});
             },
             [&] { return store.DeleteLast(); }, [&] { return store.ImportCsv(kBuiltIn); }})
        ExpectRefusedAndUnchanged(store, change, "아직 읽지 않았습니다");
    ASSERT_TRUE(store.Load().ok);
    EXPECT_EQ(store.draws().size(), 2u);
    // The first Load raises the revision from 0 to 1 and puts the file's two draws in use.
    EXPECT_EQ(store.revision(), 1u);
}
