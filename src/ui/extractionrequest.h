#pragma once
// The extraction request, from a click of btn_process to the step that runs: it follows
// conditions::PlanExtraction, asks the member the plan's questions (the pool, the mode) and the
// service how many package lines may be shown, and then names the step for the owner to run.
// What the plan reads is taken when the request starts: answers do not see later changes.

#include "clock.h"
#include "endpoint.h"
#include "extractionplan.h"
#include "recommend.h"
#include "struct.h"

#include <QObject>

#include <exception>
#include <functional>

class QWidget;

namespace ui {

class ServiceCalls;

class ExtractionRequest : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        QWidget* window = nullptr; // the boxes' parent
        ServiceCalls* services = nullptr;
        server::Endpoint endpoint;
        Clock clock;
        std::function<TCUST_INFO()> record; // the session record when the service is asked
        std::function<bool()> closing;      // the owner is closing: an answer is dropped
    };
    ExtractionRequest(Inputs inputs, QObject* parent);

    void start(const conditions::ExtractionState& state);
    // The request waits for the service's answer.
    bool waiting() const { return m_waiting; }

Q_SIGNALS:
    // Past the pool's questions: the package flag is set anew (cleared here, set by the step).
    void packageFlagCleared();
    // The session's recommend_recno: 0 when the service is asked, then its answer.
    void recommendCountChanged(int recno);
    void waitingChanged(bool waiting);
    // PackageSample, ConditionSearch, PackageSearch or Unavailable.
    void stepChosen(conditions::ExtractionStep step);

private:
    void dispatch();
    void answered(const server::RecommendGetResult& answer, std::exception_ptr error);

    Inputs m_in;
    conditions::ExtractionState m_state;
    bool m_waiting = false;
};

} // namespace ui
