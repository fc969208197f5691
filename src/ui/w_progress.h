#pragma once
// A strip across the foot of the result grid that shows how far a long scan or the package
// download has come, with a cancel button for work that can be cancelled. It covers part of the
// grid while it is shown and moves no other control; hidden while nothing long runs.

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {

class ProgressStrip : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;

    ProgressStrip(const QString& name, QWidget* parent);

    // Prepares the strip for one piece of work (it is shown by show()); the bar starts empty.
    void begin(const QString& text, bool cancellable);
    // 0..1000; below 0 while the total is unknown (a moving bar).
    void setProgress(int permille);
    QString text() const;
    int progress() const { return m_permille; }
    bool cancellable() const;

Q_SIGNALS:
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOverParent();

    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_permille = 0;
};

} // namespace ui
