#pragma once
// The main window's result panel beside its first two pages: the page "추가 조건" (its controls
// named in MainControls), the names of the first page's grid and progress strip, lcd_total at the
// panel's upper right, and the hidden memo_send.

#include "w_mainpanels.h"

namespace ui {

// Adds them to `c` (built by buildConditionPanels) as children of `window`; the extra page's inputs
// are appended to `inputs`.
void BuildResultPanelParts(MainControls& c, QWidget* window, QList<QWidget*>& inputs);

} // namespace ui
