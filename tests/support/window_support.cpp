#include "window_support.h"

#include <QEvent>
#include <QWidget>

namespace testsupport {

MessageRecorder::MessageRecorder()
{
    m_clock.start();
    ui::SetMessageHook([this](const ui::MessageRequest& r) {
        messages.push_back(r);
        times.push_back(m_clock.elapsed());
        if (onMessage)
            onMessage(r);
        if (!answers.empty()) {
            const ui::Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return r.buttons == ui::Buttons::YesNo ? questionAnswer : ui::Answer::Ok;
    });
}

MessageRecorder::~MessageRecorder()
{
    ui::SetMessageHook({});
}

void MessageRecorder::clear()
{
    messages.clear();
    times.clear();
    answers.clear();
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const ui::MessageRequest& m : messages)
        out << m.text;
    return out;
}

PaintCounter::PaintCounter(QWidget* widget)
{
    widget->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        ++m_count;
    return false;
}

ServiceWindows::ServiceWindows(service::ServiceOptions options) : service(std::move(options)) {}

bool ServiceWindows::start(QString* why, const QByteArray& programBytes)
{
    if (!folder.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    programFile = folder.makeProgramFile(programBytes);
    if (!service.errorString().isEmpty() || !service.start()) {
        *why = QStringLiteral("service double: ") + service.errorString();
        return false;
    }
    return true;
}

ui::ProgramSetup ServiceWindows::setup(std::optional<std::chrono::milliseconds> startDelay,
                                       const server::TransferLimits& limits) const
{
    ui::ProgramSetup s;
    s.endpoint = endpoint(limits);
    s.startDelay = startDelay;
    return s;
}

server::Endpoint ServiceWindows::endpoint(const server::TransferLimits& limits) const
{
    return TestEndpoint(service, limits);
}

} // namespace testsupport
