#include "w_tabpanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

TabPanel::TabPanel(const QString& name, const QString& caption, const QRect& geometry, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    setGeometry(geometry);
    m_tabs.push_back({caption, nullptr});
    setFocusPolicy(Qt::NoFocus);
}

int TabPanel::addTab(const QString& caption)
{
    m_tabs.push_back({caption, nullptr});
    // With a choice to make, the tab row becomes a stop of the Tab key.
    setFocusPolicy(Qt::TabFocus);
    update();
    return count() - 1;
}

void TabPanel::setPage(int index, QWidget* page)
{
    if (index < 0 || index >= count())
        return;
    m_tabs[static_cast<size_t>(index)].page = page;
    if (page) {
        page->setParent(this);
        page->setGeometry(bodyRect());
    }
    showCurrentPage();
}

QWidget* TabPanel::page(int index) const
{
    return index >= 0 && index < count() ? m_tabs[static_cast<size_t>(index)].page : nullptr;
}

QString TabPanel::caption(int index) const
{
    return index >= 0 && index < count() ? m_tabs[static_cast<size_t>(index)].caption : QString();
}

void TabPanel::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    // The keyboard stays in the panel: focus on the page going away moves to the tab row.
    if (QWidget* focused = QApplication::focusWidget();
        focused && focused != this && isAncestorOf(focused) && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::TabFocusReason);
    m_current = index;
    showCurrentPage();
    update();
    Q_EMIT currentChanged(index);
}

QRect TabPanel::tabRect(int index) const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int x = 2;
    for (int i = 0; i < index && i < count(); ++i)
        x += metrics.horizontalAdvance(caption(i)) + 20;
    return QRect(x, 1, metrics.horizontalAdvance(caption(index)) + 20, kTabHeight - 1);
}

QRect TabPanel::bodyRect() const
{
    return QRect(1, kTabHeight, width() - 2, height() - kTabHeight - 1);
}

void TabPanel::showCurrentPage()
{
    // Hide first, so that a page with the focus gives it up before the next one shows.
    for (int i = 0; i < count(); ++i)
        if (QWidget* p = m_tabs[static_cast<size_t>(i)].page; p && i != m_current)
            p->hide();
    if (QWidget* p = page(m_current))
        p->show();
}

void TabPanel::step(int delta)
{
    if (count() > 1)
        setCurrentIndex((m_current + delta + count()) % count());
}

void TabPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont bold = font();
    bold.setBold(true);
    const QColor frame = palette().color(QPalette::Mid);
    const QColor face = palette().color(QPalette::Window);
    const QRect body(0, kTabHeight - 1, width() - 1, height() - kTabHeight);
    p.fillRect(body, face);
    p.setPen(frame);
    p.drawRect(body);
    p.setFont(bold);
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    for (int i = 0; i < count(); ++i) {
        if (i == m_current)
            continue;
        // A tab behind: a little lower and darker, standing on the body's top line.
        const QRect tab = tabRect(i).adjusted(0, 2, 0, 0);
        p.fillRect(tab, face.darker(106));
        p.setPen(frame);
        p.drawLine(tab.topLeft(), tab.topRight());
        p.drawLine(tab.topLeft(), tab.bottomLeft());
        p.drawLine(tab.topRight(), tab.bottomRight());
        // Its caption quieter than the current one's but plainly readable (about 7:1 on its face): a
        // caption in the palette's grey would read as a disabled tab.
        p.setPen(isEnabled() ? QColor(0x50, 0x50, 0x50) : ink);
        p.drawText(tab, Qt::AlignCenter, caption(i));
    }
    const QRect tab = tabRect(m_current);
    p.fillRect(tab, face);
    p.setPen(frame);
    p.drawLine(tab.topLeft(), tab.topRight());
    p.drawLine(tab.topLeft(), tab.bottomLeft());
    p.drawLine(tab.topRight(), tab.bottomRight());
    p.setPen(face);
    p.drawLine(tab.left() + 1, body.top(), tab.right() - 1, body.top());
    p.setPen(ink);
    p.drawText(tab, Qt::AlignCenter, caption(m_current));
    if (hasFocus()) {
        QPen dotted(ink, 1, Qt::DotLine);
        p.setPen(dotted);
        p.drawRect(tab.adjusted(3, 3, -3, -3));
    }
}

void TabPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        for (int i = 0; i < count(); ++i)
            if (tabRect(i).contains(event->position().toPoint())) {
                setCurrentIndex(i);
                return;
            }
    QWidget::mousePressEvent(event);
}

void TabPanel::keyPressEvent(QKeyEvent* event)
{
    // Key presses the focused page does not take come here too.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int key = event->key();
    if (count() > 1 && ctrl) {
        if ((key == Qt::Key_Tab && !shift) || key == Qt::Key_PageDown)
            return step(1);
        if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift) || key == Qt::Key_PageUp)
            return step(-1);
    }
    if (count() > 1 && hasFocus() && !ctrl) {
        switch (key) {
        case Qt::Key_Left:
            return setCurrentIndex(std::max(m_current - 1, 0));
        case Qt::Key_Right:
            return setCurrentIndex(std::min(m_current + 1, count() - 1));
        case Qt::Key_Home:
            return setCurrentIndex(0);
        case Qt::Key_End:
            return setCurrentIndex(count() - 1);
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

void TabPanel::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TabPanel::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TabPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const Tab& t : m_tabs)
        if (t.page)
            t.page->setGeometry(bodyRect());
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
