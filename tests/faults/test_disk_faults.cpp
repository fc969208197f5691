// Disk faults: settings files that are folders or cannot be read, a program folder that cannot
// hold files, and a full disk (a file size limit). Loading gives the defaults; a failed save
// reports failure and leaves the old file exactly as it was and no temporary file behind.

#include "faults.h"
#include "program_folder.h"

#include "inifile.h"
#include "paths.h"
#include "savedsettings.h"
#include "savefile.h"
#include "settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>

using namespace testsupport;

namespace {

// A settings file with every condition key, as the main window would write it.
QByteArray FullSettingsFile()
{
    // Builds the settings in memory from empty bytes, so no disk file is involved until WriteAll.
    conditions::IniFile ini = conditions::IniFile::FromBytes(QStringLiteral("x"), {});
    conditions::ConditionSettings s;
    s.list_grp6 = conditions::kUserSetting;
    s.edit_grp1_s[1] = 3;
    conditions::WriteConditionSettings(ini, s);
    // These serialized bytes are what the tests write to disk as a full settings file.
    return ini.serialized();
}

class SettingsFileFaults : public ::testing::TestWithParam<const char*> {
protected:
    // Stops the test if the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The parameter names the file inside the temporary folder.
    QString path() const { return m_dir.filePath(QLatin1String(GetParam())); }
    QTemporaryDir m_dir;
};

} // namespace

// Each TEST_P below runs twice, once for each file name.
INSTANTIATE_TEST_SUITE_P(BothFiles, SettingsFileFaults, ::testing::Values("config.ini", "userinfo.ini"));

TEST_P(SettingsFileFaults, AFolderInPlaceOfTheFileReadsAsDefaultsAndCannotBeSaved)
{
    // A directory takes the place of the settings file.
    ASSERT_TRUE(QDir().mkdir(path()));
    conditions::IniFile ini(path());
    EXPECT_FALSE(ini.loaded());
    EXPECT_FALSE(ini.readBool(QStringLiteral("data"), QStringLiteral("USER_AUTO"), false));
    EXPECT_EQ(ini.readString(QStringLiteral("info"), QStringLiteral("USER_ID"), QString()), QString());
    const conditions::ConditionSettings design;
    // An unloaded file leaves every design value as it was.
    EXPECT_EQ(conditions::ApplySavedSettings(ini, design), design);

    ini.writeString(QStringLiteral("info"), QStringLiteral("USER_ID"), QStringLiteral("hong"));
    QString error;
    // The save fails with a reason, the directory is still a directory, and no other entry such as
    // a temporary file appears.
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_EQ(Entries(m_dir.path()), QStringList{QLatin1String(GetParam())});
}

TEST_P(SettingsFileFaults, AnUnreadableFileReadsAsDefaults)
{
    // A link to itself cannot be opened by anyone (ELOOP), root included.
    ASSERT_EQ(::symlink(QFile::encodeName(path()).constData(), QFile::encodeName(path()).constData()), 0);
    // The file refers to itself, so opening it fails however permissions are set.
    conditions::IniFile loop(path());
    EXPECT_FALSE(loop.loaded());
    EXPECT_EQ(conditions::ApplySavedSettings(loop, conditions::ConditionSettings{}), conditions::ConditionSettings{});
}

TEST_P(SettingsFileFaults, AFileWithoutReadPermissionReadsAsDefaults)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "permission bits do not stop root; AnUnreadableFileReadsAsDefaults covers it";
    ASSERT_TRUE(WriteAll(path(), FullSettingsFile()));
    // Mode 0 removes every permission, so reading fails for users other than root.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0), 0);
    conditions::IniFile denied(path());
    EXPECT_FALSE(denied.loaded());
    EXPECT_EQ(conditions::ApplySavedSettings(denied, conditions::ConditionSettings{}), conditions::ConditionSettings{});
}

TEST_P(SettingsFileFaults, AFullDiskLeavesTheOldFileIntact)
{
    const QByteArray old = "[data]\r\nchk_grp2_1=0\r\n";
    ASSERT_TRUE(WriteAll(path(), old));
    conditions::IniFile ini(path());
    ASSERT_TRUE(ini.loaded());
    conditions::WriteConditionSettings(ini, conditions::ConditionSettings{});
    // The new content is over 512 bytes, more than the 256-byte limit below, so the write must
    // fail partway.
    ASSERT_GT(ini.serialized().size(), 512);
    {
        // The limit lasts only for this block, which is why the save after the block succeeds.
        FileSizeLimit full(256);
        ASSERT_TRUE(full.ok());
        QString error;
        EXPECT_FALSE(ini.save(&error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(ReadAll(path()), old);
    // Only the settings file is in the folder, so no temporary file was left behind.
    EXPECT_EQ(Entries(m_dir.path()), QStringList{QLatin1String(GetParam())});
    // Once there is room again the same save succeeds.
    EXPECT_TRUE(ini.save());
    EXPECT_EQ(ReadAll(path()), ini.serialized());
}

TEST_P(SettingsFileFaults, AProgramFolderThatCannotHoldFiles)
{
    // The optional lets the IniFile outlive the ProgramFolder that was active when it was made.
    std::optional<conditions::IniFile> made;
    {
        ProgramFolder program;
        // MemberFile is resolved while the program folder points at an unwritable place.
        program.use(UnwritableFolder(m_dir.path()));
        made.emplace(session::MemberFile(QLatin1String(GetParam())));
    }
    conditions::IniFile& ini = *made;
    EXPECT_FALSE(ini.loaded());
    ini.writeBool(QStringLiteral("data"), QStringLiteral("USER_AUTO"), true);
    EXPECT_FALSE(ini.save());
    // After the failed save, the folder still holds only the entry UnwritableFolder made.
    EXPECT_EQ(Entries(m_dir.path()), QStringList{QStringLiteral("not-a-folder")});
}

TEST_P(SettingsFileFaults, AReadOnlyProgramFolder)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "root writes into a 0555 folder; AProgramFolderThatCannotHoldFiles covers it";
    const QByteArray old = FullSettingsFile();
    ASSERT_TRUE(WriteAll(path(), old));
    // 0555 lets the file be read but blocks new entries in the folder, so a save that goes through
    // a temporary file and a rename cannot finish.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0555), 0);
    conditions::IniFile ini(path());
    EXPECT_TRUE(ini.loaded());
    ini.writeInteger(QStringLiteral("data"), QStringLiteral("edit_sno"), 4);
    EXPECT_FALSE(ini.save());
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    EXPECT_EQ(ReadAll(path()), old);
    EXPECT_EQ(Entries(m_dir.path()), QStringList{QLatin1String(GetParam())});
}

// The saved result file goes through the same temporary-and-rename path.
TEST(SavedResultFileFaults, FailedWritesLeaveTheOldFileAndNoTemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("result.txt"));
    const QByteArray old = "01,02,03,04,05,06\r\n";
    // 4096 bytes, four times the 1024-byte limit below.
    const std::string bigger(4096, '7');
    ASSERT_TRUE(WriteAll(target, old));

    {
        FileSizeLimit full(1024);
        ASSERT_TRUE(full.ok());
        const base::Expected<void> written =
            results::WriteFileAtomically(std::filesystem::path(target.toStdString()), bigger);
        // A failed Expected<void> tests false and carries a non-empty reason.
        ASSERT_FALSE(written);
        EXPECT_FALSE(written.reason().empty());
    }
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("result.txt")});

    // A folder in place of the file, and a path through a file: refused, nothing left behind.
    const QString folderTarget = dir.filePath(QStringLiteral("folder.txt"));
    // A directory already takes the target's name.
    ASSERT_TRUE(QDir().mkdir(folderTarget));
    const base::Expected<void> intoFolder =
        results::WriteFileAtomically(std::filesystem::path(folderTarget.toStdString()), bigger);
    ASSERT_FALSE(intoFolder);
    EXPECT_FALSE(intoFolder.reason().empty());
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());
    // A path that runs through a regular file is refused as well.
    EXPECT_FALSE(results::WriteFileAtomically(
        std::filesystem::path(QString(target + QStringLiteral("/x.txt")).toStdString()), bigger));
    // Only the two entries made by the test remain, so no temporary file was left.
    EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral("folder.txt"), QStringLiteral("result.txt")}));
    EXPECT_EQ(ReadAll(target), old);
}
