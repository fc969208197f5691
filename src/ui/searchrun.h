#pragma once
// A condition search off the GUI thread, with its progress on the result page's strip and its
// cancel (Escape, or the strip's "취소"). The working state goes with the scan and comes back with
// its outcome, so the job shares nothing with its owner while it runs. One search at a time; the
// outcome is handed back on the owner's thread.

#include "pipeline.h"

#include <QObject>

#include <exception>
#include <memory>

class QShortcut;
class QWidget;

namespace ui {

class JobQueue;
class ResultPage;

class SearchRun : public QObject {
    Q_OBJECT
public:
    // What a search hands back: the working state (always, also after an exception), the outcome,
    // and the exception the search threw, if any.
    struct Result {
        search::SearchState state;
        search::SearchOutcome outcome;
        std::exception_ptr error;
    };

    // Escape works anywhere in `window`; the progress shows on `page`.
    SearchRun(QWidget* window, ResultPage* page);
    ~SearchRun() override;

    // Takes the state until `finished` hands it back; running() from now until end().
    void start(search::SearchState state, search::SearchRequest request);
    // The owner has dealt with the outcome.
    void end();
    bool running() const { return m_running; }
    // Asks the running search to stop: its outcome is to be dropped (it is still handed back).
    void cancel();
    bool cancelled() const { return m_cancelled; }
    // A job is queued or running, or its outcome has not been handed back yet.
    bool busy() const;

Q_SIGNALS:
    // The progress strip is gone and Escape is off; the receiver takes the state and the outcome
    // out of *result and then calls end().
    void finished(const std::shared_ptr<ui::SearchRun::Result>& result);
    void idle();

private:
    QWidget* m_window;
    ResultPage* m_page;
    QShortcut* m_escape;
    bool m_running = false;
    bool m_cancelled = false;
    std::unique_ptr<JobQueue> m_jobs;
};

} // namespace ui
