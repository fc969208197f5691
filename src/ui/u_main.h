#pragma once
// The main window: the six condition panels, the number pool, the extraction and save buttons
// and the result panel. It reads its controls into plain values and leaves the rules to
// qb_conditions (range linking limits, pool rules, script builder, saved settings).

#include "engine.h"
#include "settings.h"
#include "struct.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ui {
class CheckList;
class LcdDisplay;
class ResultGrid;
class SpinEdit;
class TabPanel;
} // namespace ui

class Tfrm_main : public QWidget {
    Q_OBJECT
public:
    explicit Tfrm_main(QWidget* parent = nullptr);
    ~Tfrm_main() override;

    TCUST_INFO JCUST;
    int ALL_FILTER_CNT = 0;
    // The working state: ALL_JOHAP, ALL_JOHAP_CNT, RECOMMEND_JOHAP, FLAG_RECOMMEND, SUM_*_RESULT, ...
    search::SearchState S;

    // Controls (object name == member name).
    ui::TabPanel* RzTabControl1 = nullptr; // bands
    ui::TabPanel* RzTabControl2 = nullptr; // final digits
    ui::TabPanel* RzTabControl3 = nullptr; // consecutive numbers
    ui::TabPanel* RzTabControl4 = nullptr; // odd:even
    ui::TabPanel* RzTabControl5 = nullptr; // low:high
    ui::TabPanel* RzTabControl6 = nullptr; // fixed : long-absent
    ui::TabPanel* RzTabControl7 = nullptr; // number pool
    ui::SpinEdit* edit_grp1_s[5] = {};
    ui::SpinEdit* edit_grp1_e[5] = {};
    QCheckBox* chk_grp2[10] = {};
    QCheckBox* chkg_grp2[4] = {};
    QCheckBox* chkg_grp3[3] = {};
    QCheckBox* chk_grp4[7] = {};
    QCheckBox* chk_grp5[7] = {};
    QLineEdit* view_fix_no = nullptr;
    QLineEdit* view_cool_no = nullptr;
    ui::SpinEdit* edit_grp6_s1 = nullptr;
    ui::SpinEdit* edit_grp6_e1 = nullptr;
    ui::SpinEdit* edit_grp6_s2 = nullptr;
    ui::SpinEdit* edit_grp6_e2 = nullptr;
    QComboBox* list_grp6 = nullptr;
    QCheckBox* chk_grp6[5] = {};
    ui::LcdDisplay* LCD991 = nullptr;
    QPushButton* btn_best_no = nullptr;
    ui::CheckList* no_check = nullptr;
    QMenu* PopupMenu1 = nullptr;
    ui::SpinEdit* edit_sno = nullptr;
    ui::SpinEdit* edit_eno = nullptr;
    QPushButton* btn_process = nullptr;
    ui::TabPanel* tab_result = nullptr; // the result panel "조합 검색 결과"
    QWidget* tab_result_page = nullptr; // its body below the tab, holding the grid
    QPushButton* btn_save = nullptr;
    QPlainTextEdit* memo_copy = nullptr;     // hidden holder of the condition script
    QTimer* Timer1 = nullptr;                // one-shot start timer, 500 ms
    ui::ResultGrid* grid_viewdata = nullptr; // the result grid on tab_result_page
    ui::LcdDisplay* lcd_total = nullptr;     // record count of the last extraction, seven digits
    QPlainTextEdit* memo_send = nullptr;     // hidden: the combination texts of the last display

    // The controls as a plain value, with JCUST's fix_no and cool_no.
    conditions::ConditionSettings ReadConditionSettings() const;
    // Builds the script into memo_copy, sets ALL_FILTER_CNT and returns it.
    int BuildConditionScript();

    void EnableConditionInputs(bool enabled);
    void EnablePackageOnlyInputs(bool enabled);
    void ApplyUserLevel();
    // Fetches the package of JCUST.file_id into S.RECOMMEND_JOHAP (u_main_extract.cpp).
    void DownloadPackage();
    void CheckExpertNumbers();
    void LoadConditionSettings();
    void SaveConditionSettings();

    // Extractions and the result display (u_main_results.cpp; RunPackageExtraction elsewhere).
    void RunConditionSearch();
    void ShowResultSet();
    void RunPackageExtraction();
    // Narrows ALL_JOHAP to the records with this miss count, shows them and sets lcd_total.
    void KeepRecordsWithMissCount(int count, int missCount);
    // True while a condition search scans (the window processes messages between groups).
    bool SearchRunning() const { return m_searchRunning; }

public Q_SLOTS:
    void edit_grp1_s1Change();
    void edit_grp1_s2Change();
    void edit_grp1_s3Change();
    void edit_grp1_s4Change();
    void edit_grp1_s5Change();
    void edit_grp6_s1Change();
    void edit_grp6_s2Change();
    void edit_snoChange();
    void edit_grp1_s1Click();
    void list_grp6Change();
    void no_checkChange();
    void N1Click();
    void btn_best_noClick();
    void btn_processClick();
    void btn_saveClick();
    void grid_viewdataClickCell(int ARow, int ACol);
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void buildBandPanel();
    void buildFinalDigitPanel();
    void buildSmallPanels();
    void buildRatioPanel();
    void buildPoolPanel();
    void buildRightColumn();
    void setTabOrderByScreen();
    // The pool list read into / written from the plain pool value (no change event).
    std::array<bool, 45> readPool() const;
    void writePool(const std::array<bool, 45>& pool);
    void refreshPoolCount();
    // Buttons, check boxes, single-line text boxes and spin edits, in the order the window owns them.
    QList<QWidget*> m_inputs;

    // Result panel (u_main_results.cpp).
    void buildResultPanel();
    void EmptyResultGrid();
    QString m_saveFileName; // proposed by the save dialog after the first save
    bool m_searchRunning = false;
    bool m_closePending = false; // a close asked for during a scan runs when the scan ends
};
