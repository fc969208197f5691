/*
 * Appends each reported error as one timestamped line to the member's error.log; ReportError also
 * shows it in an error box, and both exception overloads end in ReportError.
 */
#include "errorreport.h"

#include "dialogs.h"
#include "paths.h"

#include <QFile>
#include <QTextStream>

namespace ui {

void LogError(const QString& where, const QString& what, const Clock& clock)
{
    QFile log(session::MemberFile(QStringLiteral("error.log")));
    // A log that cannot be opened is skipped without a message, and ReportError still shows the
    // dialog.
    if (log.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream out(&log);
        out << Now(clock).toString(Qt::ISODate) << QStringLiteral(" [") << where << QStringLiteral("] ") << what
            << QLatin1Char('\n');
    }
}

void ReportError(QWidget* parent, const QString& where, const QString& what, const Clock& clock)
{
    LogError(where, what, clock);
    ShowMessage(parent, QStringLiteral("프로그램 오류가 발생했습니다.\n\n%1\n\n(%2)").arg(what, where),
                QStringLiteral("오류 보고"), Icon::Error);
}

void ReportException(QWidget* parent, const QString& where, const std::exception& e, const Clock& clock)
{
    ReportError(parent, where, QString::fromUtf8(e.what()), clock);
}

void ReportException(QWidget* parent, const QString& where, std::exception_ptr error, const Clock& clock)
{
    // Rethrowing inside Guarded lets its catch clauses choose between the exception's text and the
    // unknown-error text; a null pointer reports nothing.
    Guarded(
        parent, where,
        [&] {
            if (error)
                std::rethrow_exception(error);
        },
        clock);
}

} // namespace ui
