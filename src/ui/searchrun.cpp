#include "searchrun.h"

#include "jobqueue.h"
#include "w_progress.h"
#include "w_resultpage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QShortcut>
#include <QWidget>

namespace ui {

SearchRun::SearchRun(QWidget* window, ResultPage* page)
    : QObject(window), m_window(window), m_page(page), m_jobs(std::make_unique<JobQueue>())
{
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    m_escape->setContext(Qt::WindowShortcut);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, &SearchRun::cancel);
    connect(m_page->panel_progress, &ProgressStrip::cancelRequested, this, &SearchRun::cancel);
    connect(m_jobs.get(), &JobQueue::idle, this, &SearchRun::idle);
}

SearchRun::~SearchRun() = default;

void SearchRun::start(search::SearchState state, search::SearchRequest request)
{
    m_running = true;
    m_cancelled = false;
    m_escape->setEnabled(true);
    m_page->armProgress(QStringLiteral("조합 검색 중"), true);
    // The switched-off inputs are painted now, before the scan starts, not while it starts: the
    // system places the scan's threads on the processors as they start, and with this thread
    // painting on one of them then, two scan threads often shared the other for milliseconds
    // after this one had gone to sleep. Only paint events are sent; no input is taken here.
    QCoreApplication::sendPostedEvents(m_window->window(), QEvent::UpdateRequest);
    auto held = std::make_shared<search::SearchState>(std::move(state));
    m_jobs->run<Result>(
        [held, request = std::move(request)](JobQueue::Context& job) mutable {
            search::SearchControl control;
            control.cancel = job.cancelFlag();
            control.progress = [&job](int permille) { job.progress(permille); };
            Result result;
            try {
                result.outcome = search::RunSearch(*held, std::move(request), control);
            } catch (...) {
                result.error = std::current_exception();
            }
            result.state = std::move(*held);
            return result;
        },
        // On the owner's thread, from the queue this object owns.
        [this, held](Result&& result, std::exception_ptr error) {
            auto done = std::make_shared<Result>(std::move(result));
            if (error) {
                done->state = std::move(*held);
                done->error = error;
            }
            m_page->disarmProgress();
            m_escape->setEnabled(false);
            Q_EMIT finished(done);
        },
        [this](int permille) {
            if (m_running)
                m_page->panel_progress->setProgress(permille);
        });
}

void SearchRun::end()
{
    m_running = false;
    m_cancelled = false;
}

void SearchRun::cancel()
{
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    m_jobs->cancelAll();
}

bool SearchRun::busy() const
{
    return m_jobs->busy();
}

} // namespace ui
