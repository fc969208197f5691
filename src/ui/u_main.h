#pragma once
// The main window: the six condition panels, the number pool, the extraction and save buttons
// and the result panel. It reads its controls into plain values and leaves the rules to
// qb_conditions (range linking limits, pool rules, script builder, saved settings).
//
// The scan (ui::SearchRun) and every service request (ui::ServiceCalls) run off the GUI thread;
// their outcome is handed back to the window, which then takes the next steps. While one runs the
// window paints, and the inputs a step switches off stay off. For the levels that search with
// conditions, ui::LiveCount counts the combinations the conditions leave (shown in the foot of
// btn_process) and works out the condition analysis while its page is shown.
//
// The files, each calling only those listed after it: u_main.cpp (making, wiring, start and close,
// the workbench), u_main_extract.cpp (the extraction request's steps and the package download),
// u_main_results.cpp (the search, the result display, the save), u_main_inputs.cpp (the panels,
// the pool, the settings and the texts behind memo_copy and memo_send).

#include "drawsinuse.h"
#include "endpoint.h"
#include "extractionrequest.h"
#include "extractionui.h"
#include "livecount.h"
#include "pipeline.h"
#include "programsetup.h"
#include "resultsave.h"
#include "searchrun.h"
#include "servicecalls.h"
#include "settings.h"
#include "struct.h"
#include "w_mainpanels.h"
#include "w_memo.h"
#include "w_spinedit.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <random>

class Tfrm_workbench;

namespace ui {
class AnalysisDisplay;
struct LineTable;
struct WorkbenchHost;
} // namespace ui

// The controls are MainControls' members (object name == member name).
class Tfrm_main : public QWidget, public ui::MainControls {
    Q_OBJECT
public:
    // Requests go to setup.endpoint; Timer1 fires after setup.startDelay.
    explicit Tfrm_main(const ui::ProgramSetup& setup, QWidget* parent = nullptr);
    ~Tfrm_main() override;

    TCUST_INFO JCUST;
    int ALL_FILTER_CNT = 0;
    // The working state: ALL_JOHAP, ALL_JOHAP_CNT, RECOMMEND_JOHAP, FLAG_RECOMMEND, SUM_*_RESULT, ...
    search::SearchState S;

    // The controls as a plain value, with JCUST's fix_no and cool_no.
    conditions::ConditionSettings ReadConditionSettings() const;
    // Builds the script into the scratch list (memo_copy mirrors it), sets ALL_FILTER_CNT and returns it.
    int BuildConditionScript();

    void EnableConditionInputs(bool enabled);
    void EnablePackageOnlyInputs(bool enabled);
    void ApplyUserLevel();
    // Fetches the package of JCUST.file_id into S.RECOMMEND_JOHAP.
    void DownloadPackage();
    void CheckExpertNumbers();
    void LoadConditionSettings();
    void SaveConditionSettings();

    // Extractions and the result display.
    void RunConditionSearch();
    void ShowResultSet();
    void RunPackageExtraction();
    // Sends the lines of the last display to the service when they came from the package.
    void SendRecommendation();

    // The live count and the condition analysis. ScheduleLiveCount starts the pause after a change;
    // StartLiveCount counts now (when the conditions or the page changed).
    void ScheduleLiveCount() { m_live->schedule(); }
    void StartLiveCount() { m_live->start(); }
    bool LiveCountRunning() const { return m_live->running(); }
    // The draws the analysis uses (loaded when the level gating enables the condition panels).
    const analysis::DrawSource& drawSource() const { return m_draws->source(); }
    static constexpr int kResultTab = 0;
    static constexpr int kAnalysisTab = 1;
    static constexpr int kExtraTab = 2;

    // The workbench window, made on first use; null until then.
    Tfrm_workbench* workbench() const { return m_workbench; }

    // True from the start of a condition search until its outcome has been shown.
    bool SearchRunning() const { return m_search->running(); }
    // Stops the running condition search: its outcome is dropped, the previous results stay.
    void CancelSearch() { m_search->cancel(); }
    // A scan or a transfer runs (or its outcome is still to be handed back).
    bool Busy() const;

    // The plain data behind memo_copy (the condition script between the builder and the search,
    // or the save's lines) and memo_send (the combination texts of the last display).
    const QStringList& scratchLines() const { return m_scratchLines; }
    const QStringList& shownLines() const { return m_shownLines; }

public Q_SLOTS:
    // A range's end never goes below its start.
    void edit_grp1_s1Change() { edit_grp1_e[0]->setMinimum(edit_grp1_s[0]->value()); }
    void edit_grp1_s2Change() { edit_grp1_e[1]->setMinimum(edit_grp1_s[1]->value()); }
    void edit_grp1_s3Change() { edit_grp1_e[2]->setMinimum(edit_grp1_s[2]->value()); }
    void edit_grp1_s4Change() { edit_grp1_e[3]->setMinimum(edit_grp1_s[3]->value()); }
    void edit_grp1_s5Change() { edit_grp1_e[4]->setMinimum(edit_grp1_s[4]->value()); }
    void edit_grp6_s1Change() { edit_grp6_e1->setMinimum(edit_grp6_s1->value()); }
    void edit_grp6_s2Change() { edit_grp6_e2->setMinimum(edit_grp6_s2->value()); }
    void edit_snoChange() { edit_eno->setMinimum(edit_sno->value()); }
    void edit_grp1_s1Click();
    void list_grp6Change();
    void no_checkChange();
    void N1Click();
    void btn_best_noClick();
    void btn_processClick();
    void btn_saveClick();
    void grid_viewdataClickCell(int ARow, int ACol);
    void Timer1Timer();
    void OpenWorkbench();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Start and close, the wiring of the pages and helpers, and the workbench (u_main.cpp).
    void FormCreate();
    void FormShow();
    void FormClose();
    void connectPanels();
    void connectHelpers();
    void buildAnalysisPage();
    void StartLiveCounting();
    // Closes the window once nothing runs any more (a close was asked for meanwhile).
    void ResumeClose();
    void SearchFinished(ui::SearchRun::Result& result);

    // The extraction request's step, and the package download (u_main_extract.cpp).
    void RunExtractionStep(conditions::ExtractionStep step);
    void PackageDownloaded(const server::PackageDownload& package, std::exception_ptr error);

    // The workbench.
    void buildWorkbenchControl();
    ui::WorkbenchHost workbenchHost();
    bool ApplyPoolFromWorkbench(const std::vector<int>& numbers);
    // The grid's lines with the date, level, draws and conditions, for export and printing.
    ui::LineTable ShownLinesTable() const;
    // Whether an analysis is to be worked out with the count: its page is shown here or in the workbench.
    bool AnalysisWanted() const;

    // The search and the result display (u_main_results.cpp).
    // The found records become the result set; shows them and sets lcd_total.
    void KeepFoundRecords(search::SearchOutcome& outcome);
    void FinishConditionSearch(search::SearchOutcome& outcome, std::exception_ptr error);
    void RecommendationSent(const server::RecommendSendResult& sent, std::exception_ptr error);

    // The panels, the pool and the plain texts (u_main_inputs.cpp).
    void refreshPoolCount();
    void setScratchLines(const QStringList& lines);
    void setScratchScript(const std::vector<std::u16string>& script);
    void setShownLines(const QStringList& lines);
    void setLiveCountText(const QString& text);

    // Buttons, check boxes, single-line text boxes and spin edits, in the order the window owns them.
    QList<QWidget*> m_inputs;
    Tfrm_workbench* m_workbench = nullptr;
    server::Endpoint m_endpoint;
    std::optional<std::chrono::milliseconds> m_startDelay;
    ui::Clock m_clock;
    std::mt19937_64 m_random; // the result display's sample
    ui::ResultSave m_save;
    QStringList m_scratchLines;
    QStringList m_shownLines;
    std::array<int, 4> m_rangesBeforeSearch{}; // edit_grp6_s1, _e1, _s2, _e2 when the search began
    bool m_downloading = false;                // the package download runs
    bool m_startPending = false;               // the start timer fired during a search: its steps run after it
    bool m_closePending = false;               // a close asked for while work ran: done when it has stopped
    ui::EnableHold m_processHold; // btn_process, while the extraction request or the package download waits
    ui::AnalysisDisplay* m_analysis = nullptr;
    // Declared last: destroyed first, so their jobs have stopped before the state they use goes.
    std::unique_ptr<ui::DrawsInUse> m_draws;
    std::unique_ptr<ui::ServiceCalls> m_services;
    ui::ExtractionRequest* m_request = nullptr;
    std::unique_ptr<ui::SearchRun> m_search;
    std::unique_ptr<ui::LiveCount> m_live;
};
