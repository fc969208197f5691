#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Sets an environment variable for the scope; the previous value (or its absence) comes back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

void Touch(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

class ProgramPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        // An install tree (what `cmake --install` and the package lay out) and a build tree.
        Touch(m_root + QStringLiteral("/prefix/share/applications/quibrant.desktop"));
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/prefix/bin")));
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/prefix/libexec")));
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/bare/bin")));
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/build/src/app")));
    }
    void TearDown() override { session::SetProgramFolderForTests(QString()); }

    QTemporaryDir m_dir;
    QString m_root;
};

TEST_F(ProgramPlaces, InstalledFoldersAreKnownByTheirLayout)
{
    struct Row {
        QString folder;
        bool installed;
    };
    const Row rows[] = {
        {QStringLiteral("/usr/bin"), true},
        {QStringLiteral("/usr/bin/"), true},
        {QStringLiteral("/usr/local/bin"), true},
        {QStringLiteral("/usr"), true},
        {QStringLiteral("/usrx/bin"), false},
        {m_root + QStringLiteral("/prefix/bin"), true},
        {m_root + QStringLiteral("/prefix/bin/"), true},
        {m_root + QStringLiteral("/prefix/bin/../bin"), true},
        {m_root + QStringLiteral("/prefix/libexec"), false}, // only a bin folder beside share/ counts
        {m_root + QStringLiteral("/bare/bin"), false},       // a bin folder without the menu entry
        {m_root + QStringLiteral("/build/src/app"), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.folder.toStdString());
        EXPECT_EQ(session::IsInstalledProgramFolder(r.folder), r.installed);
    }
}

TEST_F(ProgramPlaces, FilesStayBesideOnlyAWritableCopyThatIsNotInstalled)
{
    const QString build = m_root + QStringLiteral("/build/src/app/");
    const QString installed = m_root + QStringLiteral("/prefix/bin/");
    EXPECT_TRUE(session::KeepsFilesBesideProgram(build, true));
    EXPECT_FALSE(session::KeepsFilesBesideProgram(build, false));
    // Root may write anywhere: an installed program still keeps the member's files elsewhere.
    EXPECT_FALSE(session::KeepsFilesBesideProgram(installed, true));
    EXPECT_FALSE(session::KeepsFilesBesideProgram(QStringLiteral("/usr/bin/"), true));
}

TEST_F(ProgramPlaces, MemberDataLocationFollowsXdgDataHome)
{
    {
        ScopedEnv xdg("XDG_DATA_HOME", QFile::encodeName(m_root + QStringLiteral("/xdg")));
        EXPECT_EQ(session::MemberDataLocation(), m_root + QStringLiteral("/xdg/quibrant/"));
    }
    ScopedEnv home("HOME", QFile::encodeName(m_root + QStringLiteral("/home")));
    ScopedEnv noXdg("XDG_DATA_HOME", QByteArray());
    EXPECT_EQ(session::MemberDataLocation(), m_root + QStringLiteral("/home/.local/share/quibrant/"));
}

TEST_F(ProgramPlaces, MemberFolderIsMadeOwnerOnlyWhateverTheUmask)
{
    const mode_t old = ::umask(0);
    const QString folder = m_root + QStringLiteral("/home/.local/share/quibrant");
    const bool made = session::MakeOwnerOnlyFolder(folder + QLatin1Char('/'));
    ::umask(old);
    ASSERT_TRUE(made);
    EXPECT_EQ(ModeOf(folder), 0700u);

    // A folder the member already has is left as it is.
    const QString own = m_root + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkdir(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0750), 0);
    EXPECT_TRUE(session::MakeOwnerOnlyFolder(own));
    EXPECT_EQ(ModeOf(own), 0750u);

    // A file in the way of a parent.
    Touch(m_root + QStringLiteral("/blocker"));
    EXPECT_FALSE(session::MakeOwnerOnlyFolder(m_root + QStringLiteral("/blocker/quibrant")));
}

TEST_F(ProgramPlaces, ABuiltProgramKeepsItsFilesBesideItself)
{
    // This test's own executable is a copy in its build folder.
    const QString program = session::ProgramFolder();
    if (session::IsInstalledProgramFolder(program))
        GTEST_SKIP() << "built under /usr or in an install tree";
    ScopedEnv xdg("XDG_DATA_HOME", QFile::encodeName(m_root + QStringLiteral("/xdg")));
    EXPECT_TRUE(QDir::isAbsolutePath(program));
    EXPECT_EQ(session::MemberFolder(), program);
    EXPECT_EQ(session::MemberFile(QStringLiteral("config.ini")), program + QStringLiteral("config.ini"));
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("/xdg/quibrant")));
}

TEST_F(ProgramPlaces, ShippedDataOfAnInstalledProgramLiesUnderShare)
{
    session::SetProgramFolderForTests(m_root + QStringLiteral("/prefix/bin"));
    EXPECT_EQ(session::ShippedDataFile(QStringLiteral("draws.csv")),
              m_root + QStringLiteral("/prefix/share/quibrant/draws.csv"));
    session::SetProgramFolderForTests(m_root + QStringLiteral("/build/src/app"));
    EXPECT_EQ(session::ShippedDataFile(QStringLiteral("draws.csv")),
              m_root + QStringLiteral("/build/src/app/draws.csv"));
}

} // namespace
