#include "w_dark.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>

namespace ui {

MarqueeStatus::MarqueeStatus(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &MarqueeStatus::advance);
}

int MarqueeStatus::textWidth() const
{
    return fontMetrics().horizontalAdvance(m_text);
}

int MarqueeStatus::readableX() const
{
    const int w = textWidth();
    return w <= width() - 2 * kMargin ? (width() - w) / 2 : kMargin;
}

void MarqueeStatus::showReadable()
{
    m_x = readableX();
    m_hold = kHoldTicks;
    update();
}

void MarqueeStatus::setText(const QString& text)
{
    m_text = text;
    showReadable();
}

void MarqueeStatus::setScrolling(bool on)
{
    m_scrolling = on;
    if (on)
        m_timer->start();
    else
        m_timer->stop();
    showReadable();
}

void MarqueeStatus::advance()
{
    if (m_hold > 0) {
        --m_hold;
        return;
    }
    const int before = m_x;
    m_x -= kStepPixels;
    if (m_x + textWidth() < 0) {
        m_x = width(); // gone at the left: come back in at the right edge
    } else if (before > readableX() && m_x <= readableX()) {
        m_x = readableX();
        m_hold = kHoldTicks;
    }
    update();
}

QRect MarqueeStatus::textRect() const
{
    const int w = textWidth();
    if (!m_scrolling)
        return QRect((width() - w) / 2, 0, w, height());
    return QRect(m_x, 0, w, height());
}

void MarqueeStatus::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    QRect r = textRect();
    r.setWidth(r.width() + 1);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

void MarqueeStatus::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_hold > 0)
        m_x = readableX();
}

PictureCheckBox::PictureCheckBox(const QString& text, const QColor& textColour, QWidget* parent)
    : QCheckBox(text, parent), m_textColour(textColour)
{
    setAutoFillBackground(false); // the picture shows around the box and the caption
}

QRect PictureCheckBox::indicatorRect() const
{
    return QRect(0, (height() - kBoxSize) / 2, kBoxSize, kBoxSize);
}

void PictureCheckBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool enabled = isEnabled();
    const QRect box = indicatorRect();
    p.setPen(enabled ? QColor(0xD8, 0xD8, 0xD8) : QColor(0x80, 0x80, 0x80));
    p.setBrush(isDown() ? QColor(0x48, 0x48, 0x48) : QColor(0x1C, 0x1C, 0x1C));
    p.drawRect(box.adjusted(0, 0, -1, -1));

    const QColor text = enabled ? m_textColour : m_textColour.darker(180);
    if (checkState() != Qt::Unchecked) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(text, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF o = box.topLeft();
        QPainterPath tick;
        tick.moveTo(o + QPointF(2.5, 5.5));
        tick.lineTo(o + QPointF(4.5, 8.0));
        tick.lineTo(o + QPointF(8.5, 2.5));
        p.drawPath(tick);
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    const QRect label(box.right() + 5, 0, width() - box.right() - 5, height());
    p.setPen(text);
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, this->text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = p.boundingRect(label, Qt::AlignLeft | Qt::AlignVCenter, this->text()).adjusted(-1, 0, 1, 0);
        focus.backgroundColor = QColor(0x20, 0x20, 0x20);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

bool PictureCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

} // namespace ui
