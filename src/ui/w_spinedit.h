#pragma once
// The spin edit of the condition panels: whole numbers within limits, typing allowed, a typed value
// brought into the limits when focus leaves, and a click signal (the window selects the text).
// valueChanged is raised for every change of the value, by the user or by the program.

#include <QSpinBox>

namespace ui {

class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    SpinEdit(const QString& name, int minimum, int maximum, int value, QWidget* parent);

Q_SIGNALS:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace ui
