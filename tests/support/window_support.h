#pragma once
// What the window tests share: message boxes answered and recorded, a paint counter, and the
// set-up of the tests that talk to the service (a program folder with a program file, the service
// double on a free port, and the windows' setup that reaches it).

#include "dialogs.h"
#include "endpoints.h"
#include "program_folder.h"
#include "programsetup.h"
#include "service_double.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// As QTRY_VERIFY and QTRY_COMPARE, but looking again every few milliseconds instead of every 50:
// the tests wait for work on other threads many times, and each wait would otherwise end up to
// 50 ms after the work did.
#define QB_TRY_VERIFY_WITH_TIMEOUT(expr, timeoutMs)                                                                    \
    QVERIFY2(QTest::qWaitFor([&]() -> bool { return (expr); }, timeoutMs), #expr)
#define QB_TRY_VERIFY(expr) QB_TRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define QB_TRY_COMPARE(actual, expected)                                                                               \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, 5000);                                 \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)

namespace testsupport {

// Answers every message box through the seam while alive and records what was asked: from
// `answers` while it holds one, otherwise OK, and for a question `questionAnswer`.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void clear();
    QStringList texts() const;
    // ms since the recorder was made (the clock of `times`).
    qint64 elapsed() const { return m_clock.elapsed(); }

    std::vector<ui::MessageRequest> messages;
    std::vector<qint64> times; // ms since the recorder was made, one per message
    std::deque<ui::Answer> answers;
    ui::Answer questionAnswer = ui::Answer::No;
    // Called with each request after it was recorded (to look at the window at that moment).
    std::function<void(const ui::MessageRequest&)> onMessage;

private:
    QElapsedTimer m_clock;
};

// Counts the paint events a widget receives while the counter is alive.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget);
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_count = 0;
};

// A program folder with a program file, and the service double on a free loopback port.
class ServiceWindows {
public:
    explicit ServiceWindows(service::ServiceOptions options = {});
    // Makes the program file (these bytes) and starts the service; false with a reason otherwise.
    bool start(QString* why, const QByteArray& programBytes = QByteArrayLiteral("program bytes\n"));

    // The windows' setup: the service with these limits, the start timer after this delay.
    ui::ProgramSetup setup(std::optional<std::chrono::milliseconds> startDelay = std::chrono::milliseconds(0),
                           const server::TransferLimits& limits = kAnswerLimits) const;
    server::Endpoint endpoint(const server::TransferLimits& limits = kAnswerLimits) const;

    ProgramFolder folder;
    service::ServiceDouble service;
    QString programFile;
};

} // namespace testsupport
