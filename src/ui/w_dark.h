#pragma once
// Controls drawn on the login window's dark picture: the scrolling status line and the check box.

#include <QCheckBox>
#include <QWidget>

class QTimer;

namespace ui {

// A one-line status pane. Every new text first stands where it can be read (centred, or from the
// left edge when it is wider than the pane) for a moment, then runs out to the left, comes back in
// from the right edge and stops again where it can be read. Without scrolling it stands centred.
class MarqueeStatus : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 40;    // one step of the animation
    static constexpr int kStepPixels = 2; // how far the text moves per step
    static constexpr int kHoldTicks = 60; // how long it stands still where it can be read
    static constexpr int kMargin = 4;     // the readable place of a text wider than the pane

    explicit MarqueeStatus(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool scrolling() const { return m_scrolling; }
    void setScrolling(bool on);

    // Where the text is drawn now, in the pane's coordinates.
    QRect textRect() const;
    // One step of the animation (the timer's tick).
    void advance();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int textWidth() const;
    int readableX() const;
    void showReadable();

    QString m_text;
    QTimer* m_timer = nullptr;
    int m_x = 0;    // left edge of the text while scrolling
    int m_hold = 0; // steps left to stand still
    bool m_scrolling = false;
};

// A check box for a dark background: a light-framed dark box with a tick in the caption's colour,
// so that its state can be seen on the picture. The whole control is clickable.
class PictureCheckBox : public QCheckBox {
    Q_OBJECT
public:
    static constexpr int kBoxSize = 11;

    PictureCheckBox(const QString& text, const QColor& textColour, QWidget* parent);

    // Where the box is drawn, in the control's coordinates.
    QRect indicatorRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QColor m_textColour;
};

} // namespace ui
