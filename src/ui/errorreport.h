#pragma once
// The general error report: the last resort for an error that no handler caught. It writes a
// line to "error.log" in the member's folder and shows the error in a dialog (through the seam).

#include "clock.h"

#include <QString>
#include <exception>

class QWidget;

namespace ui {

// Each line of error.log starts with the clock's time (the system's when none is given).
void ReportError(QWidget* parent, const QString& where, const QString& what, const Clock& clock = {});
// Writes the line to "error.log" only: for failures the member is told of in the words the window
// chooses (or not at all), whose reason is kept for whoever looks into them.
void LogError(const QString& where, const QString& what, const Clock& clock = {});
void ReportException(QWidget* parent, const QString& where, const std::exception& e, const Clock& clock = {});
// An exception carried back from work that ran on another thread.
void ReportException(QWidget* parent, const QString& where, std::exception_ptr error, const Clock& clock = {});

// Runs f; any exception reaches the general error report. Returns false when one did.
template <typename F> bool Guarded(QWidget* parent, const QString& where, F&& f, const Clock& clock = {})
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ReportException(parent, where, e, clock);
    } catch (...) {
        ReportError(parent, where, QStringLiteral("unknown error"), clock);
    }
    return false;
}

} // namespace ui
