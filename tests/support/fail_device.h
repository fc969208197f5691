#pragma once
// A device that passes writes on to another one until a number of bytes has gone through, and then
// fails: a write that fails half-way (a full disk, a pulled drive) at a chosen byte. Reading is
// not offered.

#include <QIODevice>

namespace testsupport {

class FailDevice : public QIODevice {
public:
    // Writes to `target` (already open for writing); the write that would pass byte `failAfter`
    // writes what still fits and fails.
    FailDevice(QIODevice& target, qint64 failAfter);

    qint64 written() const { return m_written; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QIODevice& m_target;
    qint64 m_failAfter;
    qint64 m_written = 0;
    bool m_failed = false;
};

} // namespace testsupport
