#include "jobqueue.h"

#include <QMetaObject>

#include <algorithm>

namespace ui {

void JobQueue::Context::progress(int permille)
{
    if (permille <= m_last || !m_onProgress)
        return;
    m_last = permille;
    const auto now = std::chrono::steady_clock::now();
    if (!m_latest) {
        m_latest = std::make_shared<Latest>();
        m_handedAt = now; // as if handed now: nothing at the very start, when the job's own threads start
    }
    m_latest->value.store(permille, std::memory_order_relaxed);
    if (now - m_handedAt < kProgressInterval)
        return; // shown by a wake-up on its way, or the next one
    m_handedAt = now;
    m_queue->deliver([f = m_onProgress, latest = m_latest] {
        const int value = latest->value.load(std::memory_order_relaxed);
        if (value <= latest->shown)
            return; // an earlier wake-up showed it already
        latest->shown = value;
        f(value);
    });
}

JobQueue::JobQueue(QObject* parent) : QObject(parent) {}

JobQueue::~JobQueue()
{
    cancelAll();
    {
        std::lock_guard hold(m_lock);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void JobQueue::cancelAll()
{
    for (const auto& flag : m_flags)
        flag->store(true, std::memory_order_relaxed);
}

void JobQueue::submit(std::function<void()> job)
{
    {
        std::lock_guard hold(m_lock);
        m_jobs.push_back(std::move(job));
        if (!m_worker.joinable())
            m_worker = std::thread([this] { work(); });
    }
    m_wake.notify_one();
}

void JobQueue::work()
{
    std::unique_lock hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        hold.unlock();
        job();
        job = nullptr; // what the job captured is released outside the lock
        hold.lock();
    }
}

void JobQueue::deliver(std::function<void()> call)
{
    {
        std::lock_guard hold(m_lock);
        m_calls.push_back(std::move(call));
    }
    QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
}

// One wake-up per call, each taking the oldest: calls keep their order even when one of them
// opens a modal box and the ones behind it run in that box's event loop.
void JobQueue::drain()
{
    std::function<void()> call;
    {
        std::lock_guard hold(m_lock);
        if (m_calls.empty())
            return;
        call = std::move(m_calls.front());
        m_calls.pop_front();
    }
    call();
}

void JobQueue::finished(const std::shared_ptr<std::atomic<bool>>& flag)
{
    m_flags.erase(std::remove(m_flags.begin(), m_flags.end(), flag), m_flags.end());
    --m_pending;
}

} // namespace ui
