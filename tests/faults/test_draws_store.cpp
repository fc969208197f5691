// The draws store against a full disk, a folder that cannot hold files and a read-only folder: the
// change is refused with the reason in Korean, the member's file keeps every byte, no temporary
// file is left, and the draws in use stay as they were.
//
// Permission bits do not stop root (the tests run as root in CI), so the read-only cases run in a
// child process that first becomes an ordinary user (uid and gid 65534) when the test runs as root.

#include "faults.h"

#include "drawsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

constexpr uid_t kOrdinaryId = 65534;

const std::string kBuiltIn(draws::BuiltInDrawsCsv());
// A draw that may come next in `store`.
draws::Draw Next(const draws::DrawsStore& store)
{
    return draws::Draw{store.NextRound(), {3, 11, 17, 25, 33, 44}, 9};
}

std::filesystem::path PathOf(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// What a refused change must leave: the result's message and the store as it was.
struct Refused {
    bool ok = false;
    std::string why;
};

Refused CheckRefused(draws::DrawsStore& store, const std::function<draws::StoreResult()>& change,
                     const std::string& reason)
{
    const std::vector<draws::Draw> before = store.draws();
    const std::uint64_t revision = store.revision();
    const bool fromMember = store.fromMemberFile();
    const draws::StoreResult r = change();
    const std::string expected = "당첨번호 파일을 저장하지 못했습니다: " + reason + ".\n" + store.memberFile().string();
    if (r.ok)
        return {false, "the change went through"};
    if (r.text != expected)
        return {false, "text '" + r.text + "', expected '" + expected + "'"};
    if (store.draws() != before || store.revision() != revision || store.fromMemberFile() != fromMember)
        return {false, "the draws in use changed"};
    return {true, {}};
}

// Add, delete last and import, each refused for `reason`.
void ExpectEveryChangeRefused(draws::DrawsStore& store, const std::string& reason)
{
    const std::vector<std::function<draws::StoreResult()>> changes = {
        [&] { return store.Add(Next(store)); }, [&] { return store.DeleteLast(); },
        [&] { return store.ImportCsv("draw,n1,n2,n3,n4,n5,n6,bonus\n1,10,23,29,33,37,40,16\n"); }};
    for (const auto& change : changes) {
        const Refused r = CheckRefused(store, change, reason);
        EXPECT_TRUE(r.ok) << r.why;
    }
}

// Runs body in a child process as the ordinary user; its exit status, or -1.
int AsOrdinaryUser(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (RunningAsRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryId) != 0 || ::setuid(kOrdinaryId) != 0))
            ::_exit(254);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool GiveToOrdinaryUser(const QString& path)
{
    return !RunningAsRoot() || ::chown(QFile::encodeName(path).constData(), kOrdinaryId, kOrdinaryId) == 0;
}

} // namespace

TEST(DrawsStoreFaults, AFullDiskLeavesTheMemberFileAndTheDrawsInUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("draws.csv"));
    draws::DrawsStore store(PathOf(path));
    ASSERT_TRUE(store.Load().ok);
    ASSERT_TRUE(store.Add(Next(store)).ok);
    const QByteArray old = ReadAll(path);
    {
        FileSizeLimit full(16); // less than the shortest table
        ASSERT_TRUE(full.ok());
        ExpectEveryChangeRefused(store, "디스크에 빈 공간이 없습니다");
    }
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("draws.csv")});

    // With room again the same change is made.
    ASSERT_TRUE(store.DeleteLast().ok);
    EXPECT_EQ(ReadAll(path).toStdString(), kBuiltIn);
}

TEST(DrawsStoreFaults, AFullDiskBeforeTheFirstChangeLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    draws::DrawsStore store(PathOf(dir.filePath(QStringLiteral("draws.csv"))));
    ASSERT_TRUE(store.Load().ok);
    {
        FileSizeLimit full(16); // less than the shortest table
        ASSERT_TRUE(full.ok());
        ExpectEveryChangeRefused(store, "디스크에 빈 공간이 없습니다");
    }
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
    EXPECT_EQ(store.draws(), draws::BuiltInDraws());
}

TEST(DrawsStoreFaults, AFolderThatCannotHoldFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    draws::DrawsStore store(PathOf(UnwritableFolder(dir.path()) + QStringLiteral("/draws.csv")));
    ASSERT_TRUE(store.Load().ok); // no file there: the built-in draws
    ExpectEveryChangeRefused(store, "저장할 폴더가 없습니다");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("not-a-folder")});
}

TEST(DrawsStoreFaults, AReadOnlyFolderAndFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The ordinary user works in a folder of its own, reachable through the temporary one.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(GiveToOrdinaryUser(folder));
    const QString path = folder + QStringLiteral("/draws.csv");

    // In the child: load, then every change refused; the status says which check failed.
    auto refusedAsOrdinaryUser = [&](bool memberFile) {
        return AsOrdinaryUser([&] {
            draws::DrawsStore store(PathOf(path));
            if (!store.Load().ok || store.fromMemberFile() != memberFile)
                return 10;
            for (const auto& change : std::vector<std::function<draws::StoreResult()>>{
                     [&] { return store.Add(Next(store)); }, [&] { return store.DeleteLast(); },
                     [&] { return store.ImportCsv(kBuiltIn); }}) {
                const Refused r = CheckRefused(store, change, "쓰기 권한이 없습니다");
                if (!r.ok) {
                    std::fprintf(stderr, "%s\n", r.why.c_str());
                    return 11;
                }
            }
            return 0;
        });
    };

    // No member file yet, in a folder the member may not write: nothing is created.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    EXPECT_EQ(refusedAsOrdinaryUser(false), 0);
    EXPECT_TRUE(Entries(folder).isEmpty());

    // A read-only member file in it: kept byte for byte.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QByteArray old = QByteArray::fromStdString(kBuiltIn + "1231,3,11,17,25,33,44,9\n");
    ASSERT_TRUE(WriteAll(path, old));
    ASSERT_TRUE(GiveToOrdinaryUser(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    EXPECT_EQ(refusedAsOrdinaryUser(true), 0);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("draws.csv")});
}
