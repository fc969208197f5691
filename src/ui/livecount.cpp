#include "livecount.h"

#include "jobqueue.h"
#include "summary.h"

#include <QTimer>

namespace ui {

namespace {

// How long the conditions must stay unchanged before they are counted: long enough that holding
// a spin edit's arrow counts once, short enough to feel immediate.
constexpr int kLiveCountPauseMs = 200;
// A count that runs longer than this (a script the fused count does not take) says so.
constexpr int kSlowCountMs = 400;

} // namespace

LiveCount::LiveCount(Inputs inputs, QObject* parent)
    : QObject(parent), m_in(std::move(inputs)), m_jobs(std::make_unique<JobQueue>())
{
    m_delay = new QTimer(this);
    m_delay->setObjectName(QStringLiteral("LiveCountDelay"));
    m_delay->setSingleShot(true);
    m_delay->setInterval(kLiveCountPauseMs);
    connect(m_delay, &QTimer::timeout, this, &LiveCount::start);
    connect(m_jobs.get(), &JobQueue::idle, this, &LiveCount::idle);
}

LiveCount::~LiveCount() = default;

void LiveCount::setActive(bool active)
{
    m_active = active;
    if (active)
        return;
    m_delay->stop();
    ++m_generation; // whatever still runs is not shown
    m_countRunning = false;
    m_jobs->cancelAll();
}

void LiveCount::schedule()
{
    if (m_active)
        m_delay->start();
}

bool LiveCount::running() const
{
    return m_countRunning || m_delay->isActive();
}

bool LiveCount::busy() const
{
    return m_jobs->busy();
}

void LiveCount::forget()
{
    m_counted.reset();
    m_analysisCurrent = false;
}

void LiveCount::start()
{
    if (!m_active)
        return;
    m_delay->stop();
    if (m_in.held())
        return; // counted when the search has ended
    const conditions::ConditionSettings settings = m_in.settings();
    const bool wantAnalysis = m_in.analysisWanted();
    if (m_counted && *m_counted == settings && !m_countRunning && (!wantAnalysis || m_analysisCurrent))
        return; // shown already

    const int generation = ++m_generation;
    m_jobs->cancelAll();
    m_countRunning = true;
    if (wantAnalysis)
        Q_EMIT analysisStale();
    QTimer::singleShot(kSlowCountMs, this, [this, generation] {
        if (generation == m_generation && m_countRunning)
            Q_EMIT textChanged(QStringLiteral("조건 만족 조합 계산 중…"));
    });
    m_jobs->run<Result>(
        [settings, wantAnalysis, table = m_in.draws(), caches = m_in.caches()](JobQueue::Context& job) {
            search::SearchControl control;
            control.cancel = job.cancelFlag();
            control.context = caches.get(); // shared with the owner's searches
            Result result;
            if (wantAnalysis) {
                result.analysis = analysis::Analyse(settings, *table, control);
                result.count = analysis::LiveCountOf(settings, *result.analysis);
            } else {
                result.count = analysis::CountLive(settings, *table, control);
                // Nothing left: the analysis tells which condition alone leaves nothing.
                if (result.count.status == analysis::Outcome::Status::Done && result.count.found == 0 &&
                    !job.cancelled())
                    result.analysis = analysis::Analyse(settings, *table, control);
            }
            return result;
        },
        // On the owner's thread, from the queue this object owns.
        [this, generation, settings](Result&& result, std::exception_ptr error) {
            if (generation != m_generation)
                return; // a newer count took its place
            m_countRunning = false;
            if (!error && result.count.status != analysis::Outcome::Status::Cancelled)
                m_counted = settings;
            finish(result, error);
        });
}

void LiveCount::finish(Result& result, std::exception_ptr error)
{
    using Status = analysis::Outcome::Status;
    if (error) {
        // Nothing the member did wrong (the memory ran out, say): the line says so, nothing else.
        m_counted.reset();
        Q_EMIT textChanged(QStringLiteral("조건 만족 조합: 계산할 수 없습니다"));
        return;
    }
    if (result.count.status == Status::Cancelled)
        return;
    const bool empty = result.count.status == Status::Done && result.count.found == 0 && result.analysis &&
                       result.analysis->status == Status::Done;
    Q_EMIT textChanged(empty ? analysis::ZeroCountText(*result.analysis) : analysis::LiveCountText(result.count));
    Q_EMIT toolTipChanged(result.count.status == Status::Done
                              ? QStringLiteral("전체 8,145,060개 조합 중 지금의 조건을 모두 만족하는 조합의 수입니다.\n"
                                               "[조건자료 추출]이 찾는 조합의 수와 같습니다.")
                              : result.count.reason);
    m_analysisCurrent = result.analysis.has_value();
    if (!result.analysis) {
        Q_EMIT analysisStale();
        return;
    }
    const analysis::ConditionAnalysis& a = *result.analysis;
    switch (a.status) {
    case Status::Done:
        Q_EMIT analysisDone(a);
        break;
    case Status::Refused:
        Q_EMIT analysisMessage(QStringLiteral("조건 검색을 할 수 없는 설정입니다:\n") + a.reason);
        break;
    case Status::Failed:
        Q_EMIT analysisMessage(QStringLiteral("조건을 분석할 수 없습니다:\n") + a.reason);
        break;
    case Status::Cancelled:
        break;
    }
}

} // namespace ui
