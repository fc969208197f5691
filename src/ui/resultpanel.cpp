#include "resultpanel.h"

#include "w_lcd.h"
#include "w_memo.h"
#include "w_tabpanel.h"

namespace ui {

void BuildResultPanelParts(MainControls& c, QWidget* window, QList<QWidget*>& inputs)
{
    const int extraTab = c.tab_result->addTab(QStringLiteral("추가 조건"));
    c.tab_extra_page = new ExtraPage(c.tab_result);
    c.tab_result->setPage(extraTab, c.tab_extra_page);
    c.edit_sum_s = c.tab_extra_page->edit_sum_s;
    c.edit_sum_e = c.tab_extra_page->edit_sum_e;
    c.edit_ac_s = c.tab_extra_page->edit_ac_s;
    c.edit_ac_e = c.tab_extra_page->edit_ac_e;
    c.chk_winners = c.tab_extra_page->chk_winners;
    c.edit_shared = c.tab_extra_page->edit_shared;
    c.lbl_extra_count = c.tab_extra_page->lbl_extra_count;
    inputs << c.tab_extra_page->inputs();
    c.grid_viewdata = c.tab_result_page->grid_viewdata;
    c.panel_progress = c.tab_result_page->panel_progress;
    c.ProgressDelay = c.tab_result_page->ProgressDelay;

    // At the upper right of the result panel, level with its tab.
    c.lcd_total = new LcdDisplay(QStringLiteral("lcd_total"), 7, c.tab_result);
    c.lcd_total->setFixedSize(77, 18);
    c.lcd_total->setValue(QStringLiteral("0"));
    c.lcd_total->move(c.tab_result->width() - c.lcd_total->width() - 2,
                      (TabPanel::kTabHeight - c.lcd_total->height()) / 2);
    c.lcd_total->raise();
    c.lcd_total->show();

    c.memo_send = new HiddenMemo(window);
    c.memo_send->setObjectName(QStringLiteral("memo_send"));
}

} // namespace ui
