#include "w_grid.h"

#include "display.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

namespace ui {

namespace {
const char* const kHeaders[5] = {"조합번호", "합", "홀짝비", "저고비", "당미비"};
const int kWidths[5] = {131, 38, 48, 48, 48};
constexpr int kRowHeight = 18;
} // namespace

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
            // Banded: four rows in #FCFCFC, then one in #FFFFE8.
            return QColor(index.row() % 5 == 4 ? QColor(0xFF, 0xFF, 0xE8) : QColor(0xFC, 0xFC, 0xFC));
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

ResultGrid::ResultGrid(const QString& name, QWidget* parent) : QTableView(parent), m_model(new ResultGridModel(this))
{
    setObjectName(name);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false); // sorting is the window's header click handler
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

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
    QFont headerFont(font());
    headerFont.setPixelSize(12);
    headerFont.setBold(true);
    header->setFont(headerFont);

    QFont cellFont(QStringLiteral("Tahoma"));
    cellFont.setPixelSize(11);
    setFont(cellFont);
    header->setFont(headerFont);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, pal.color(QPalette::Disabled, QPalette::WindowText)); // grey text
    pal.setColor(QPalette::Highlight, QColor(0xE0, 0xF1, 0xF8));
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    pal.setColor(QPalette::Mid, QColor(0xF0, 0xF0, 0xF0)); // grid lines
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
