// The window's work queue: how a job's progress values reach the owner's thread.

#include "jobqueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <thread>
#include <vector>

class TestJobQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A job may report a value every few microseconds; the owner is woken only now and then, shown
    // the newest value each time (never one twice or out of order), and shown a value reported
    // after a pause.
    void progressIsHandedOnRisingAndSparingly()
    {
        ui::JobQueue queue;
        std::vector<int> seen;
        bool done = false;
        queue.run<int>(
            [](ui::JobQueue::Context& job) {
                for (int v = 1; v < 1000; ++v)
                    job.progress(v);
                job.progress(500); // not rising: dropped
                std::this_thread::sleep_for(2 * ui::JobQueue::Context::kProgressInterval);
                job.progress(1000);
                return 0;
            },
            [&](int&&, std::exception_ptr) { done = true; }, [&](int permille) { seen.push_back(permille); });
        QElapsedTimer waited;
        waited.start();
        while (!done && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        QVERIFY(done);
        QVERIFY(!seen.empty());
        QCOMPARE(seen.back(), 1000);
        for (size_t k = 1; k < seen.size(); ++k)
            QVERIFY2(seen[k] > seen[k - 1], "values reach the owner rising");
        QVERIFY2(seen.size() < 100, "a thousand quick values make a few wake-ups, not a thousand");
    }
};

QTEST_GUILESS_MAIN(TestJobQueue)
#include "test_jobqueue.moc"
