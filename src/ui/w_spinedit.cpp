#include "w_spinedit.h"

#include <QEvent>
#include <QLineEdit>

namespace ui {

SpinEdit::SpinEdit(const QString& name, int minimum, int maximum, int value, QWidget* parent) : QSpinBox(parent)
{
    setObjectName(name);
    setRange(minimum, maximum);
    setValue(value);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lineEdit()->installEventFilter(this);
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The line edit swallows clicks on the text; a release there is a click on the control.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease)
        Q_EMIT clicked();
    return QSpinBox::eventFilter(watched, event);
}

void SpinEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QSpinBox::mouseReleaseEvent(event);
    Q_EMIT clicked();
}

} // namespace ui
