#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>
#include <optional>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace session {
namespace {
QString g_folder;                      // guarded by g_overrideMutex
QString g_file;                        // guarded by g_overrideMutex
std::mutex g_overrideMutex;            // a test may set them while a request runs on another thread
std::optional<QString> g_memberFolder; // the choice of this run, made at the first use
std::mutex g_memberFolderMutex;        // requests may ask for their scratch files from any thread

QString FolderOverride()
{
    const std::lock_guard lock(g_overrideMutex);
    return g_folder;
}

QString FileOverride()
{
    const std::lock_guard lock(g_overrideMutex);
    return g_file;
}

QString WithSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool FolderWritable(const QString& folder)
{
#ifdef _WIN32
    return QFileInfo(folder).isWritable();
#else
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
#endif
}

// The install prefix of a program in <prefix>/bin, or empty.
QString InstallPrefixOf(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(clean).fileName() != QLatin1String("bin"))
        return QString();
    return QFileInfo(clean).path();
}

QString ChooseMemberFolder()
{
    const QString program = ProgramFolder();
    if (KeepsFilesBesideProgram(program, FolderWritable(program)))
        return program;
    const QString member = MemberDataLocation();
    if (member.isEmpty())
        return program;
    MakeOwnerOnlyFolder(member); // a failure shows when a file is written there
    return member;
}
} // namespace

QString ProgramFile()
{
    if (QString file = FileOverride(); !file.isEmpty())
        return file;
    QString file = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (file.isEmpty())
        file = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return file;
}

QString ProgramFolder()
{
    if (QString folder = FolderOverride(); !folder.isEmpty())
        return WithSeparator(std::move(folder));
    QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (folder.isEmpty())
        folder = QFileInfo(ProgramFile()).absolutePath();
    return WithSeparator(folder);
}

bool IsInstalledProgramFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (clean == QLatin1String("/usr") || clean.startsWith(QLatin1String("/usr/")))
        return true;
    const QString prefix = InstallPrefixOf(clean);
    return !prefix.isEmpty() && QFileInfo(prefix + QStringLiteral("/share/applications/quibrant.desktop")).isFile();
}

bool KeepsFilesBesideProgram(const QString& programFolder, bool folderWritable)
{
    return folderWritable && !IsInstalledProgramFolder(programFolder);
}

QString MemberDataLocation()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || QDir::isRelativePath(base))
        return QString();
    return WithSeparator(QDir::cleanPath(base + QStringLiteral("/quibrant")));
}

bool MakeOwnerOnlyFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (QFileInfo(clean).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(clean).path()))
        return false;
    // mkdir with the mode given (less the umask, which never adds bits): no moment with wider access.
    QDir().mkdir(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(clean).isDir(); // another instance may have made it meanwhile
}

QString MemberFolder()
{
    if (QString folder = FolderOverride(); !folder.isEmpty())
        return WithSeparator(std::move(folder));
    const std::lock_guard lock(g_memberFolderMutex);
    if (!g_memberFolder)
        g_memberFolder = ChooseMemberFolder();
    else if (*g_memberFolder != ProgramFolder() && !QFileInfo(*g_memberFolder).isDir())
        MakeOwnerOnlyFolder(*g_memberFolder); // not made yet, or removed while running: tried again
    return *g_memberFolder;
}

QString MemberFile(const QString& name)
{
    return MemberFolder() + name;
}

QString ShippedDataFile(const QString& name)
{
    const QString program = ProgramFolder();
    const QString prefix = IsInstalledProgramFolder(program) ? InstallPrefixOf(program) : QString();
    if (prefix.isEmpty())
        return program + name;
    return prefix + QStringLiteral("/share/quibrant/") + name;
}

void SetProgramFolderForTests(const QString& folder)
{
    {
        const std::lock_guard lock(g_overrideMutex);
        g_folder = folder;
    }
    const std::lock_guard lock(g_memberFolderMutex);
    g_memberFolder.reset();
}

void SetProgramFileForTests(const QString& file)
{
    const std::lock_guard lock(g_overrideMutex);
    g_file = file;
}

} // namespace session
