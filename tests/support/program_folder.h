#pragma once
// A temporary program folder for a test: while it is alive the member's files and the scratch
// files of the service requests go there (session::MemberFolder), and, once made, a small file in
// it stands in for the program's own file (its checksum and date). One made while another is alive
// hands the session back to the other when it ends.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class ProgramFolder {
public:
    ProgramFolder();
    // Points the session back at the enclosing ProgramFolder's folder and file, or the real ones.
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The temporary folder (also when use() has pointed the session elsewhere).
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Writes "quibrant" with these bytes into the folder and makes it the program's own file.
    // Returns its path.
    QString makeProgramFile(const QByteArray& bytes = QByteArrayLiteral("program bytes\n"));
    // Points the session at another folder until the end (or the next use()).
    void use(const QString& folder);
    // Every entry of the temporary folder, hidden ones included, sorted by name.
    QStringList entries() const;

private:
    void apply() const;

    QTemporaryDir m_dir;
    QString m_folder;  // what the session uses
    QString m_program; // empty: the real program file
    ProgramFolder* m_outer;
};

} // namespace testsupport
