#pragma once
// "검색 결과 저장": the shown lines written as a result file (blocks of five lines), to a name the
// member picks; the name is proposed again the next time.

#include "clock.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace ui {

class ResultSave {
public:
    ResultSave(QWidget* parent, Clock clock) : m_parent(parent), m_clock(std::move(clock)) {}

    // Asks for the name, then writes `shown`. `scratch` receives the file's lines before the write
    // and an empty list once it has succeeded, so that a failed write leaves them with the owner.
    // A failure is reported (error.log and a box); a success is told with a box.
    void save(const QStringList& shown, const std::function<void(const QStringList&)>& scratch);

private:
    QWidget* m_parent;
    Clock m_clock;
    QString m_fileName; // proposed by the dialog after the first save
};

} // namespace ui
