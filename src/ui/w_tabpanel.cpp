#include "w_tabpanel.h"

#include <QPainter>

namespace ui {

TabPanel::TabPanel(const QString& name, const QString& caption, const QRect& geometry, QWidget* parent)
    : QWidget(parent), m_caption(caption)
{
    setObjectName(name);
    setGeometry(geometry);
}

void TabPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont bold = font();
    bold.setBold(true);
    const int tabWidth = QFontMetrics(bold).horizontalAdvance(m_caption) + 20;
    const QColor frame = palette().color(QPalette::Mid);
    const QRect body(0, kTabHeight - 1, width() - 1, height() - kTabHeight);
    p.fillRect(body, palette().color(QPalette::Window));
    p.setPen(frame);
    p.drawRect(body);
    const QRect tab(2, 1, tabWidth, kTabHeight - 1);
    p.fillRect(tab, palette().color(QPalette::Window));
    p.drawLine(tab.topLeft(), tab.topRight());
    p.drawLine(tab.topLeft(), tab.bottomLeft());
    p.drawLine(tab.topRight(), tab.bottomRight());
    p.setPen(palette().color(QPalette::Window));
    p.drawLine(tab.left() + 1, body.top(), tab.right() - 1, body.top());
    p.setFont(bold);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(tab, Qt::AlignCenter, m_caption);
}

PanelStrip::PanelStrip(Edge border, const QRect& geometry, QWidget* parent) : QFrame(parent), m_border(border)
{
    setGeometry(geometry);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    setPalette(pal);
}

void PanelStrip::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    const int y = m_border == Top ? 0 : height() - 1;
    p.drawLine(0, y, width() - 1, y);
}

} // namespace ui
