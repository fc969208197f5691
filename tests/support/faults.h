#pragma once
// Small helpers for fault tests: a process-wide file size limit (the "full disk" of a test), a
// folder that cannot hold files even for root, and a listing of everything a folder holds.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

// While alive, no write may take a file beyond `bytes` bytes: the write fails with EFBIG
// instead of raising SIGXFSZ, as on a full disk. Only the soft limit is lowered, so it is
// restored exactly.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_ok = false;
};

// Permission bits do not stop root (the tests run as root in CI): a folder path that passes
// through a regular file can hold nothing for anyone (ENOTDIR).
inline QString UnwritableFolder(const QString& folder)
{
    const QString blocker = folder + QStringLiteral("/not-a-folder");
    QFile f(blocker);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
    return blocker + QStringLiteral("/program");
}

inline bool RunningAsRoot()
{
    return geteuid() == 0;
}

// Every entry of a folder, hidden ones included, sorted by name.
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace testsupport
