#pragma once
// The live count and the condition analysis beside the conditions: a short pause after every change
// (delayTimer()), then a count of the full table's combinations that meet the conditions and, when
// the owner wants it, the condition analysis, on a job queue of its own. A newer change cancels a
// count that still runs, and only the newest outcome is reported. The job takes copies of the
// settings, the draws and the caches: it shares nothing with the owner while it runs.
//
// The owner reads its controls through Inputs and shows what the signals report.

#include "analysis.h"
#include "draws.h"
#include "searchcontext.h"
#include "settings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace ui {

class JobQueue;

class LiveCount : public QObject {
    Q_OBJECT
public:
    // What a count reads when it starts; every member is set by the owner.
    struct Inputs {
        std::function<conditions::ConditionSettings()> settings;
        // The analysis is to be worked out with the count (its page is shown somewhere).
        std::function<bool()> analysisWanted;
        // A search runs: nothing is counted until it has ended (the owner schedules a count then).
        std::function<bool()> held;
        std::function<std::shared_ptr<const std::vector<draws::Draw>>()> draws;
        // The caches shared with the owner's searches.
        std::function<std::shared_ptr<search::SearchContext>()> caches;
    };

    explicit LiveCount(Inputs inputs, QObject* parent = nullptr);
    ~LiveCount() override;

    // The pause after a change (object name "LiveCountDelay").
    QTimer* delayTimer() const { return m_delay; }

    // Counting on: changes are counted from now on. Off: the pause stops and whatever runs is
    // cancelled and not reported.
    void setActive(bool active);
    bool active() const { return m_active; }
    // Starts the pause (when active).
    void schedule();
    // Counts now, unless the same conditions have been counted (and analysed, if wanted) already.
    void start();
    // The count shown no longer holds (the draws changed): the next start counts again.
    void forget();
    // A count runs or waits for its pause to end.
    bool running() const;
    // A job is queued or running, or its outcome has not been handed back yet.
    bool busy() const;

Q_SIGNALS:
    // The line in the foot of the extraction button, and its tool tip.
    void textChanged(const QString& text);
    void toolTipChanged(const QString& toolTip);
    // The analysis shown no longer matches the conditions.
    void analysisStale();
    void analysisDone(const analysis::ConditionAnalysis& analysis);
    // The analysis could not be worked out; the text says why.
    void analysisMessage(const QString& text);
    // The last job's outcome has been handed back.
    void idle();

private:
    struct Result {
        analysis::LiveCount count;
        std::optional<analysis::ConditionAnalysis> analysis;
    };
    void finish(Result& result, std::exception_ptr error);

    Inputs m_in;
    QTimer* m_delay = nullptr;
    bool m_active = false; // the level counts; off until the level gating and after the close
    int m_generation = 0;  // of the newest count started; older outcomes are dropped
    bool m_countRunning = false;
    std::optional<conditions::ConditionSettings> m_counted; // of the count shown
    bool m_analysisCurrent = false;                         // the analysis shown belongs to m_counted
    std::unique_ptr<JobQueue> m_jobs;
};

} // namespace ui
