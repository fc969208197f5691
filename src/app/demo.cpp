// quibrant-demo [--service URL] OUTDIR [ID PASSWORD]: the program's windows on the offscreen
// platform, driven through its event loop against the service (the built-in address unless URL is
// given): a login (level 5 by default), the live count, a condition search over the full table, an
// extraction from the member's package, the condition analysis, the extra conditions and the expert
// numbers. Screenshots of the windows and dialogs and the saved result files go to OUTDIR, which also
// serves as the program folder (userinfo.ini, config.ini and the scratch files). Prints what happens
// and how long the start took.
//
// quibrant-demo [--service URL] --windows: the program itself, for a person at the screen, against
// the service at URL; its files are kept where the program keeps them. The shipped program has no
// such option: its address is built in.

#include "dialogs.h"
#include "errorreport.h"
#include "login.h"
#include "endpoint.h"
#include "paths.h"
#include "settings.h"
#include "startup.h"
#include "u_login.h"
#include "u_main.h"
#include "u_menu3_mess.h"
#include "u_workbench.h"
#include "wb_analysis.h"
#include "wb_draws.h"
#include "wb_stats.h"
#include "wb_check.h"
#include "wb_wheels.h"
#include "lineexport.h"
#include "w_help.h"
#include "w_analysis.h"
#include "w_grid.h"
#include "w_lcd.h"
#include "w_spinedit.h"
#include "w_tabpanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

QString OneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral(" / "));
}

// Runs fn from the event loop (so an exception in a handler takes the program's own path to the
// error report) and returns once it has run, or false after timeoutMs.
bool RunFromEventLoop(const std::function<void()>& fn, int timeoutMs = 120000)
{
    bool done = false;
    QTimer::singleShot(0, qApp, [&] {
        fn();
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// Shows a dialog that the seams answer, takes its picture and closes it again.
bool Picture(QDialog& dialog, const QString& file)
{
    dialog.show();
    WaitUntil([&] { return dialog.isVisible(); }, 2000);
    QCoreApplication::processEvents();
    const bool saved = dialog.grab().save(file);
    dialog.close();
    return saved;
}

// Presses a button of the mode dialog once it is on screen, after saving a picture of it.
void AnswerModeDialog(const char* buttonName, const QString& screenshot, int attemptsLeft = 500)
{
    QTimer::singleShot(10, qApp, [=] {
        auto* dialog = qobject_cast<Tfrm_message*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (attemptsLeft > 0)
                AnswerModeDialog(buttonName, screenshot, attemptsLeft - 1);
            return;
        }
        if (!screenshot.isEmpty() && dialog->grab().save(screenshot))
            Out() << "  mode dialog: " << screenshot << "\n";
        auto* b = dialog->findChild<QAbstractButton*>(QLatin1String(buttonName));
        Out() << "  mode dialog answered: \"" << (b ? b->text() : QString()) << "\"\n";
        Out().flush();
        if (b)
            b->click();
        else
            dialog->reject();
    });
}

// Conditions that many combinations meet: every band 0..2, the user setting for the fixed and
// long-absent numbers, 1..6 numbers from the pool.
void RelaxConditions(Tfrm_main& w)
{
    for (int b = 0; b < 5; ++b) {
        w.edit_grp1_s[b]->setValue(0);
        w.edit_grp1_e[b]->setValue(2);
    }
    w.list_grp6->setCurrentIndex(conditions::kUserSetting);
    w.edit_sno->setValue(1);
    w.edit_eno->setValue(6);
}

// Records when a timer's tick starts (its timeout handlers run right after).
class TickWatch : public QObject {
public:
    TickWatch(QTimer* timer, const QElapsedTimer& clock) : m_clock(clock)
    {
        timer->installEventFilter(this);
        // Connected after the window's own handler, so this runs when Timer1Timer has returned.
        connect(timer, &QTimer::timeout, this, [this] { end = m_clock.elapsed(); });
    }
    qint64 start = -1;
    qint64 end = -1;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Timer && start < 0)
            start = m_clock.elapsed();
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

// What the stages of the demonstration share.
struct DemoRun {
    explicit DemoRun(const QElapsedTimer& c) : clock(c) {}

    const QElapsedTimer& clock; // since the process started
    QString outDir;
    QStringList written;
    int failures = 0;
    QString saveAs; // the file the save dialog answers with
    // The first message box, question and save dialog are also shown for a picture.
    bool messageShot = false;
    bool questionShot = false;
    bool saveDialogShot = false;
    qint64 loginExchangeMs = 0;
    qint64 loginShownAt = -1;
    std::unique_ptr<Tfrm_main> main;

    QString File(const QString& name) const { return QDir(outDir).filePath(name); }

    // Saves a picture of `widget` as `name` in the output folder; a picture not saved is a failure.
    void Shot(QWidget& widget, const QString& name)
    {
        const QString file = File(name);
        if (widget.grab().save(file))
            written << file;
        else
            ++failures;
    }
};

// The seams that answer the message boxes and save dialogs, and the timing of the login exchange.
void InstallHooks(DemoRun& run)
{
    ui::SetMessageHook([&run](const ui::MessageRequest& r) {
        Out() << "  message [" << r.caption << "]: " << OneLine(r.text) << "\n";
        bool& shot = r.buttons == ui::Buttons::YesNo ? run.questionShot : run.messageShot;
        if (!shot) {
            shot = true;
            const QString file =
                run.File(QLatin1String(r.buttons == ui::Buttons::YesNo ? "question.png" : "message.png"));
            if (Picture(*ui::CreateMessageBox(r), file))
                run.written << file;
        }
        Out().flush();
        return r.buttons == ui::Buttons::YesNo ? ui::Answer::Yes : ui::Answer::Ok;
    });
    ui::SetBeepHook([] { Out() << "  (beep)\n"; });
    ui::SetSaveFileHook([&run](const ui::SaveFileRequest& r) {
        if (!run.saveDialogShot) {
            run.saveDialogShot = true;
            const QString file = run.File(QStringLiteral("save-dialog.png"));
            if (Picture(*ui::CreateSaveDialog(r), file))
                run.written << file;
        }
        return run.saveAs;
    });

    // The login exchange is the real one; it is only timed, to tell the service's share apart.
    Tfrm_login::SetLoginExchangeForTests(
        [&run](const server::Endpoint& endpoint, const QString& i, const QString& p, TCUST_INFO& rec) {
            QElapsedTimer t;
            t.start();
            server::LoginExchangeResult r = server::RunLoginExchange(endpoint, i, p, rec);
            run.loginExchangeMs = t.elapsed();
            return r;
        });
}

void RemoveHooks()
{
    Tfrm_login::SetLoginExchangeForTests({});
    ui::SetMessageHook({});
    ui::SetSaveFileHook({});
    ui::SetBeepHook({});
}

// Logs in through the login window (pictured empty and filled in) and opens the main window into
// run.main; false, said on the output, when no main window opened.
bool LogIn(DemoRun& run, const ui::ProgramSetup& setup, const QString& id, const QString& pw)
{
    Out() << "service: " << setup.endpoint.baseUrl << "\n";
    Out() << "1. login as " << id << "\n";
    Out().flush();
    ui::StartHooks hooks;
    hooks.loginShown = [&](Tfrm_login& login) {
        run.loginShownAt = run.clock.elapsed();
        // As it opens (hints in the empty boxes), then filled in with "저장" checked.
        const QString empty = run.File(QStringLiteral("login.png"));
        if (login.grab().save(empty))
            run.written << empty;
        auto* save = login.findChild<QCheckBox*>(QStringLiteral("chk_autosave"));
        login.findChild<QLineEdit*>(QStringLiteral("edit_id"))->setText(id);
        login.findChild<QLineEdit*>(QStringLiteral("edit_pw"))->setText(pw);
        save->setChecked(true);
        const QString filled = run.File(QStringLiteral("login-filled.png"));
        if (login.grab().save(filled))
            run.written << filled;
        save->setChecked(false); // the demonstration keeps no password
        ui::SubmitLogin(login, id, pw);
        WaitUntil([&] { return !login.ExchangeRunning(); }, 120000);
        if (login.isVisible()) { // not let in: report the status line and quit at the login
            auto* status = login.findChild<ui::MarqueeStatus*>(QStringLiteral("mess_panel"));
            Out() << "  login refused: " << (status ? status->text() : QString()) << "\n";
            login.done(Tfrm_login::mrNo);
        }
    };
    ui::Guarded(nullptr, QStringLiteral("start"), [&] { run.main = ui::OpenMainWindow(setup, hooks); });
    if (!run.main) {
        Out() << "no main window: is quibrant-service running at " << setup.endpoint.baseUrl << " ?\n";
        return false;
    }
    return true;
}

// Shows the main window, waits for its start timer and the package download, and prints how long
// each part of the start took; false, said on the output, when the start timer never ran.
bool AwaitStart(DemoRun& run)
{
    Tfrm_main& main = *run.main;
    TickWatch tick(main.Timer1, run.clock);
    main.show();
    WaitUntil([&] { return main.windowHandle() && main.windowHandle()->isExposed(); }, 5000);
    const qint64 shownAt = run.clock.elapsed();
    Out() << "  main window: \"" << main.windowTitle() << "\", level " << main.JCUST.level << "\n";
    if (!WaitUntil([&] { return tick.end >= 0; }, 60000)) {
        Out() << "the start timer never ran\n";
        return false;
    }
    // The package download runs off the GUI thread from the tick on.
    WaitUntil([&] { return !main.Busy(); }, 120000);
    const qint64 startDone = run.clock.elapsed();
    Out() << "  package " << main.JCUST.file_id << ": " << main.S.RECOMMEND_JOHAP.size() / 6 << " combinations\n";

    Out() << "start-up (ms since the process started):\n"
          << "  login window usable      " << run.loginShownAt << "\n"
          << "  login exchange (service) " << run.loginExchangeMs << "\n"
          << "  main window on screen    " << shownAt << "  = " << (shownAt - run.loginExchangeMs)
          << " without the service's answer\n"
          << "  start timer tick         " << tick.start << " .. " << startDone
          << "  (500 ms after creation by design; "
          << "level gating and package download took " << (startDone - tick.start) << ")\n";
    Out().flush();
    return true;
}

// One run of the main window's search (the mode dialog answered with `modeButton` at level 5),
// pictured with its results sorted and saved to <stem>.txt.
void SearchAndSave(DemoRun& run, const char* title, const char* modeButton, const QString& stem)
{
    Tfrm_main& main = *run.main;
    Out() << title << "\n";
    Out().flush();
    const QString dialogShot = run.File(stem + QStringLiteral("-dialog.png"));
    if (main.JCUST.level == 5)
        AnswerModeDialog(modeButton, dialogShot);
    if (!RunFromEventLoop([&] { main.btn_process->click(); }) || !WaitUntil([&] { return !main.Busy(); }, 120000)) {
        Out() << "  did not finish\n";
        ++run.failures;
        return;
    }
    if (QFileInfo::exists(dialogShot))
        run.written << dialogShot;
    Out() << "  lcd_total " << main.lcd_total->value() << ", rows shown " << main.grid_viewdata->dataRowCount() << "\n";
    // Sorted by the sum (a second click, at the next step, reverses it), the second row selected.
    main.grid_viewdataClickCell(0, 1);
    main.grid_viewdata->selectRow(1);
    run.Shot(main, stem + QStringLiteral(".png"));
    run.saveAs = run.File(stem + QStringLiteral(".txt"));
    QFile::remove(run.saveAs);
    RunFromEventLoop([&] { main.btn_save->click(); });
    if (QFileInfo::exists(run.saveAs))
        run.written << run.saveAs;
    else
        ++run.failures;
}

void Searches(DemoRun& run)
{
    Tfrm_main& main = *run.main;
    RelaxConditions(main);
    // The live count follows the changes after a short pause, off the GUI thread.
    WaitUntil([&] { return !main.LiveCountRunning(); }, 60000);
    Out() << "  live count: " << main.lbl_live_count->text() << "\n";
    SearchAndSave(run, "2. condition search over the full table (bands 0..2, 1..6 pool numbers)", "btn_modal1",
                  QStringLiteral("condition-search"));
    SearchAndSave(run, "3. extraction from the package", "btn_modal2", QStringLiteral("package-extraction"));
}

void ConditionAnalysis(DemoRun& run)
{
    Tfrm_main& main = *run.main;
    Out() << "4. condition analysis (odd:even and low:high without 6:0 and 0:6, at most one consecutive pair)\n";
    Out().flush();
    RunFromEventLoop([&] {
        for (int i : {0, 6}) {
            main.chk_grp4[i]->setChecked(false);
            main.chk_grp5[i]->setChecked(false);
        }
        main.chkg_grp3[0]->setChecked(true);
        main.chkg_grp3[1]->setChecked(true);
        main.tab_result->setCurrentIndex(Tfrm_main::kAnalysisTab);
    });
    WaitUntil([&] { return !main.LiveCountRunning(); }, 60000);
    Out() << "  live count: " << main.lbl_live_count->text() << "\n";
    Out() << "  " << OneLine(main.view_analysis->summaryText()) << "\n";
    for (const QString& row : main.view_analysis->tableRows())
        Out() << "    " << row << "\n";
    for (const QString& line : main.view_analysis->drawLines().mid(0, 5))
        Out() << "    " << line << "\n";
    run.Shot(main, QStringLiteral("condition-analysis.png"));
    // The whole page as it scrolls, for reading.
    run.Shot(*main.view_analysis->widget(), QStringLiteral("condition-analysis-page.png"));
}

void ExtraConditionsAndExpertNumbers(DemoRun& run)
{
    Tfrm_main& main = *run.main;
    Out() << "5. the extra conditions (sum 100..170, AC 7..10, no past first-prize line, at most 3 shared)\n";
    main.edit_sum_s->setValue(100);
    main.edit_sum_e->setValue(170);
    main.edit_ac_s->setValue(7);
    main.chk_winners->setChecked(true);
    main.edit_shared->setValue(3);
    main.tab_result->setCurrentIndex(Tfrm_main::kExtraTab);
    WaitUntil([&] { return !main.LiveCountRunning(); }, 60000);
    Out() << "  " << main.lbl_extra_count->text() << "\n";
    run.Shot(main, QStringLiteral("extra-conditions.png"));
    main.tab_result->setCurrentIndex(Tfrm_main::kResultTab);
    Out() << "6. expert numbers (" << main.JCUST.best_no << ")\n";
    Out().flush();
    RunFromEventLoop([&] { main.btn_best_no->click(); });
}

constexpr QSize kBenchNormal(1000, 720);
constexpr QSize kBenchLarge(1600, 1000); // as maximised on a common screen

// Pictures the workbench at `size` on `page` once the live count has settled.
void BenchShot(DemoRun& run, Tfrm_workbench& bench, int page, const QString& stem, QSize size)
{
    bench.resize(size);
    bench.tab_workbench->setCurrentIndex(page);
    WaitUntil([&] { return !run.main->LiveCountRunning(); }, 60000);
    QCoreApplication::processEvents();
    run.Shot(bench, stem + QStringLiteral(".png"));
}

void WorkbenchPages(DemoRun& run, Tfrm_workbench& bench)
{
    BenchShot(run, bench, Tfrm_workbench::kAnalysisPage, QStringLiteral("workbench-analysis"), kBenchNormal);
    Out() << "  " << OneLine(bench.page_analysis->lbl_summary->text()) << "\n";
    BenchShot(run, bench, Tfrm_workbench::kAnalysisPage, QStringLiteral("workbench-analysis-large"), kBenchLarge);
    BenchShot(run, bench, Tfrm_workbench::kStatsPage, QStringLiteral("workbench-stats"), kBenchNormal);
    BenchShot(run, bench, Tfrm_workbench::kStatsPage, QStringLiteral("workbench-stats-large"), kBenchLarge);
    Out() << "  " << bench.page_stats->lbl_stats_window->text() << "\n";
    BenchShot(run, bench, Tfrm_workbench::kDrawsPage, QStringLiteral("workbench-draws"), kBenchNormal);
    Out() << "  " << OneLine(bench.page_draws->lbl_draws_source->text()) << "\n";
}

// The lines shown in the main window checked against the newest draw, written as PDF and CSV.
void WinningCheck(DemoRun& run, Tfrm_workbench& bench)
{
    Out() << "8. the winning check of the lines shown in the main window, against the newest draw\n";
    bench.tab_workbench->setCurrentIndex(Tfrm_workbench::kCheckPage);
    bench.page_check->btn_take_shown->click();
    Out() << "  " << OneLine(bench.page_check->lbl_check_summary->text()) << "\n";
    BenchShot(run, bench, Tfrm_workbench::kCheckPage, QStringLiteral("workbench-check"), kBenchNormal);
    const QString pdf = run.File(QStringLiteral("check.pdf"));
    const base::Expected<void, QString> pdfWritten = ui::WriteLinesPdf(pdf, bench.page_check->checkedTable());
    if (pdfWritten)
        run.written << pdf;
    else
        Out() << "  no PDF: " << pdfWritten.text() << "\n";
    const QString csv = run.File(QStringLiteral("check.csv"));
    QFile csvFile(csv);
    if (csvFile.open(QIODevice::WriteOnly) && csvFile.write(ui::CsvBytes(bench.page_check->checkedTable())) > 0)
        run.written << csv;
    csvFile.close();
}

void Wheel(DemoRun& run, Tfrm_workbench& bench)
{
    Out() << "9. a wheel: 12 numbers, 3 if 3\n";
    Out().flush();
    bench.tab_workbench->setCurrentIndex(Tfrm_workbench::kWheelsPage);
    bench.page_wheels->edit_wheel_pool->setText(QStringLiteral("3,7,9,14,18,21,25,28,33,35,40,42"));
    bench.page_wheels->edit_wheel_seconds->setValue(5);
    if (bench.page_wheels->generate())
        WaitUntil([&] { return !bench.page_wheels->running(); }, 60000);
    Out() << "  " << OneLine(bench.page_wheels->lbl_wheel_verdict->text()) << "\n";
    Out() << "  " << OneLine(bench.page_wheels->lbl_wheel_backtest->text()) << "\n";
    BenchShot(run, bench, Tfrm_workbench::kWheelsPage, QStringLiteral("workbench-wheels"), kBenchNormal);
}

void Help(DemoRun& run, Tfrm_workbench& bench)
{
    Out() << "10. the help (F1) on the statistics page, and its beginning\n";
    bench.tab_workbench->setCurrentIndex(Tfrm_workbench::kStatsPage);
    bench.page_stats->grid_stats->setFocus();
    ui::ShowHelpFor(&bench);
    ui::HelpWindow* help = ui::HelpWindowOf(&bench);
    Out() << "  topic: " << help->currentTopic() << "\n";
    QCoreApplication::processEvents();
    run.Shot(*help, QStringLiteral("help-page-stats.png"));
    help->showTopic(QString());
    QCoreApplication::processEvents();
    run.Shot(*help, QStringLiteral("help.png"));
    help->close();
}

void Workbench(DemoRun& run)
{
    Out() << "7. the workbench (F2): the condition analysis, the number statistics, the table of draws\n";
    Out().flush();
    RunFromEventLoop([&] { run.main->OpenWorkbench(); });
    Tfrm_workbench* bench = run.main->workbench();
    if (!bench) {
        ++run.failures;
        return;
    }
    WorkbenchPages(run, *bench);
    WinningCheck(run, *bench);
    Wheel(run, *bench);
    Help(run, *bench);
}

// Closes the program, removes the seams and lists what was written; the exit code of the run.
int Finish(DemoRun& run)
{
    RunFromEventLoop([&] { run.main->close(); });
    run.main.reset();
    RemoveHooks();

    Out() << "written to " << run.outDir << ":\n";
    for (const QString& f : run.written)
        Out() << "  " << f << "\n";
    Out() << "  (and userinfo.ini, config.ini: the program folder of this run)\n";
    Out().flush();
    return run.failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer clock;
    clock.start();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    ui::ProgramSetup setup;
    setup.endpoint = server::BuiltInEndpoint();
    if (args.size() >= 2 && args.at(0) == QStringLiteral("--service")) {
        setup.endpoint = server::WithBaseUrl(setup.endpoint, args.at(1));
        args = args.mid(2);
    }
    const bool windows = args == QStringList{QStringLiteral("--windows")};
    if (!windows && args.size() != 1 && args.size() != 3) {
        QTextStream(stderr) << "usage: quibrant-demo [--service URL] OUTDIR [ID PASSWORD]\n"
                               "       quibrant-demo [--service URL] --windows\n";
        return 2;
    }
    if (windows) {
        ui::Application app(argc, argv);
        return ui::RunProgram(app, setup);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    DemoRun run(clock);
    run.outDir = QDir(args.at(0)).absolutePath();
    const QString id = args.size() == 3 ? args.at(1) : QStringLiteral("full5");
    const QString pw = args.size() == 3 ? args.at(2) : QStringLiteral("pass5");
    if (!QDir().mkpath(run.outDir)) {
        QTextStream(stderr) << "quibrant-demo: cannot create " << run.outDir << "\n";
        return 2;
    }
    session::SetProgramFolderForTests(run.outDir);
    // Every run starts alike: the login window empty, and the conditions from the design values rather
    // than what the last run's window saved at its close (its extra conditions would carry over).
    QFile::remove(run.File(QStringLiteral("userinfo.ini")));
    QFile::remove(run.File(QStringLiteral("config.ini")));

    InstallHooks(run);
    if (!LogIn(run, setup, id, pw) || !AwaitStart(run))
        return 1;
    Searches(run);
    ConditionAnalysis(run);
    ExtraConditionsAndExpertNumbers(run);
    Workbench(run);
    return Finish(run);
}
