// The condition search as the member starts it: the whole RunConditionSearch of the main window,
// from the panels to the filled grid (the scan on the window's worker thread, the display on the
// GUI thread), on the offscreen platform with every message box answered.

#include "bench_scripts.h"
#include "dialogs.h"
#include "paths.h"
#include "u_main.h"
#include "w_grid.h"
#include "w_lcd.h"
#include "w_spinedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "quibrant-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Panels that find about one million (999,586) of the full table's records: every band 0..2, no
// final digit three times or more (the panel's own rule), odd:even 3:3 only, low:high other than 6:0
// and 5:1, the user setting with the fixed and long-absent ranges 0..5, the whole pool with the
// range 1..6; 1,000 shown.
void SetMillionConditions(Tfrm_main& w)
{
    const search::SpecialConditions specials = bench::BenchmarkSpecials();
    w.JCUST.level = 3;
    w.JCUST.view_recno = 1000;
    w.JCUST.fix_no = QString::fromStdU16String(specials.fix_no);
    w.JCUST.cool_no = QString::fromStdU16String(specials.cool_no);
    for (int b = 0; b < 5; ++b) {
        w.edit_grp1_s[b]->setValue(0);
        w.edit_grp1_e[b]->setValue(2);
    }
    w.edit_sno->setValue(1);
    w.edit_eno->setValue(6);
    w.list_grp6->setCurrentIndex(conditions::kUserSetting);
    w.edit_grp6_s1->setValue(0);
    w.edit_grp6_e1->setValue(5);
    w.edit_grp6_s2->setValue(0);
    w.edit_grp6_e2->setValue(5);
    for (int i = 0; i < 7; ++i)
        w.chk_grp4[i]->setChecked(i == 3); // odd:even 3:3
    w.chk_grp5[0]->setChecked(false);      // low:high not 6:0
    w.chk_grp5[1]->setChecked(false);      // nor 5:1
    w.S.FLAG_RECOMMEND = false;
}

void BM_SearchToGrid(benchmark::State& state)
{
    App();
    QTemporaryDir folder;
    session::SetProgramFolderForTests(folder.path());
    ui::SetMessageHook([](const ui::MessageRequest&) { return ui::Answer::Ok; });
    {
        // Nothing is asked of a service; the start timer is not started.
        ui::ProgramSetup setup;
        setup.endpoint = server::WithBaseUrl(server::BuiltInEndpoint(), QStringLiteral("http://127.0.0.1:1/"));
        setup.startDelay = std::nullopt;
        Tfrm_main w(setup);
        SetMillionConditions(w);
        w.show();
        QCoreApplication::processEvents();
        for (auto _ : state) {
            // The scan runs on the window's worker; the grid is filled when its outcome arrives.
            w.RunConditionSearch();
            // Sleeps until the next event (progress, the outcome): a loop that polls would take a
            // processor from the scan's threads.
            while (w.SearchRunning())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            benchmark::DoNotOptimize(w.S.ALL_JOHAP.data());
        }
        state.counters["found"] = w.lcd_total->value().toDouble();
        state.counters["shown"] = w.grid_viewdata->dataRowCount();
        w.hide();
    }
    ui::SetMessageHook({});
    session::SetProgramFolderForTests({});
}
BENCHMARK(BM_SearchToGrid)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
