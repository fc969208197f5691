/*
 * Drives one extraction request. start copies the state, and dispatch loops over PlanExtraction,
 * writing each answered question back into that state until a step needs the owner or the service.
 * When the service is asked, dispatch returns; answered puts the count into the state and calls
 * dispatch again, so the plan is read anew from the updated state. m_waiting is true only between
 * the request and its answer.
 */
#include "extractionrequest.h"

#include "dialogs.h"
#include "errorreport.h"
#include "extractionui.h"
#include "servicecalls.h"

namespace ui {

ExtractionRequest::ExtractionRequest(Inputs inputs, QObject* parent) : QObject(parent), m_in(std::move(inputs))
{
    connect(m_in.services, &ServiceCalls::recommendationAnswered, this, &ExtractionRequest::answered);
}

void ExtractionRequest::start(const conditions::ExtractionState& state)
{
    m_state = state;
    dispatch();
}

void ExtractionRequest::dispatch()
{
    using Step = conditions::ExtractionStep;
    for (;;) {
        const Step step = conditions::PlanExtraction(m_state);
        // This is emitted on every pass that gets past the pool's questions, including a pass that
        // only asks the mode, so one request may emit it more than once.
        if (step != Step::RefusePool && step != Step::ConfirmAllSix && step != Step::Stop)
            Q_EMIT packageFlagCleared();
        switch (step) {
        case Step::RefusePool:
            ShowMessage(m_in.window, conditions::kTooFewPoolNumbersText, conditions::kExtractionQuestionCaption,
                        Icon::Error);
            return;
        case Step::ConfirmAllSix:
            m_state.allSixConfirmed =
                ShowMessage(m_in.window, conditions::kAllSixFromPoolText, conditions::kExtractionQuestionCaption,
                            Icon::Question, Buttons::YesNo) == Answer::Yes;
            // The loop plans again from the state with the member's answer stored.
            continue;
        case Step::AskRecommendCount:
            // The request goes on when the service has answered.
            Q_EMIT recommendCountChanged(0);
            m_waiting = true;
            Q_EMIT waitingChanged(true);
            m_in.services->getRecommendation(m_in.endpoint, m_in.record());
            return;
        case Step::AskMode:
            m_state.mode = AskExtractionMode(m_in.window);
            continue;
        case Step::PackageSample:
        case Step::ConditionSearch:
        case Step::PackageSearch:
        case Step::Unavailable:
            Q_EMIT stepChosen(step);
            return;
        case Step::Stop:
            return;
        }
    }
}

void ExtractionRequest::answered(const server::RecommendGetResult& answer, std::exception_ptr error)
{
    m_waiting = false;
    Q_EMIT waitingChanged(false);
    // The waiting flag is cleared before the closing check, so the owner sees the transfer end
    // even when the answer is dropped.
    if (m_in.closing())
        return; // the owner closes once its transfers are idle
    if (error)
        return ReportException(m_in.window, QStringLiteral("GetRecommendation"), error, m_in.clock);
    Q_EMIT recommendCountChanged(answer.recno);
    m_state.recommendCount = answer.recno;
    if (!answer.reason.isEmpty())
        LogError(QStringLiteral("GetRecommendation"), answer.reason, m_in.clock);
    if (answer.ShowsServerProblem())
        ShowMessage(m_in.window, server::RecommendServerProblemText(), QStringLiteral("알림"), Icon::Warning);
    dispatch();
}

} // namespace ui
