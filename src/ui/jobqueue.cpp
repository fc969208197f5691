#include "jobqueue.h"

#include <QMetaObject>

#include <algorithm>

namespace ui {

void JobQueue::Context::progress(int permille)
{
    if (permille <= m_last || !m_onProgress)
        return;
    m_last = permille;
    m_queue->deliver([f = m_onProgress, permille] { f(permille); });
}

JobQueue::JobQueue(QObject* parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

JobQueue::~JobQueue()
{
    cancelAll();
    m_pool.waitForDone();
}

void JobQueue::cancelAll()
{
    for (const auto& flag : m_flags)
        flag->store(true, std::memory_order_relaxed);
}

void JobQueue::deliver(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void JobQueue::finished(const std::shared_ptr<std::atomic<bool>>& flag)
{
    m_flags.erase(std::remove(m_flags.begin(), m_flags.end(), flag), m_flags.end());
    --m_pending;
}

} // namespace ui
