// Files that may hold secrets keep owner-only permissions through every rewrite: the saved
// credentials (rewritten through a temporary file and a rename) and the scratch files of the
// service's answers (the login answer carries the member's data).

#include "faults.h"

#include "endpoints.h"
#include "loopback.h"

#include "inifile.h"
#include "transfer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

} // namespace

TEST(FilePermissions, ARewrittenSettingsFileKeepsOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("userinfo.ini"));
    ASSERT_TRUE(testsupport::WriteAll(path, "[info]\r\nUSER_PW=old\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);

    conditions::IniFile ini(path);
    ini.writeString(QStringLiteral("info"), QStringLiteral("USER_PW"), QStringLiteral("secret"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(ModeOf(path), mode_t{0600});
    EXPECT_EQ(testsupport::Entries(dir.path()), QStringList{QStringLiteral("userinfo.ini")});
}

TEST(FilePermissions, ScratchFilesAreOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testsupport::LoopbackServer server;
    server.http().Get("/answer", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ABCDEF\r\n", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    const QString scratch = dir.filePath(QStringLiteral("temp.tmp"));
    ASSERT_TRUE(server::DownloadToFile(testsupport::TestEndpoint(server.BaseUrl()),
                                       server.BaseUrl() + QStringLiteral("answer"), scratch)
                    .ok());
    EXPECT_EQ(ModeOf(scratch), mode_t{0600});
}
