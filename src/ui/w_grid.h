#pragma once
// The result grid: a header row with five column titles and the shown rows (combination text, sum
// and three ratios). Rows are numbered as the window's handlers count them: row 0 is the header,
// data rows are 1..dataRowCount(). Filling and sorting replace whole rows at once, so the view is
// laid out and repainted once per display.

#include "sample.h"

#include <QHeaderView>
#include <QTableView>

#include <vector>

namespace ui {

class ResultGridModel;

// The grid's header: flat cells with thin lines, bold titles, and on the sort column a small arrow
// that points up for ascending and down for descending.
class ResultGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ResultGridHeader(QWidget* parent);
    // Where the sort arrow is drawn in a section's rectangle (7 x 4 pixels at its right end).
    static QRect sortArrowRect(const QRect& section);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class ResultGrid : public QTableView {
    Q_OBJECT
public:
    ResultGrid(const QString& name, QWidget* parent);

    // The colours of the design (the text colour is the desktop's grey text, readable on every band).
    static QColor textColour();
    static QColor selectedTextColour();
    static QColor gridLineColour();
    static QColor headerLineColour();

    // Replaces all data rows by `rows` (cleared selection, no sort applied).
    void setRows(std::vector<results::ResultRow> rows);
    // The state before any display: the header and one empty data row.
    void setSingleEmptyRow();

    int dataRowCount() const;
    // Text of a cell as shown; row 1 is the first data row, row 0 the header.
    QString cellText(int row, int column) const;
    // The data rows' combination texts (column 0), in the current row order.
    QStringList combinationColumn() const;

    // Sorts the data rows by one column and records it as the sort column and direction.
    void sortRows(int column, bool ascending);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

Q_SIGNALS:
    // A click on a cell (row >= 1) or on a header section (row 0).
    void cellClicked(int row, int column);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    ResultGridModel* m_model;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
};

} // namespace ui
