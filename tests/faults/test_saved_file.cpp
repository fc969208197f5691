// Saving the results over an existing file: a read-only file is refused, a link is followed, the
// file keeps its mode, owner, group and other hard links, and a writable file in a read-only
// folder is written in place, still never cut short by a full disk.
//
// Permission bits do not stop root, and the tests run as root in CI. So the cases about
// permissions run the save in a child process that first becomes an ordinary user (uid and gid
// 65534, "nobody") when the test runs as root; the kernel then applies the bits to it exactly as
// to a member's own account. Run as an ordinary user, the child simply keeps that user.

#include "faults.h"

#include "savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;

namespace {

constexpr uid_t kOrdinaryId = 65534;

// Exit statuses of a save run in a child process.
constexpr int kSaved = 0;
constexpr int kRefused = 1;         // failed with an error text
constexpr int kRefusedSilently = 2; // failed without one
constexpr int kCouldNotDrop = 254;  // the child could not become the ordinary user
constexpr int kChildDidNotExit = 255;

// Runs body in a child process as the ordinary user (see the top of the file); its status.
int AsOrdinaryUser(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return kChildDidNotExit;
    if (pid == 0) {
        if (RunningAsRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryId) != 0 || ::setuid(kOrdinaryId) != 0))
            ::_exit(kCouldNotDrop);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return kChildDidNotExit;
    return WEXITSTATUS(status);
}

int Save(const QString& path, const std::string& bytes)
{
    const base::Expected<void> written =
        results::WriteFileAtomically(std::filesystem::path(QFile::encodeName(path).toStdString()), bytes);
    if (written)
        return kSaved;
    return written.reason().empty() ? kRefusedSilently : kRefused;
}

int SaveAsOrdinaryUser(const QString& path, const std::string& bytes, rlim_t sizeLimit = RLIM_INFINITY)
{
    return AsOrdinaryUser([&] {
        if (sizeLimit == RLIM_INFINITY)
            return Save(path, bytes);
        FileSizeLimit full(sizeLimit);
        return full.ok() ? Save(path, bytes) : kChildDidNotExit;
    });
}

struct stat StatOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

mode_t ModeOf(const QString& path)
{
    return StatOf(path).st_mode & 07777;
}

class SavedFileOverExisting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The ordinary user works in a folder of its own, reachable through the temporary one.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkdir(folder()));
        ASSERT_TRUE(GiveToOrdinaryUser(folder()));
    }
    void TearDown() override { ::chmod(QFile::encodeName(folder()).constData(), 0755); }

    QString folder() const { return m_dir.filePath(QStringLiteral("work")); }
    QString file(const char* name) const { return folder() + QLatin1Char('/') + QLatin1String(name); }
    // A file the ordinary user owns, with the given mode.
    bool OwnedFile(const QString& path, const QByteArray& bytes, mode_t mode)
    {
        return WriteAll(path, bytes) && GiveToOrdinaryUser(path) &&
               ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    }
    static bool GiveToOrdinaryUser(const QString& path)
    {
        return !RunningAsRoot() || ::chown(QFile::encodeName(path).constData(), kOrdinaryId, kOrdinaryId) == 0;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SavedFileOverExisting, AReadOnlyFileIsRefusedAndKeptAsItWas)
{
    const QString target = file("result.txt");
    ASSERT_TRUE(OwnedFile(target, "01,02,03,04,05,06\r\n", 0444));
    EXPECT_EQ(SaveAsOrdinaryUser(target, "07,08,09,10,11,12\r\n"), kRefused);
    EXPECT_EQ(ReadAll(target), QByteArray("01,02,03,04,05,06\r\n"));
    EXPECT_EQ(ModeOf(target), mode_t{0444});
    EXPECT_EQ(Entries(folder()), QStringList{QStringLiteral("result.txt")});
}

TEST_F(SavedFileOverExisting, AWritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    const QString target = file("result.txt");
    ASSERT_TRUE(OwnedFile(target, "01,02,03,04,05,06\r\n", 0640));
    const ino_t inode = StatOf(target).st_ino;
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0555), 0);

    // Longer and then shorter than what the file holds.
    const std::string longer = "07,08,09,10,11,12\r\n13,14,15,16,17,18\r\n";
    EXPECT_EQ(SaveAsOrdinaryUser(target, longer), kSaved);
    EXPECT_EQ(ReadAll(target), QByteArray::fromStdString(longer));
    EXPECT_EQ(SaveAsOrdinaryUser(target, "\r\n"), kSaved);
    EXPECT_EQ(ReadAll(target), QByteArray("\r\n"));
    EXPECT_EQ(StatOf(target).st_ino, inode);
    EXPECT_EQ(ModeOf(target), mode_t{0640});
    EXPECT_EQ(Entries(folder()), QStringList{QStringLiteral("result.txt")});
}

TEST_F(SavedFileOverExisting, AFullDiskDuringAnInPlaceWriteLeavesTheOldContent)
{
    const QString target = file("result.txt");
    const QByteArray old = "01,02,03,04,05,06\r\n";
    ASSERT_TRUE(OwnedFile(target, old, 0644));
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0555), 0);
    EXPECT_EQ(SaveAsOrdinaryUser(target, std::string(4096, '7'), 1024), kRefused);
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(Entries(folder()), QStringList{QStringLiteral("result.txt")});
}

TEST_F(SavedFileOverExisting, TheOwnerAndGroupStay)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "only root can make a file owned by another user";
    // A file of root's that the ordinary user may write: written in place, root's it stays.
    const QString shared = file("shared.txt");
    ASSERT_TRUE(WriteAll(shared, "old\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0666), 0);
    EXPECT_EQ(SaveAsOrdinaryUser(shared, "new\r\n"), kSaved);
    EXPECT_EQ(ReadAll(shared), QByteArray("new\r\n"));
    EXPECT_EQ(StatOf(shared).st_uid, uid_t{0});
    EXPECT_EQ(StatOf(shared).st_gid, gid_t{0});
    EXPECT_EQ(ModeOf(shared), mode_t{0666});

    // The ordinary user's file saved by root: the replacement is given the same owner and group.
    const QString theirs = file("theirs.txt");
    ASSERT_TRUE(OwnedFile(theirs, "old\r\n", 0600));
    EXPECT_EQ(Save(theirs, "new\r\n"), kSaved);
    EXPECT_EQ(ReadAll(theirs), QByteArray("new\r\n"));
    EXPECT_EQ(StatOf(theirs).st_uid, kOrdinaryId);
    EXPECT_EQ(StatOf(theirs).st_gid, gid_t{kOrdinaryId});
    EXPECT_EQ(ModeOf(theirs), mode_t{0600});
    EXPECT_EQ(Entries(folder()), (QStringList{QStringLiteral("shared.txt"), QStringLiteral("theirs.txt")}));
}

TEST_F(SavedFileOverExisting, TheModeStays)
{
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0664}}) {
        SCOPED_TRACE(mode);
        const QString target = file("result.txt");
        ASSERT_TRUE(WriteAll(target, "old\r\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        EXPECT_EQ(Save(target, "new\r\n"), kSaved);
        EXPECT_EQ(ReadAll(target), QByteArray("new\r\n"));
        EXPECT_EQ(ModeOf(target), mode);
    }
    EXPECT_EQ(Entries(folder()), QStringList{QStringLiteral("result.txt")});
}

TEST_F(SavedFileOverExisting, LinksAreFollowedAndKept)
{
    // A chain of two links, the first one relative: the file at its end is written.
    const QString target = file("target.txt");
    ASSERT_TRUE(WriteAll(target, "old\r\n"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(file("absolute.txt")).constData()), 0);
    ASSERT_EQ(::symlink("absolute.txt", QFile::encodeName(file("relative.txt")).constData()), 0);
    EXPECT_EQ(Save(file("relative.txt"), "new\r\n"), kSaved);
    EXPECT_EQ(ReadAll(target), QByteArray("new\r\n"));
    EXPECT_TRUE(S_ISLNK(StatOf(file("relative.txt")).st_mode));
    EXPECT_TRUE(S_ISLNK(StatOf(file("absolute.txt")).st_mode));

    // A link to a file that does not exist yet creates that file.
    ASSERT_EQ(::symlink("later.txt", QFile::encodeName(file("dangling.txt")).constData()), 0);
    EXPECT_EQ(Save(file("dangling.txt"), "first\r\n"), kSaved);
    EXPECT_EQ(ReadAll(file("later.txt")), QByteArray("first\r\n"));
    EXPECT_TRUE(S_ISLNK(StatOf(file("dangling.txt")).st_mode));

    // A link to itself leads nowhere: refused, nothing created.
    ASSERT_EQ(::symlink("loop.txt", QFile::encodeName(file("loop.txt")).constData()), 0);
    EXPECT_EQ(Save(file("loop.txt"), "x\r\n"), kRefused);
    EXPECT_TRUE(S_ISLNK(StatOf(file("loop.txt")).st_mode));
    EXPECT_EQ(Entries(folder()),
              (QStringList{QStringLiteral("absolute.txt"), QStringLiteral("dangling.txt"), QStringLiteral("later.txt"),
                           QStringLiteral("loop.txt"), QStringLiteral("relative.txt"), QStringLiteral("target.txt")}));
}

TEST_F(SavedFileOverExisting, OtherHardLinksSeeTheNewContent)
{
    const QString target = file("result.txt");
    ASSERT_TRUE(WriteAll(target, "old\r\n"));
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(file("other.txt")).constData()), 0);
    EXPECT_EQ(Save(target, "new, and longer\r\n"), kSaved);
    EXPECT_EQ(ReadAll(file("other.txt")), QByteArray("new, and longer\r\n"));
    EXPECT_EQ(StatOf(target).st_ino, StatOf(file("other.txt")).st_ino);
}
