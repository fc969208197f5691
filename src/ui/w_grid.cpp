#include "w_grid.h"

#include "display.h"

#include "desktop.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QWheelEvent>

namespace ui {

namespace {
const char* const kHeaders[5] = {"조합번호", "합", "홀짝비", "저고비", "당미비"};
const int kWidths[5] = {131, 38, 48, 48, 48};
constexpr int kRowHeight = 18;
const QColor kHeaderFace(0xF7, 0xF7, 0xF7);
const QColor kHeaderText(0x30, 0x30, 0x30);
const QColor kSortArrow(0x70, 0x70, 0x70);

// The grid lines in the design's colour whatever the application style.
class GridLineStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Table_GridLineColor)
            return static_cast<int>(ResultGrid::gridLineColour().rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

ResultGridHeader::ResultGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

QRect ResultGridHeader::sortArrowRect(const QRect& section)
{
    return QRect(section.right() - 10, section.center().y() - 1, 7, 4);
}

void ResultGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    painter->fillRect(rect, kHeaderFace);
    painter->setPen(ResultGrid::headerLineColour());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    QRect textRect = rect.adjusted(2, 0, -2, -1);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        const QRect arrow = sortArrowRect(rect);
        const bool up = sortIndicatorOrder() == Qt::AscendingOrder;
        for (int row = 0; row < arrow.height(); ++row) {
            const int half = up ? row : arrow.height() - 1 - row;
            painter->fillRect(arrow.center().x() - half, arrow.top() + row, 2 * half + 1, 1, kSortArrow);
        }
        textRect.setRight(arrow.left() - 1);
    }
    painter->setFont(font());
    painter->setPen(kHeaderText);
    const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, title);
    painter->restore();
}

QColor ResultGrid::textColour()
{
    return QColor(0x6D, 0x6D, 0x6D);
}

QColor ResultGrid::selectedTextColour()
{
    return QColor(0x50, 0x50, 0x50);
}

QColor ResultGrid::gridLineColour()
{
    return QColor(0xF0, 0xF0, 0xF0);
}

QColor ResultGrid::headerLineColour()
{
    return QColor(0xE6, 0xE6, 0xE6);
}

class ResultGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Qt::BackgroundRole:
            return band(index.row());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
            return QString::fromUtf8(kHeaders[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // Banded: four rows in #FCFCFC, then one in #FFFFE8.
    static QColor band(int row) { return row % 5 == 4 ? QColor(0xFF, 0xFF, 0xE8) : QColor(0xFC, 0xFC, 0xFC); }

    QString text(int row, int column) const
    {
        if (m_blank)
            return {};
        const results::ResultRow& r = m_rows[static_cast<size_t>(row)];
        switch (column) {
        case 0:
            return QString::fromLatin1(r.combination);
        case 1:
            return QString::number(r.sum);
        case 2:
            return QString::fromLatin1(r.oddEven);
        case 3:
            return QString::fromLatin1(r.lowHigh);
        case 4:
            return QString::fromLatin1(r.fixedAbsent);
        default:
            return {};
        }
    }

    void reset(std::vector<results::ResultRow> rows, bool blank)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_blank = blank;
        endResetModel();
    }

    void sort(int column, bool ascending)
    {
        if (m_blank || m_rows.size() < 2)
            return;
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        results::SortRows(m_rows, column, ascending);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    std::vector<results::ResultRow> m_rows;
    bool m_blank = false; // the rows are the empty placeholder row(s)
};

namespace {
// A plain cell (not selected, not the focused one) is its band and its text centred in it, drawn
// directly: the style's general item layout measures each text several times per paint, which was
// most of the cost of showing a new result. Selected and focused cells are left to the style.
class ResultCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const auto* model = static_cast<const ResultGridModel*>(index.model());
        painter->fillRect(option.rect, ResultGridModel::band(index.row()));
        const QString text = model->text(index.row(), index.column());
        if (text.isEmpty())
            return;
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                   : QPalette::Inactive;
        const QWidget* view = option.widget;
        const QStyle* style = view ? view->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(group, QPalette::Text));
        painter->drawText(option.rect.adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};
} // namespace

ResultGrid::ResultGrid(const QString& name, QWidget* parent) : QTableView(parent), m_model(new ResultGridModel(this))
{
    setObjectName(name);
    auto* lineStyle = new GridLineStyle;
    lineStyle->setParent(this);
    setStyle(lineStyle);
    setHorizontalHeader(new ResultGridHeader(this));
    setModel(m_model);
    setItemDelegate(new ResultCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false); // sorting is the window's header click handler
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(false); // Tab leaves the grid for the next control

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(kRowHeight);

    QHeaderView* header = horizontalHeader();
    header->setFixedHeight(kRowHeight);
    header->setDefaultSectionSize(48);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    for (int c = 0; c < 5; ++c) {
        header->setSectionResizeMode(c, c == 0 ? QHeaderView::Stretch : QHeaderView::Fixed);
        header->resizeSection(c, kWidths[c]);
    }
    setFont(ui::TahomaFont(11));
    header->setFont(ui::GulimCheFont(12, true));
    QPalette pal = palette();
    pal.setColor(QPalette::Text, textColour());
    pal.setColor(QPalette::Highlight, QColor(0xE0, 0xF1, 0xF8));
    pal.setColor(QPalette::HighlightedText, selectedTextColour());
    setPalette(pal);

    connect(header, &QHeaderView::sectionClicked, this, [this](int section) { Q_EMIT cellClicked(0, section); });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT cellClicked(index.row() + 1, index.column()); });

    setSingleEmptyRow();
}

void ResultGrid::setRows(std::vector<results::ResultRow> rows)
{
    clearSelection();
    m_model->reset(std::move(rows), false);
    horizontalHeader()->setSortIndicatorShown(false);
}

void ResultGrid::setSingleEmptyRow()
{
    clearSelection();
    m_model->reset(std::vector<results::ResultRow>(1), true);
    horizontalHeader()->setSortIndicatorShown(false);
}

int ResultGrid::dataRowCount() const
{
    return m_model->rowCount();
}

QString ResultGrid::cellText(int row, int column) const
{
    if (row == 0)
        return column >= 0 && column < 5 ? QString::fromUtf8(kHeaders[column]) : QString();
    if (row < 1 || row > dataRowCount() || column < 0 || column >= 5)
        return {};
    return m_model->text(row - 1, column);
}

QStringList ResultGrid::combinationColumn() const
{
    QStringList out;
    out.reserve(dataRowCount());
    for (int r = 0; r < dataRowCount(); ++r)
        out << m_model->text(r, 0);
    return out;
}

void ResultGrid::sortRows(int column, bool ascending)
{
    if (column < 0 || column >= 5)
        return;
    m_model->sort(column, ascending);
    m_sortColumn = column;
    m_sortAscending = ascending;
    horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
}

void ResultGrid::wheelEvent(QWheelEvent* event)
{
    // One row per wheel step.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
    event->accept();
}

} // namespace ui
