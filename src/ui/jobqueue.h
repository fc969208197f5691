#pragma once
// Work off the GUI thread. Jobs run one after another on a thread of the queue's own; each one's
// result is handed back on the thread that owns the queue, so a window goes on painting and taking
// input while a transfer or a scan runs. Destroying the queue cancels its jobs and waits for the
// one that runs: a job may use its owner's state until then; jobs that have not started never do.
//
// Both hand-overs (a job to the worker, a result back to the owner) pass through a mailbox of our
// own under a std::mutex; the queued call that wakes the owner carries nothing. Every byte a job
// or a result holds is therefore published by a lock the thread checker sees as well as the CPU.

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ui {

class JobQueue : public QObject {
    Q_OBJECT
public:
    // What a job sees while it runs on the queue's thread.
    class Context {
    public:
        bool cancelled() const { return m_cancel->load(std::memory_order_relaxed); }
        const std::atomic<bool>* cancelFlag() const { return m_cancel; }
        // Hands a progress value (0..1000) to the job's progress function on the owner's thread;
        // values that do not rise are dropped. The owner is woken at most once per
        // kProgressInterval, the first time one interval after the first value, and then shown the
        // newest value: a scan may report a thousand values in a few milliseconds, and each
        // wake-up takes a processor from it for nothing a member could see (a job shorter than
        // the interval shows no progress at all).
        void progress(int permille);

        static constexpr std::chrono::milliseconds kProgressInterval{30};

    private:
        friend class JobQueue;
        // The newest value, written by the job and read by the owner when its wake-up runs.
        struct Latest {
            std::atomic<int> value{-1};
            int shown = -1; // owner's thread only
        };
        Context(JobQueue* queue, const std::atomic<bool>* cancel, std::function<void(int)> onProgress)
            : m_queue(queue), m_cancel(cancel), m_onProgress(std::move(onProgress))
        {}
        JobQueue* m_queue;
        const std::atomic<bool>* m_cancel;
        std::function<void(int)> m_onProgress;
        int m_last = -1;
        std::shared_ptr<Latest> m_latest;
        std::chrono::steady_clock::time_point m_handedAt;
    };

    explicit JobQueue(QObject* parent = nullptr);
    ~JobQueue() override;

    // Queues work; when it has ended, done runs on the owner's thread with its result, or with the
    // exception it threw (the result is then default). onProgress, when given, receives the values
    // the work reports. Nothing is handed back once the queue is destroyed.
    template <typename R>
    void run(std::function<R(Context&)> work, std::function<void(R&&, std::exception_ptr)> done,
             std::function<void(int)> onProgress = {})
    {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        m_flags.push_back(flag);
        ++m_pending;
        submit(
            [this, flag, work = std::move(work), done = std::move(done), onProgress = std::move(onProgress)]() mutable {
                auto result = std::make_shared<R>();
                std::exception_ptr error;
                Context context(this, flag.get(), std::move(onProgress));
                try {
                    *result = work(context);
                } catch (...) {
                    error = std::current_exception();
                }
                deliver([this, flag, result, error, done = std::move(done)] {
                    finished(flag);
                    done(std::move(*result), error);
                    if (m_pending == 0)
                        Q_EMIT idle();
                });
            });
    }

    // Asks every queued and running job to stop early; their done functions still run.
    void cancelAll();
    // A job is queued or running, or its result has not been handed back yet.
    bool busy() const { return m_pending > 0; }

Q_SIGNALS:
    // Emitted after the last pending job's done function has returned.
    void idle();

private:
    Q_INVOKABLE void drain();
    void submit(std::function<void()> job);
    void deliver(std::function<void()> call);
    void finished(const std::shared_ptr<std::atomic<bool>>& flag);
    void work();

    std::vector<std::shared_ptr<std::atomic<bool>>> m_flags; // owner's thread only
    int m_pending = 0;                                       // owner's thread only

    std::mutex m_lock; // guards everything below
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;  // waiting for the worker
    std::deque<std::function<void()>> m_calls; // waiting for the owner
    bool m_stopping = false;
    std::thread m_worker; // started with the first job
};

} // namespace ui
