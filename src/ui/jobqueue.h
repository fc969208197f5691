#pragma once
// Work off the GUI thread. Jobs run one after another on a thread of the queue's own; each one's
// result is handed back on the thread that owns the queue, by a queued call, so a window goes on
// painting and taking input while a transfer or a scan runs. Destroying the queue cancels its jobs
// and waits for the one that runs: a job may use its owner's state until then.

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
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
        // values that do not rise are dropped.
        void progress(int permille);

    private:
        friend class JobQueue;
        Context(JobQueue* queue, const std::atomic<bool>* cancel, std::function<void(int)> onProgress)
            : m_queue(queue), m_cancel(cancel), m_onProgress(std::move(onProgress))
        {}
        JobQueue* m_queue;
        const std::atomic<bool>* m_cancel;
        std::function<void(int)> m_onProgress;
        int m_last = -1;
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
        m_pool.start(
            [this, flag, work = std::move(work), done = std::move(done), onProgress = std::move(onProgress)]() mutable {
                auto result = std::make_shared<R>();
                std::exception_ptr error;
                Context context(this, flag.get(), std::move(onProgress));
                try {
                    *result = work(context);
                } catch (...) {
                    error = std::current_exception();
                }
                deliver([this, flag, result, error, done] {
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
    void deliver(std::function<void()> call);
    void finished(const std::shared_ptr<std::atomic<bool>>& flag);

    QThreadPool m_pool;
    std::vector<std::shared_ptr<std::atomic<bool>>> m_flags; // owner's thread only
    int m_pending = 0;                                       // owner's thread only
};

} // namespace ui
