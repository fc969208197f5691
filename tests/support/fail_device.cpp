#include "fail_device.h"

#include <algorithm>

namespace testsupport {

FailDevice::FailDevice(QIODevice& target, qint64 failAfter) : m_target(target), m_failAfter(failAfter)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 FailDevice::readData(char*, qint64)
{
    return -1;
}

qint64 FailDevice::writeData(const char* data, qint64 size)
{
    const qint64 room = std::max<qint64>(0, m_failAfter - m_written);
    if (size <= room) {
        const qint64 n = m_target.write(data, size);
        if (n > 0)
            m_written += n;
        return n;
    }
    if (room > 0 && m_target.write(data, room) == room)
        m_written += room;
    m_failed = true;
    setErrorString(QStringLiteral("write failed after %1 bytes").arg(m_written));
    return -1;
}

} // namespace testsupport
