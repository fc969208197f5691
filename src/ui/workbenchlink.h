#pragma once
// The main window's ways out to the workbench, the member's guide and the shown lines' export:
// the buttons at the top right (btn_workbench, btn_help), the keys F1, F2, Ctrl+E and Ctrl+P, and
// the result grid's context menu. The window says what happens when the workbench is asked for.

#include "lineexport.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QWidget;

namespace ui {

class ResultGrid;

class WorkbenchLink : public QObject {
    Q_OBJECT
public:
    // Makes the controls as children of `window`; `shownLines` gives the grid's lines to export.
    WorkbenchLink(QWidget* window, ResultGrid* grid, std::function<LineTable()> shownLines);

    QPushButton* workbenchButton = nullptr;
    QPushButton* helpButton = nullptr;

Q_SIGNALS:
    // btn_workbench or F2.
    void workbenchWanted();
};

// The workbench's "make these numbers the pool": refused with a box below level 3 and for level 4,
// otherwise asked; the pool to set, or nothing when refused, empty or not confirmed.
std::optional<std::array<bool, 45>> AskPoolFromNumbers(QWidget* parent, int level, const std::vector<int>& numbers);

} // namespace ui
