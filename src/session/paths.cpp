#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace session {
namespace {
QString g_folder;
QString g_file;
} // namespace

QString ProgramFile()
{
    if (!g_file.isEmpty())
        return g_file;
    return QCoreApplication::applicationFilePath();
}

QString ProgramFolder()
{
    QString folder = g_folder;
    if (folder.isEmpty()) {
        folder = QCoreApplication::applicationDirPath();
        if (folder.isEmpty())
            folder = QFileInfo(ProgramFile()).absolutePath();
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString FileBesideProgram(const QString& name)
{
    return ProgramFolder() + name;
}

void SetProgramFolderForTests(const QString& folder)
{
    g_folder = folder;
}
void SetProgramFileForTests(const QString& file)
{
    g_file = file;
}

} // namespace session
