/*
 * Sets up the main window after login. The constructor builds the condition panels, the result and
 * analysis tabs and the workbench link, then wires them to helper objects that run work for it:
 * the live count, the search run, the service calls and the extraction request. Those helpers
 * share the search state S and the session record JCUST, which they read through lambdas while the
 * window updates both from their signals. Start-up has two steps: FormCreate applies the member's
 * level at once, and Timer1 applies it again and downloads the package after a start delay.
 * Closing waits: closeEvent cancels running work and ignores the close, and each helper's idle
 * signal calls ResumeClose until Busy is false.
 */
#include "u_main.h"

#include "analysisdisplay.h"
#include "desktop.h"
#include "dialogs.h"
#include "lineexport.h"
#include "paths.h"
#include "resultpanel.h"
#include "sample.h"
#include "summary.h"
#include "u_workbench.h"
#include "w_checklist.h"
#include "w_grid.h"
#include "w_progress.h"
#include "w_tabpanel.h"
#include "workbenchlink.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// The random generator takes the setup's seed when one is given, otherwise a seed from the clock.
Tfrm_main::Tfrm_main(const ui::ProgramSetup& setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_endpoint(setup.endpoint), m_startDelay(setup.startDelay), m_clock(setup.clock),
      m_random(setup.randomSeed.value_or(results::ClockSeed())), m_save(this, setup.clock)
{
    setObjectName(QStringLiteral("frm_main"));
    setFont(ui::GulimCheFont(12));
    setFixedSize(648, 647);
    m_draws = std::make_unique<ui::DrawsInUse>(this);
    m_services = std::make_unique<ui::ServiceCalls>(this);
    // LiveCount reads through these five lambdas each time it asks, so it sees the current
    // conditions, tabs, search state, draws and S.context. The m_search lambda dereferences it
    // only when called; m_search itself is created later, in connectHelpers.
    m_live = std::make_unique<ui::LiveCount>(
        ui::LiveCount::Inputs{[this] { return ReadConditionSettings(); }, [this] { return AnalysisWanted(); },
                              [this] { return m_search->running(); }, [this] { return m_draws->draws(); },
                              [this] { return S.context; }},
        this);
    LiveCountDelay = m_live->delayTimer();

    // The order matters: connectPanels and EnableHold need the panels built here, and
    // connectHelpers uses m_analysis from buildAnalysisPage and m_live from above.
    buildConditionPanels(this, m_inputs);
    connectPanels();
    m_processHold = ui::EnableHold(btn_process);
    tab_result->setPage(kResultTab, tab_result_page);
    buildAnalysisPage(); // the second tab, before "추가 조건"
    ui::BuildResultPanelParts(*this, this, m_inputs);
    connect(grid_viewdata, &ui::ResultGrid::cellClicked, this, &Tfrm_main::grid_viewdataClickCell);
    setTabOrderByScreen();
    buildWorkbenchControl();
    connectHelpers();

    // All seven tab panels start disabled; ApplyUserLevel enables every TabPanel only when the
    // member's rights allow condition panels.
    for (ui::TabPanel* panel :
         {RzTabControl1, RzTabControl2, RzTabControl3, RzTabControl4, RzTabControl5, RzTabControl6, RzTabControl7})
        panel->setEnabled(false);

    memo_copy = new ui::HiddenMemo(this);
    memo_copy->setObjectName(QStringLiteral("memo_copy"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Without a delay in the setup the interval falls back to kStartDelay, but FormCreate starts
    // the timer only when a delay was given.
    Timer1->setInterval(m_startDelay.value_or(ui::kStartDelay));
    connect(Timer1, &QTimer::timeout, this, &Tfrm_main::Timer1Timer);

    ui::PressButtonsOnEnter(this);
    FormCreate();
}

Tfrm_main::~Tfrm_main()
{
    // A job's answer may still be on its way to S or JCUST: the queues stop before they go.
    m_live.reset();
    m_search.reset();
    m_services.reset();
}

void Tfrm_main::connectPanels()
{
    using Slot = void (Tfrm_main::*)();
    // The slot table is indexed like edit_grp1_s, so box b drives the b-th change slot.
    static const Slot kChange[5] = {&Tfrm_main::edit_grp1_s1Change, &Tfrm_main::edit_grp1_s2Change,
                                    &Tfrm_main::edit_grp1_s3Change, &Tfrm_main::edit_grp1_s4Change,
                                    &Tfrm_main::edit_grp1_s5Change};
    for (int b = 0; b < 5; ++b)
        connect(edit_grp1_s[b], &QSpinBox::valueChanged, this, kChange[b]);
    connect(edit_grp6_s1, &QSpinBox::valueChanged, this, &Tfrm_main::edit_grp6_s1Change);
    connect(edit_grp6_s2, &QSpinBox::valueChanged, this, &Tfrm_main::edit_grp6_s2Change);
    // Only the member's own choice runs the switch; setting the index in code does not.
    connect(list_grp6, &QComboBox::activated, this, &Tfrm_main::list_grp6Change);
    connect(btn_best_no, &QPushButton::clicked, this, &Tfrm_main::btn_best_noClick);
    connect(no_check, &ui::CheckList::itemToggled, this, &Tfrm_main::no_checkChange);
    for (QAction* a : PopupMenu1->actions())
        if (!a->isSeparator())
            connect(a, &QAction::triggered, this, &Tfrm_main::N1Click);
    connect(no_check, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(no_check->mapToGlobal(pos)); });
    connect(edit_sno, &QSpinBox::valueChanged, this, &Tfrm_main::edit_snoChange);
    connect(btn_process, &QPushButton::clicked, this, &Tfrm_main::btn_processClick);
    connect(btn_save, &QPushButton::clicked, this, &Tfrm_main::btn_saveClick);
    // Every SpinEdit's click goes to the same slot, whichever box was clicked.
    for (ui::SpinEdit* s : findChildren<ui::SpinEdit*>())
        connect(s, &ui::SpinEdit::clicked, this, &Tfrm_main::edit_grp1_s1Click);
}

void Tfrm_main::buildAnalysisPage()
{
    m_analysis = new ui::AnalysisDisplay(
        tab_result, [this] { return m_workbench; }, [this] { return analysis::DrawSourceText(m_draws->source()); },
        this);
    tab_analysis_page = m_analysis->page;
    view_analysis = m_analysis->view;
    // Switching to the analysis tab starts a count at once instead of waiting for a condition to
    // change.
    connect(tab_result, &ui::TabPanel::currentChanged, this, [this](int index) {
        if (index == kAnalysisTab)
            StartLiveCount();
    });
}

void Tfrm_main::connectHelpers()
{
    // Every control a condition is read from; the pool's changes come through refreshPoolCount.
    for (ui::SpinEdit* spin : findChildren<ui::SpinEdit*>())
        connect(spin, &QSpinBox::valueChanged, this, &Tfrm_main::ScheduleLiveCount);
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, &Tfrm_main::ScheduleLiveCount);
    connect(list_grp6, &QComboBox::currentIndexChanged, this, &Tfrm_main::ScheduleLiveCount);

    // The live count's outcome: its line, and the same analysis on the result panel's page and on
    // the workbench's.
    ui::LiveCount* live = m_live.get();
    connect(live, &ui::LiveCount::textChanged, this, &Tfrm_main::setLiveCountText);
    connect(live, &ui::LiveCount::toolTipChanged, lbl_live_count, &QLabel::setToolTip);
    connect(live, &ui::LiveCount::analysisStale, m_analysis, &ui::AnalysisDisplay::setStale);
    connect(live, &ui::LiveCount::analysisDone, m_analysis, &ui::AnalysisDisplay::show);
    connect(live, &ui::LiveCount::analysisMessage, m_analysis, &ui::AnalysisDisplay::showMessage);

    // The draws: a refused member file is told once; a change is followed by the count, the
    // analysis and the workbench's pages.
    connect(m_draws.get(), &ui::DrawsInUse::refused, this,
            [this](const QString& why) { ui::ShowMessage(this, why, QStringLiteral("알림"), ui::Icon::Warning); });
    // The cached count is forgotten before a new one starts, so the old result is not shown for
    // the new draws.
    connect(m_draws.get(), &ui::DrawsInUse::changed, this, [this] {
        m_live->forget();
        m_live->start();
        if (m_workbench)
            m_workbench->refreshDraws();
    });

    m_search = std::make_unique<ui::SearchRun>(this, tab_result_page);
    connect(m_search.get(), &ui::SearchRun::finished, this,
            [this](const std::shared_ptr<ui::SearchRun::Result>& result) { SearchFinished(*result); });

    ui::ExtractionRequest::Inputs asked{this,    m_services.get(),         m_endpoint,
                                        m_clock, [this] { return JCUST; }, [this] { return m_closePending; }};
    m_request = new ui::ExtractionRequest(std::move(asked), this);
    connect(m_request, &ui::ExtractionRequest::packageFlagCleared, this, [this] { S.FLAG_RECOMMEND = false; });
    connect(m_request, &ui::ExtractionRequest::recommendCountChanged, this,
            [this](int recno) { JCUST.recommend_recno = recno; });
    connect(m_request, &ui::ExtractionRequest::waitingChanged, this, [this](bool waiting) {
        // While a request waits, btn_process is held and the transfer cursor shown; both are
        // released together when waiting turns false.
        m_processHold.hold(waiting);
        ui::ShowTransferCursor(waiting);
    });
    connect(m_request, &ui::ExtractionRequest::stepChosen, this, &Tfrm_main::RunExtractionStep);
    connect(m_services.get(), &ui::ServiceCalls::packageDownloaded, this, &Tfrm_main::PackageDownloaded);
    connect(m_services.get(), &ui::ServiceCalls::recommendationSent, this, &Tfrm_main::RecommendationSent);
    connect(m_services.get(), &ui::ServiceCalls::downloadProgressed, this, [this](int permille) {
        // Progress is shown only while this window has a package download running.
        if (m_downloading)
            panel_progress->setProgress(permille);
    });

    // A close asked for while work ran is done when the last of it has been handed back.
    connect(m_search.get(), &ui::SearchRun::idle, this, &Tfrm_main::ResumeClose);
    connect(m_services.get(), &ui::ServiceCalls::idle, this, &Tfrm_main::ResumeClose);
    connect(live, &ui::LiveCount::idle, this, &Tfrm_main::ResumeClose);
}

// --- Start and close --------------------------------------------------------------------------

void Tfrm_main::FormCreate()
{
    // The working table and the package start out empty.
    search::ReplaceWorkingTable(S, search::ByteArray());
    search::LoadPackage(S, search::ByteArray());
    ApplyUserLevel();
    if (m_startDelay)
        Timer1->start();
}

void Tfrm_main::Timer1Timer()
{
    // The timer is stopped on its first tick, so it fires once per start.
    Timer1->stop();
    if (m_search->running()) {
        // A search started before the tick: the level gating would switch its inputs back on.
        m_startPending = true;
        return;
    }
    ApplyUserLevel();
    // A package is downloaded only when the record names a file, that is file_id is non-zero.
    if (JCUST.file_id != 0)
        DownloadPackage();
}

void Tfrm_main::ApplyUserLevel()
{
    // The rights choose one of three: full condition panels (settings loaded only when the rights
    // say so, then live counting starts), the package-only inputs, or nothing changed.
    const session::LevelRights rights = session::RightsOf(JCUST.level);
    if (rights.enablesConditionPanels) {
        if (rights.loadsConditionSettings)
            LoadConditionSettings();
        for (ui::TabPanel* panel : findChildren<ui::TabPanel*>())
            panel->setEnabled(true);
        EnableConditionInputs(true);
        StartLiveCounting();
    } else if (rights.packageOnlyInputs) {
        EnablePackageOnlyInputs(true);
    }
}

void Tfrm_main::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_main::FormShow()
{
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // With best numbers in the record the pool starts empty and CheckExpertNumbers runs; otherwise
    // the pool is built from the empty list by InitialPool.
    if (!JCUST.best_no.isEmpty()) {
        writePool(conditions::Pool{});
        CheckExpertNumbers();
    } else {
        writePool(conditions::InitialPool(JCUST.best_no));
    }
}

void Tfrm_main::closeEvent(QCloseEvent* event)
{
    // Running work still uses the working state: it is cancelled, and the close is done once it has
    // stopped (a scan within milliseconds, a transfer within about a second).
    m_live->setActive(false);
    if (Busy()) {
        // The pending flag also makes SearchFinished return early and is read by the extraction
        // request's lambda.
        m_closePending = true;
        m_search->cancel(); // its outcome is dropped
        m_services->cancelAll();
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool Tfrm_main::Busy() const
{
    // Any of the six counts as busy, so a close waits for the last of them.
    return m_search->busy() || m_services->busy() || m_live->busy() || m_search->running() || m_request->waiting() ||
           m_downloading;
}

void Tfrm_main::ResumeClose()
{
    // Runs on each helper's idle signal. close() enters closeEvent again, which this time finds
    // nothing busy and calls FormClose.
    if (m_closePending && !Busy()) {
        m_closePending = false;
        close();
    }
}

void Tfrm_main::FormClose()
{
    if (m_workbench)
        m_workbench->close(); // keeps its place in config.ini before the conditions are written
    search::ReleaseWorkingArrays(S);
    SaveConditionSettings();
}

void Tfrm_main::StartLiveCounting()
{
    // The draws are loaded before counting; closeEvent turns the count inactive again.
    m_draws->load();
    m_live->setActive(true);
    lbl_live_count->show();
    m_analysis->showPending();
    ScheduleLiveCount();
}

void Tfrm_main::SearchFinished(ui::SearchRun::Result& result)
{
    // The search's state replaces S as a whole, including any changes made to S while it ran.
    S = std::move(result.state);
    FinishConditionSearch(result.outcome, result.error);
    if (m_closePending)
        return; // closed once the scan queue is idle
    // A Timer1 tick that fell during the search is replayed now, so the level gating runs only
    // after the search.
    if (m_startPending) {
        m_startPending = false;
        Timer1Timer();
    }
    ScheduleLiveCount(); // changes made during the search were not counted
}

// --- The workbench ("분석 도구"): made on first use, closed with this window ----------------------

void Tfrm_main::buildWorkbenchControl()
{
    auto* link = new ui::WorkbenchLink(this, grid_viewdata, [this] { return ShownLinesTable(); });
    btn_workbench = link->workbenchButton;
    btn_help = link->helpButton;
    connect(link, &ui::WorkbenchLink::workbenchWanted, this, &Tfrm_main::OpenWorkbench);
}

ui::LineTable Tfrm_main::ShownLinesTable() const
{
    ui::LineTable table;
    table.title = QStringLiteral("추출 번호");
    table.made = ui::Now(m_clock);
    table.level = session::EffectiveLevel(JCUST.level);
    table.draws = m_draws->loaded() ? analysis::DrawSourceText(m_draws->source()) : QString();
    table.conditions = analysis::SettingsSummary(ReadConditionSettings());
    tab_result_page->fillTable(table);
    return table;
}

ui::WorkbenchHost Tfrm_main::workbenchHost()
{
    ui::WorkbenchHost host;
    host.level = [this] { return static_cast<int>(session::EffectiveLevel(JCUST.level)); };
    m_draws->fillHost(host);
    host.pool = [this] { return readPool(); };
    host.applyPool = [this](const std::vector<int>& numbers) { return ApplyPoolFromWorkbench(numbers); };
    host.shownLines = [this] { // what the grid shows (memo_send is emptied once the lines are reported)
        return tab_result_page->shownLines();
    };
    host.settings = [this] { return ReadConditionSettings(); };
    host.settingsSummary = [this] { return analysis::SettingsSummary(ReadConditionSettings()); };
    host.analysisWanted = [this] { StartLiveCount(); };
    host.clock = m_clock;
    return host;
}

void Tfrm_main::OpenWorkbench()
{
    // The workbench is made once and reused; each open is given the member's config.ini again.
    if (!m_workbench)
        m_workbench = new Tfrm_workbench(workbenchHost(), this);
    m_workbench->open(session::MemberFile(QStringLiteral("config.ini")));
}

bool Tfrm_main::ApplyPoolFromWorkbench(const std::vector<int>& numbers)
{
    // The question is asked over the workbench when it exists, so the dialog appears above it.
    QWidget* asking = m_workbench ? static_cast<QWidget*>(m_workbench) : this;
    const auto pool = ui::AskPoolFromNumbers(asking, session::EffectiveLevel(JCUST.level), numbers);
    // When no pool comes back, the pool is left as it was and the workbench is told false.
    if (!pool)
        return false;
    writePool(*pool);
    refreshPoolCount();
    return true;
}

bool Tfrm_main::AnalysisWanted() const
{
    // Analysis is wanted while either the analysis tab is current or the workbench shows its own
    // analysis.
    return tab_result->currentIndex() == kAnalysisTab || (m_workbench && m_workbench->analysisShown());
}
