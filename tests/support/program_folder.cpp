#include "program_folder.h"

#include "faults.h"
#include "paths.h"

namespace testsupport {
namespace {
ProgramFolder* g_innermost = nullptr; // tests set folders up on one thread
} // namespace

ProgramFolder::ProgramFolder() : m_folder(m_dir.path()), m_outer(g_innermost)
{
    g_innermost = this;
    apply();
}

ProgramFolder::~ProgramFolder()
{
    g_innermost = m_outer;
    if (m_outer) {
        m_outer->apply();
    } else {
        session::SetProgramFolderForTests(QString());
        session::SetProgramFileForTests(QString());
    }
}

void ProgramFolder::apply() const
{
    session::SetProgramFolderForTests(m_folder);
    session::SetProgramFileForTests(m_program);
}

QString ProgramFolder::makeProgramFile(const QByteArray& bytes)
{
    m_program = m_dir.filePath(QStringLiteral("quibrant"));
    WriteAll(m_program, bytes);
    apply();
    return m_program;
}

void ProgramFolder::use(const QString& folder)
{
    m_folder = folder;
    apply();
}

QStringList ProgramFolder::entries() const
{
    return Entries(m_dir.path());
}

} // namespace testsupport
