#include "w_checklist.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace ui {

CheckList::CheckList(const QString& name, const QStringList& items, int columns, int itemHeight, QWidget* parent)
    : QWidget(parent), m_items(items), m_checked(size_t(items.size()), false), m_columns(qMax(1, columns)),
      m_itemHeight(qMax(1, itemHeight))
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

bool CheckList::isChecked(int index) const
{
    return index >= 0 && index < count() && m_checked[size_t(index)];
}

void CheckList::setChecked(int index, bool checked)
{
    if (index < 0 || index >= count() || m_checked[size_t(index)] == checked)
        return;
    m_checked[size_t(index)] = checked;
    update(itemRect(index));
}

int CheckList::rows() const
{
    // As many rows as fit the height, at least enough to show every item in the columns.
    const int fit = qMax(1, height() / m_itemHeight);
    const int needed = (count() + m_columns - 1) / m_columns;
    return qMax(fit, needed);
}

QRect CheckList::itemRect(int index) const
{
    const int r = rows();
    const int colWidth = width() / m_columns;
    return QRect((index / r) * colWidth, (index % r) * m_itemHeight, colWidth, m_itemHeight);
}

int CheckList::itemAt(const QPoint& pos) const
{
    for (int i = 0; i < count(); ++i)
        if (itemRect(i).contains(pos))
            return i;
    return -1;
}

void CheckList::toggleByUser(int index)
{
    if (index < 0 || index >= count())
        return;
    m_current = index;
    setChecked(index, !isChecked(index));
    update();
    Q_EMIT itemToggled(index, isChecked(index));
}

void CheckList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = itemRect(i);
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.rect = QRect(r.left() + 2, r.top() + (r.height() - box) / 2, box, box);
        opt.state |= isChecked(i) ? QStyle::State_On : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        p.drawText(r.adjusted(box + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_items[i]);
        if (hasFocus() && i == m_current) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = r.adjusted(1, 0, -1, 0);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
}

void CheckList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        toggleByUser(itemAt(event->position().toPoint()));
    else
        QWidget::mousePressEvent(event);
}

void CheckList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        toggleByUser(m_current);
        return;
    case Qt::Key_Up:
        m_current = qMax(0, m_current - 1);
        break;
    case Qt::Key_Down:
        m_current = qMin(count() - 1, m_current + 1);
        break;
    case Qt::Key_Left:
        m_current = qMax(0, m_current - rows());
        break;
    case Qt::Key_Right:
        m_current = qMin(count() - 1, m_current + rows());
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    update();
}

} // namespace ui
