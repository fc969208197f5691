// The workbench ("분석 도구"): opened by its control and F2 for every level, its keyboard, its place
// kept in config.ini; the analysis page following the main window's conditions; the statistics
// page's selection becoming the pool; the draws page's changes reaching the live count at once;
// the winning check of typed lines; export and printing of lines.

#include "analysis.h"
#include "conditionlines.h"
#include "drawsstore.h"
#include "lineexport.h"
#include "main_window_harness.h"
#include "numberstats.h"
#include "u_workbench.h"
#include "w_checklist.h"
#include "w_grid.h"
#include "w_spinedit.h"
#include "w_tabpanel.h"
#include "wb_analysis.h"
#include "wb_check.h"
#include "wb_draws.h"
#include "wb_stats.h"
#include "wb_wheels.h"
#include "window_test_main.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// Opens the five band ranges to 0..2, switches list_grp6 to the user setting, and sets edit_eno to
// 6. The conditions then leave lines to count, search and export.
void Relax(Tfrm_main& w)
{
    for (int b = 0; b < 5; ++b) {
        w.edit_grp1_s[b]->setValue(0);
        w.edit_grp1_e[b]->setValue(2);
    }
    w.list_grp6->setCurrentIndex(conditions::kUserSetting);
    w.edit_eno->setValue(6);
}

// The result of the activation wait is ignored. QTest::keyClick delivers F2 to the window
// directly. The return value is null when F2 opened no workbench, and callers check it.
Tfrm_workbench* OpenByKey(Tfrm_main& w)
{
    w.show();
    w.activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&w);
    QTest::keyClick(&w, Qt::Key_F2);
    return w.workbench();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so checks on a missing export fail on
    // content instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row looked at must have an item in that column. With visibleOnly set, rows hidden by a
// filter are skipped.
QStringList Column(const QTableWidget* table, int column, bool visibleOnly = false)
{
    QStringList cells;
    for (int r = 0; r < table->rowCount(); ++r)
        if (!visibleOnly || !table->isRowHidden(r))
            cells << table->item(r, column)->text();
    return cells;
}

} // namespace

// Each test gets a fresh harness, with its own program folder and answer queue. cleanup removes
// the file-dialog hooks before the harness goes, so no lambda outlives the locals it captured.
class TestWorkbench : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { h = std::make_unique<MainWindowHarness>(); }
    void cleanup()
    {
        ui::SetSaveFileHook({});
        ui::SetOpenFileHook({});
        h.reset();
    }

    // Levels 2 to 5 each get their own window, and each window's workbench button and workbench
    // are checked in turn.
    void opensForEveryLevelWithoutMovingTheMainWindow()
    {
        for (int level : {2, 3, 4, 5}) {
            h.reset(); // the old one's folder and answers go before the new one's come
            h = std::make_unique<MainWindowHarness>();
            Tfrm_main& w = h->make(Member(level));
            w.ApplyUserLevel();
            QVERIFY(w.btn_workbench->isVisibleTo(&w) && w.btn_workbench->isEnabled());
            // In the row of the captions, clear of every panel's caption and of the pool's controls.
            const QRect button = w.btn_workbench->geometry();
            for (ui::TabPanel* panel : w.findChildren<ui::TabPanel*>())
                for (int t = 0; t < panel->count(); ++t) {
                    // The caption rectangle is moved from the panel's coordinates into the
                    // window's by the panel's offset, to be compared with the button's geometry.
                    const QRect caption = panel->tabRect(t).translated(panel->mapTo(&w, QPoint(0, 0)));
                    QVERIFY2(!button.intersects(caption), qPrintable(panel->objectName()));
                }
            QVERIFY(!button.intersects(
                w.btn_best_no->geometry().translated(w.btn_best_no->parentWidget()->mapTo(&w, QPoint(0, 0)))));
            // The fixed design size must hold both before the workbench opens and after the button
            // has been placed.
            QCOMPARE(w.size(), QSize(648, 647));

            Tfrm_workbench* bench = OpenByKey(w);
            QVERIFY2(bench && bench->isVisible(), qPrintable(QString::number(level)));
            QVERIFY(bench->minimumWidth() >= 700 && bench->minimumHeight() >= 500);
            QCOMPARE(bench->tab_workbench->count(), 5);
            // Only levels 3 and 5 may set conditions. The other levels see "3·5등급" in the analysis
            // page's message and in the apply-pool tooltip.
            const bool setsConditions = level == 3 || level == 5;
            // What a level may not use says so.
            if (!setsConditions)
                QVERIFY(bench->page_analysis->lbl_message->text().contains(QStringLiteral("3·5등급")));
            QCOMPARE(bench->page_stats->btn_apply_pool->toolTip().contains(QStringLiteral("3·5등급")), !setsConditions);
        }
    }

    void keyboardAndKeptPlace()
    {
        Tfrm_main& w = h->make(Member(4));
        w.ApplyUserLevel();
        Tfrm_workbench* bench = OpenByKey(w);
        QVERIFY(bench);
        QVERIFY(QTest::qWaitForWindowExposed(bench));
        bench->activateWindow();
        QTRY_VERIFY(bench->isActiveWindow());
        QCOMPARE(bench->tab_workbench->currentIndex(), Tfrm_workbench::kAnalysisPage);
        bench->page_stats->grid_stats->setFocus();
        // The key goes to whatever has focus, as a user's key would. Ctrl+Tab steps forward
        // through the pages, and Ctrl+Shift+Backtab steps back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(bench->tab_workbench->currentIndex(), Tfrm_workbench::kStatsPage);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(bench->tab_workbench->currentIndex(), Tfrm_workbench::kDrawsPage);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(bench->tab_workbench->currentIndex(), Tfrm_workbench::kStatsPage);

        bench->resize(1111, 777);
        // Escape hides the workbench and writes its size and page to config.ini. page=1 is the
        // statistics page it was left on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!bench->isVisible());
        const QByteArray ini = ReadAll(h->configPath());
        QVERIFY2(ini.contains("[workbench]") && ini.contains("width=1111") && ini.contains("height=777") &&
                     ini.contains("page=1"),
                 ini.constData());

        // A new start opens it as it was left; closing the main window closes it.
        h->window.reset();
        Tfrm_main& again = h->make(Member(4));
        again.ApplyUserLevel();
        Tfrm_workbench* reopened = OpenByKey(again);
        QCOMPARE(reopened->size(), QSize(1111, 777));
        QCOMPARE(reopened->tab_workbench->currentIndex(), Tfrm_workbench::kStatsPage);
        again.close();
        QVERIFY(!reopened->isVisible());
    }

    // Level 3 with relaxed conditions. The page fills only after the live count is done and the
    // page is no longer stale, so the wait allows up to a minute.
    void analysisPageFollowsTheConditions()
    {
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        Relax(w);
        Tfrm_workbench* bench = OpenByKey(w);
        QTRY_VERIFY_WITH_TIMEOUT(!w.LiveCountRunning() && !bench->page_analysis->stale() &&
                                     bench->page_analysis->grid_draws->rowCount() > 0,
                                 60000);
        // An independent analysis of the same settings and draws, against which the page's grids
        // are checked.
        const analysis::ConditionAnalysis a = analysis::Analyse(w.ReadConditionSettings(), draws::BuiltInDraws());
        ui::WbAnalysisPage* page = bench->page_analysis;
        // Every draw in use, not only the newest twenty; the conditions in the panels' order.
        QCOMPARE(page->grid_draws->rowCount(), a.drawCount);
        // One row per condition plus a final total row, whose second column shows the count of
        // combinations.
        QCOMPARE(page->grid_conditions->rowCount(), static_cast<int>(a.rows.size()) + 1);
        QCOMPARE(page->grid_conditions->item(0, 0)->text(), a.rows.front().name);
        QCOMPARE(page->grid_conditions->item(page->grid_conditions->rowCount() - 1, 1)->text(),
                 analysis::CountText(a.combinations));
        page->chk_failed_only->setChecked(true);
        QCOMPARE(Column(page->grid_draws, 2, true).size(), a.drawCount - a.drawsKept);
        QVERIFY(!Column(page->grid_draws, 2, true).contains(QStringLiteral("통과")));
        // Sorted by a click on a column head: the draw numbers ascend.
        page->grid_draws->sortItems(0, Qt::AscendingOrder);
        // The order is checked on the numeric draw held in UserRole + 1, not on the cell text.
        QCOMPARE(page->grid_draws->item(0, 0)->data(Qt::UserRole + 1).toInt() <
                     page->grid_draws->item(1, 0)->data(Qt::UserRole + 1).toInt(),
                 true);

        // A change greys the page until the new analysis is there.
        w.chk_grp4[0]->setChecked(false);
        w.StartLiveCount(); // what the pause after the change ends in
        QVERIFY(page->stale());
        QTRY_VERIFY_WITH_TIMEOUT(!page->stale() && !w.LiveCountRunning(), 60000);
        const analysis::ConditionAnalysis b = analysis::Analyse(w.ReadConditionSettings(), draws::BuiltInDraws());
        QCOMPARE(page->grid_conditions->item(page->grid_conditions->rowCount() - 1, 1)->text(),
                 analysis::CountText(b.combinations));
    }

    // The statistics window is set to the last 10 draws. The top 7 numbers are selected and then
    // offered as the pool.
    void statisticsSelectionBecomesThePool()
    {
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        Relax(w);
        Tfrm_workbench* bench = OpenByKey(w);
        bench->tab_workbench->setCurrentIndex(Tfrm_workbench::kStatsPage);
        ui::WbStatsPage* page = bench->page_stats;
        page->list_stats_window->setCurrentIndex(page->list_stats_window->findData(10));
        QCOMPARE(page->stats().drawsCounted, 10);
        page->edit_top_n->setValue(7);
        page->btn_select_top->click();
        const std::vector<int> top = analysis::TopNumbers(analysis::ComputeNumberStats(draws::BuiltInDraws(), 10), 7);
        // selectedNumbers comes back in ascending order, while TopNumbers ranks by count, so the
        // test's list is sorted before the compare.
        QCOMPARE(page->selectedNumbers(), [&] {
            std::vector<int> sorted = top;
            std::sort(sorted.begin(), sorted.end());
            return sorted;
        }());
        QVERIFY(page->btn_apply_pool->isEnabled());
        // Answering No to the question leaves every number of the pool checked.
        h->answers.push_back(ui::Answer::No);
        page->btn_apply_pool->click();
        QCOMPARE(h->messages.back().icon, ui::Icon::Question);
        QCOMPARE(w.ReadConditionSettings().no_check, conditions::ConditionSettings::AllChecked());
        h->answers.push_back(ui::Answer::Yes);
        page->btn_apply_pool->click();
        // Index n-1 holds number n, so the 45 entries cover the numbers 1..45.
        std::array<bool, 45> pool{};
        for (int n : top)
            pool[static_cast<size_t>(n - 1)] = true;
        QCOMPARE(w.ReadConditionSettings().no_check, pool);
        QVERIFY(w.LiveCountRunning()); // the live count follows
        QTRY_VERIFY_WITH_TIMEOUT(!w.LiveCountRunning(), 60000);
        QCOMPARE(w.lbl_live_count->text(),
                 analysis::LiveCountText(analysis::CountLive(w.ReadConditionSettings(), draws::BuiltInDraws())));

        // The absent-numbers selection is checked against AbsentAtLeast over the page's own
        // statistics.
        page->edit_absent_n->setValue(15);
        page->btn_select_absent->click();
        const analysis::NumberStats s = page->stats();
        QCOMPARE(page->selectedNumbers(), analysis::AbsentAtLeast(s, 15));
    }

    void addedDrawReachesTheCountAtOnce()
    {
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        Relax(w);
        // chk_winners and edit_shared are set before the add. The count afterwards must equal
        // CountLive over the built-in draws plus the new one.
        w.chk_winners->setChecked(true);
        w.edit_shared->setValue(4);
        Tfrm_workbench* bench = OpenByKey(w);
        bench->tab_workbench->setCurrentIndex(Tfrm_workbench::kDrawsPage);
        ui::WbDrawsPage* page = bench->page_draws;
        // The next round is one past the last built-in round, and the page's label must already
        // show it.
        const int next = draws::BuiltInDraws().back().round + 1;
        QVERIFY(page->lbl_next_round->text().contains(analysis::CountText(next)));
        QCOMPARE(page->grid_draw_table->rowCount(), static_cast<int>(draws::BuiltInDraws().size()));

        // Nothing entered: said, nothing written.
        page->btn_draw_add->click();
        QVERIFY(h->messages.back().text.contains(QStringLiteral("모두 입력")));
        // The member's own draw file in the program folder. It is written only by an add that
        // succeeds.
        const QString memberFile = h->folder() + QStringLiteral("/draws.csv");
        QVERIFY(!QFile::exists(memberFile));
        // A number twice: the reader's own words, nothing written.
        const int numbers[6] = {5, 12, 12, 30, 33, 41};
        for (int i = 0; i < 6; ++i)
            page->edit_draw_no[i]->setValue(numbers[i]);
        page->edit_draw_bonus->setValue(7);
        page->btn_draw_add->click();
        QCOMPARE(h->messages.back().icon, ui::Icon::Error);
        QVERIFY(!QFile::exists(memberFile));

        page->edit_draw_no[2]->setValue(19);
        QTRY_VERIFY_WITH_TIMEOUT(!w.LiveCountRunning(), 60000);
        page->btn_draw_add->click();
        QVERIFY2(page->lbl_draws_status->text().contains(QStringLiteral("추가")),
                 qPrintable(page->lbl_draws_status->text()));
        QVERIFY(QFile::exists(memberFile));
        QCOMPARE(page->grid_draw_table->rowCount(), static_cast<int>(draws::BuiltInDraws().size()) + 1);
        // The newest draw is shown first, so row 0 holds the round just added.
        QCOMPARE(page->grid_draw_table->item(0, 0)->data(Qt::UserRole + 1).toInt(), next);
        QTRY_VERIFY_WITH_TIMEOUT(!w.LiveCountRunning(), 60000);
        const QString afterAdd = w.lbl_live_count->text();
        std::vector<draws::Draw> withNew = draws::BuiltInDraws();
        withNew.push_back(draws::Draw{next, {5, 12, 19, 30, 33, 41}, 7});
        QCOMPARE(afterAdd, analysis::LiveCountText(analysis::CountLive(w.ReadConditionSettings(), withNew)));
        // The statistics and the check page know the new draw.
        QCOMPARE(bench->page_stats->stats().newestRound, next);
        QVERIFY(bench->page_check->list_check_draw->itemText(0).startsWith(analysis::CountText(next)));

        // A fresh start with the member's file counts the same.
        const conditions::ConditionSettings settings = w.ReadConditionSettings();
        w.SaveConditionSettings();
        h->window.reset();
        Tfrm_main& fresh = h->make(Member(3));
        fresh.ApplyUserLevel();
        QCOMPARE(fresh.ReadConditionSettings().extra, settings.extra);
        QTRY_VERIFY_WITH_TIMEOUT(!fresh.LiveCountRunning(), 60000);
        QCOMPARE(fresh.lbl_live_count->text(), afterAdd);

        // Delete the newest again (after the question).
        Tfrm_workbench* again = OpenByKey(fresh);
        h->answers.push_back(ui::Answer::Yes);
        again->page_draws->btn_draw_delete->click();
        QCOMPARE(again->page_draws->grid_draw_table->rowCount(), static_cast<int>(draws::BuiltInDraws().size()));
        QTRY_VERIFY_WITH_TIMEOUT(!fresh.LiveCountRunning(), 60000);
        QCOMPARE(fresh.lbl_live_count->text(),
                 analysis::LiveCountText(analysis::CountLive(fresh.ReadConditionSettings(), draws::BuiltInDraws())));
    }

    // The bad file's third line holds a 46. The error must name that line, and nothing may be
    // imported or written, since the whole file is checked first.
    void importChecksTheWholeFileFirst()
    {
        Tfrm_main& w = h->make(Member(5));
        w.ApplyUserLevel();
        Tfrm_workbench* bench = OpenByKey(w);
        ui::WbDrawsPage* page = bench->page_draws;
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.csv"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("draw,n1,n2,n3,n4,n5,n6,bonus\n1,1,2,3,4,5,6,7\n2,1,2,3,4,5,46,7\n");
        f.close();
        ui::SetOpenFileHook([&](const ui::OpenFileRequest&) { return bad; });
        // Queued for the confirmation question that the import asks before it replaces the draws.
        h->answers.push_back(ui::Answer::Yes);
        page->btn_draw_import->click();
        QCOMPARE(h->messages.back().icon, ui::Icon::Error);
        QVERIFY2(h->messages.back().text.contains(QStringLiteral("3")), qPrintable(h->messages.back().text));
        QCOMPARE(page->grid_draw_table->rowCount(), static_cast<int>(draws::BuiltInDraws().size()));
        QVERIFY(!QFile::exists(h->folder() + QStringLiteral("/draws.csv")));

        const QString good = dir.filePath(QStringLiteral("good.csv"));
        QFile g(good);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("draw,n1,n2,n3,n4,n5,n6,bonus\n1,1,2,3,4,5,6,7\n2,11,12,13,14,15,16,17\n");
        g.close();
        ui::SetOpenFileHook([&](const ui::OpenFileRequest&) { return good; });
        h->answers.push_back(ui::Answer::Yes);
        page->btn_draw_import->click();
        // Two rows afterwards: an import replaces the built-in draws and is not added to them.
        QCOMPARE(page->grid_draw_table->rowCount(), 2);
        QVERIFY(ReadAll(h->folder() + QStringLiteral("/draws.csv")).contains("2,11,12,13,14,15,16,17"));
    }

    void winningCheckOfTypedLines()
    {
        // Level 2 is enough for the winning check.
        Tfrm_main& w = h->make(Member(2));
        w.ApplyUserLevel();
        Tfrm_workbench* bench = OpenByKey(w);
        ui::WbCheckPage* page = bench->page_check;
        const draws::Draw newest = draws::BuiltInDraws().back();
        // The first prize, a second (five and the bonus), a bad line in between, a third.
        const auto text = [](std::array<int, 6> n) {
            QStringList parts;
            for (int x : n)
                parts << QString::number(x);
            return parts.join(QLatin1Char(' '));
        };
        // first is the newest draw itself. second swaps its sixth number for the bonus. third
        // swaps it for the smallest number in neither the draw nor the bonus, which leaves five
        // matches without the bonus.
        std::array<int, 6> first{}, second{}, third{};
        for (int i = 0; i < 6; ++i)
            first[static_cast<size_t>(i)] = newest.numbers[static_cast<size_t>(i)];
        second = first;
        second[5] = newest.bonus;
        third = first;
        for (int x = 1; x <= 45; ++x)
            if (std::find(first.begin(), first.end(), x) == first.end() && x != newest.bonus) {
                third[5] = x;
                break;
            }
        page->memo_tickets->setPlainText(text(first) + QStringLiteral("\n\n1,2,3\n") + text(second) +
                                         QLatin1Char('\n') + text(third));
        page->btn_check->click();
        QCOMPARE(page->list_bad_lines->count(), 1);
        QVERIFY(page->list_bad_lines->item(0)->text().contains(QStringLiteral("3")));
        QCOMPARE(page->grid_check->rowCount(), 3);
        QCOMPARE(Column(page->grid_check, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("5")}));
        QCOMPARE(Column(page->grid_check, 9),
                 (QStringList{QStringLiteral("1등"), QStringLiteral("2등"), QStringLiteral("3등")}));

        page->opt_all_draws->setChecked(true);
        page->btn_check->click();
        // Checking against all draws switches the grid to eight columns and a summary over the
        // whole period.
        QCOMPARE(page->grid_check->columnCount(), 8);
        QVERIFY(page->lbl_check_summary->text().contains(QStringLiteral("동안")));

        // Export: UTF-8 with a byte-order mark, Korean intact, one row a line.
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("check.csv"));
        ui::SetSaveFileHook([&](const ui::SaveFileRequest&) { return csv; });
        page->btn_check_export->click();
        const QByteArray bytes = ReadAll(csv);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // mid(3) skips the three bytes of the byte-order mark before the UTF-8 text is decoded.
        const QString content = QString::fromUtf8(bytes.mid(3));
        QVERIFY(content.contains(QStringLiteral("최고 등수")));
        QVERIFY(content.contains(QStringLiteral("1등")));
    }

    // The pages' exports take their time from the window's clock: the proposed name and the CSV's
    // first line.
    void exportsTakeTheWindowsClock()
    {
        ui::ProgramSetup setup = MainWindowHarness::QuietSetup();
        // A fixed clock, so the proposed file name and the first line can be compared exactly.
        setup.clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        Tfrm_main& w = h->make(Member(3), setup);
        w.ApplyUserLevel();
        Tfrm_workbench* bench = OpenByKey(w);
        bench->page_check->memo_tickets->setPlainText(QStringLiteral("1 2 3 4 5 6"));
        bench->page_check->btn_check->click();
        bench->page_wheels->edit_wheel_pool->setText(QStringLiteral("1-7"));
        bench->page_wheels->edit_wheel_m->setValue(3);
        bench->page_wheels->edit_wheel_t->setValue(3);
        // A small wheel over 1..7, so the wheels page has lines to export; the wait lets the
        // generation finish.
        QVERIFY(bench->page_wheels->generate());
        QTRY_VERIFY_WITH_TIMEOUT(!bench->page_wheels->running(), 30000);

        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("lines.csv"));
        QString proposed;
        ui::SetSaveFileHook([&](const ui::SaveFileRequest& r) {
            proposed = QFileInfo(r.initialName).fileName();
            return csv;
        });
        for (QPushButton* button : {bench->page_check->btn_check_export, bench->page_wheels->btn_wheel_export}) {
            // Removed before each click, so the read below sees only the file that button wrote.
            QFile::remove(csv);
            button->click();
            QCOMPARE(proposed, QStringLiteral("quibrant-20260304-0506.csv"));
            const QString text = QString::fromUtf8(ReadAll(csv).mid(3));
            QCOMPARE(text.section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("# 만든 때: 2026-03-04 05:06"));
        }
    }

    void numberListsAsTyped()
    {
        // Numbers may be separated by commas, spaces or tabs, and "a-b" spans a range. The result
        // is ascending. An empty text gives no numbers and no error. Zero, numbers over 45,
        // repeats, words and reversed ranges give an error and no numbers.
        const struct {
            const char* text;
            std::vector<int> numbers;
            bool error;
        } rows[] = {
            {"1,5,7", {1, 5, 7}, false},
            {"7 5\t1", {1, 5, 7}, false},
            {"12-15, 3", {3, 12, 13, 14, 15}, false},
            {"", {}, false},
            {"0,5", {}, true},
            {"44-46", {}, true},
            {"3,3", {}, true},
            {"1,a", {}, true},
            {"9-7", {}, true},
        };
        for (const auto& r : rows) {
            const ui::NumberList list = ui::ParseNumberList(QString::fromUtf8(r.text));
            QCOMPARE(list.numbers, r.numbers);
            QVERIFY2(list.error.isEmpty() != r.error, r.text);
        }
    }

    // Level 3, where the conditions box is enabled. A three-number pool is refused with a warning,
    // and nothing starts.
    void wheelIsGeneratedVerifiedAndStopped()
    {
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        Tfrm_workbench* bench = OpenByKey(w);
        bench->tab_workbench->setCurrentIndex(Tfrm_workbench::kWheelsPage);
        ui::WbWheelsPage* page = bench->page_wheels;
        QVERIFY(page->chk_wheel_conditions->isEnabled());
        // A refused request is said, nothing runs.
        page->edit_wheel_pool->setText(QStringLiteral("1,2,3"));
        QVERIFY(!page->generate());
        QCOMPARE(h->messages.back().icon, ui::Icon::Warning);

        // C(10,6,3): a small covering, proven at its bound quickly.
        page->edit_wheel_pool->setText(QStringLiteral("1-10"));
        page->edit_wheel_m->setValue(3);
        page->edit_wheel_t->setValue(3);
        page->edit_wheel_seconds->setValue(5);
        QVERIFY(page->lbl_wheel_guarantee->text().contains(QStringLiteral("당첨번호 3개가 풀에 있으면 3개 이상")));
        QVERIFY(page->generate());
        QVERIFY(page->running() && !page->btn_wheel_generate->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 30000);
        const wheels::WheelResult& r = page->result();
        QVERIFY(r.verdict.guaranteed());
        QCOMPARE(page->grid_wheel->rowCount(), static_cast<int>(r.lines.size()));
        QVERIFY(page->lbl_wheel_verdict->text().contains(QStringLiteral("보장 확인됨")));
        // The verdict quotes the cost as 1000 원 a line, so 10 lines would show "10,000원".
        QVERIFY(page->lbl_wheel_verdict->text().contains(
            analysis::CountText(static_cast<long long>(r.lines.size()) * 1000) + QStringLiteral("원")));
        QVERIFY(page->lbl_wheel_backtest->text().contains(QStringLiteral("5등 이상")));
        // Every triple of the pool is inside some line (a count of the test's own).
        for (int a = 1; a <= 10; ++a)
            for (int b = a + 1; b <= 10; ++b)
                for (int c = b + 1; c <= 10; ++c) {
                    bool kept = false;
                    for (const wheels::Line& line : r.lines) {
                        const auto has = [&](int n) { return std::find(line.begin(), line.end(), n) != line.end(); };
                        kept = kept || (has(a) && has(b) && has(c));
                    }
                    QVERIFY(kept);
                }
        // The text file is the program's own format, which the winning check reads back.
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("wheel.txt"));
        ui::SetSaveFileHook([&](const ui::SaveFileRequest&) { return saved; });
        page->btn_wheel_save->click();
        // The saved text is read back by the winning check: one row per line and no bad lines
        // proves the format round-trips.
        bench->page_check->memo_tickets->setPlainText(QString::fromUtf8(ReadAll(saved)));
        bench->page_check->btn_check->click();
        QCOMPARE(bench->page_check->grid_check->rowCount(), static_cast<int>(r.lines.size()));
        QCOMPARE(bench->page_check->list_bad_lines->count(), 0);

        // Only lines that meet the main window's conditions: none inside 1..10 (the bands allow at most
        // two numbers of 1..9), so nothing is made and the member is told why.
        Relax(w);
        page->chk_wheel_conditions->setChecked(true);
        page->edit_wheel_seconds->setValue(2);
        QVERIFY(page->generate());
        QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 60000);
        QVERIFY(page->lbl_wheel_verdict->text().contains(QStringLiteral("조합이 없습니다")));
        // A pool over every band: every line is one of them.
        page->edit_wheel_pool->setText(QStringLiteral("3,7,9,14,18,21,25,28,33,35,40,42"));
        QVERIFY(page->generate());
        QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 60000);
        // Indexed by the number itself, 1..45, so entry 0 is never set.
        std::array<bool, 46> pool{};
        for (int n : {3, 7, 9, 14, 18, 21, 25, 28, 33, 35, 40, 42})
            pool[static_cast<size_t>(n)] = true;
        const analysis::ConditionLines allowed =
            analysis::LinesMeetingConditions(w.ReadConditionSettings(), draws::BuiltInDraws(), pool);
        QVERIFY(!page->result().lines.empty());
        // binary_search needs allowed.lines sorted. The message gives the line, the number allowed
        // and the progress text.
        for (const wheels::Line& line : page->result().lines)
            QVERIFY2(std::binary_search(allowed.lines.begin(), allowed.lines.end(), line),
                     qPrintable(QStringLiteral("%1,%2,%3,%4,%5,%6 of %7 allowed; %8")
                                    .arg(line[0])
                                    .arg(line[1])
                                    .arg(line[2])
                                    .arg(line[3])
                                    .arg(line[4])
                                    .arg(line[5])
                                    .arg(allowed.lines.size())
                                    .arg(page->lbl_wheel_progress->text())));
        QVERIFY(page->lbl_wheel_progress->text().contains(QStringLiteral("조건을 만족하는 조합")));
        page->chk_wheel_conditions->setChecked(false);

        // A long generation stops at "중지" and keeps the best wheel found by then.
        page->edit_wheel_pool->setText(QStringLiteral("1-30"));
        page->edit_wheel_m->setValue(4);
        page->edit_wheel_t->setValue(4);
        // The 600-second limit makes the run still busy when stop is clicked 1.5 s in. The result
        // must be marked cancelled and still hold lines.
        page->edit_wheel_seconds->setValue(600);
        QVERIFY(page->generate());
        QTest::qWait(1500);
        page->btn_wheel_stop->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 5000);
        QVERIFY(page->result().cancelled);
        QVERIFY(!page->result().lines.empty());
    }

    void shownLinesExportWithTheirConditions()
    {
        TCUST_INFO member = Member(3);
        // view_recno is set to 40 before the search.
        member.view_recno = 40; // lines the member may see
        Tfrm_main& w = h->make(member);
        w.ApplyUserLevel();
        Relax(w);
        QTRY_VERIFY_WITH_TIMEOUT(!w.LiveCountRunning(), 60000);
        // The search runs only once the live count is done, and the export waits for the search to
        // finish.
        w.RunConditionSearch();
        QTRY_VERIFY_WITH_TIMEOUT(!w.SearchRunning(), 60000);
        const int rows = w.grid_viewdata->dataRowCount();
        QVERIFY(rows > 0);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("shown.csv"));
        ui::SetSaveFileHook([&](const ui::SaveFileRequest& r) {
            // The first time in the member's documents folder, with a name of the date.
            const QFileInfo proposed(r.initialName);
            // Only the proposed name is checked. A name that does not start with "quibrant-" gets
            // an empty answer, and the CSV is then never written.
            return proposed.fileName().startsWith(QStringLiteral("quibrant-")) ? csv : QString();
        });
        QAction* exportAction = nullptr;
        for (QAction* a : w.grid_viewdata->actions())
            if (a->text().startsWith(QStringLiteral("CSV로 내보내기")))
                exportAction = a;
        QVERIFY(exportAction);
        QCOMPARE(exportAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        exportAction->trigger();
        const QString text = QString::fromUtf8(ReadAll(csv).mid(3));
        QVERIFY2(text.contains(QStringLiteral("# 조건: 번호대 0~2·0~2·0~2·0~2·0~2")), qPrintable(text.left(300)));
        QVERIFY(text.contains(QStringLiteral("3등급")));
        const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        int dataRows = 0;
        for (const QString& line : lines)
            dataRows += line.contains(QRegularExpression(QStringLiteral("^\"?\\d\\d,\\d\\d"))) ? 1 : 0;
        QCOMPARE(dataRows, rows);
        QVERIFY(lines.contains(w.grid_viewdata->cellText(1, 0)) || text.contains(w.grid_viewdata->cellText(1, 0)));
    }

    void printedPdfHoldsEveryLine()
    {
        // The PDF is checked with poppler's tools, and the test is skipped where they cannot be
        // found.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        if (pdftotext.isEmpty() || pdfinfo.isEmpty())
            QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
        ui::LineTable table;
        table.title = QStringLiteral("추출 번호");
        table.made = QDateTime(QDate(2026, 12, 13), QTime(16, 30));
        table.level = 5;
        table.draws = QStringLiteral("당첨번호 1~1,230회 (내장)");
        table.conditions = QStringLiteral("번호대 0~2·0~2·0~2·0~2·0~2");
        // A fixed seed gives the same 93 lines on every run. Each line is six distinct numbers of
        // 1..45, sorted and zero-padded to two digits.
        std::mt19937 random(7);
        for (int i = 0; i < 93; ++i) {
            std::vector<int> all(45);
            std::iota(all.begin(), all.end(), 1);
            std::shuffle(all.begin(), all.end(), random);
            std::sort(all.begin(), all.begin() + 6);
            QStringList parts;
            for (int k = 0; k < 6; ++k)
                parts << QStringLiteral("%1").arg(all[static_cast<size_t>(k)], 2, 10, QLatin1Char('0'));
            table.lines << parts.join(QLatin1Char(','));
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lines.pdf"));
        const base::Expected<void, QString> written = ui::WriteLinesPdf(pdf, table);
        QVERIFY2(written, written ? "" : qPrintable(written.text()));
        QProcess info;
        info.start(pdfinfo, {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        const int pages = ui::PagesFor(93);
        // 93 lines at five a slip make ceil(93/5) = 19 slips, and eight slips a page make
        // ceil(19/8) = 3 pages.
        QCOMPARE(pages, 3); // 19 slips of five, eight a page
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))),
                 qPrintable(infoText));
        QProcess text;
        // -layout keeps the cells of a line on one text line, and "-" sends the text to standard
        // output.
        text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (QChar& c : printed) // the glyph of a blank may come back as a no-break space
            if (c.isSpace() && c != QLatin1Char('\n'))
                c = QLatin1Char(' ');
        printed.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" ")); // cells laid out apart
        // Each line is looked for with its commas replaced by the single spaces the normalised
        // text holds.
        for (const QString& line : table.lines) {
            QString spaced = line;
            spaced.replace(QLatin1Char(','), QLatin1Char(' '));
            QVERIFY2(printed.contains(spaced), qPrintable(spaced));
        }
        QVERIFY(printed.contains(QStringLiteral("추출 번호")));
        // Nothing to print: refused, no file.
        const base::Expected<void, QString> none =
            ui::WriteLinesPdf(dir.filePath(QStringLiteral("none.pdf")), ui::LineTable{});
        QVERIFY(!none);
        QCOMPARE(none.text(), QStringLiteral("인쇄할 줄이 없습니다."));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
    }

private:
    // Made in init and reset in cleanup. opensForEveryLevelWithoutMovingTheMainWindow also
    // replaces it once per level.
    std::unique_ptr<MainWindowHarness> h;
};

QUIBRANT_WINDOW_TEST_MAIN(TestWorkbench)
#include "test_workbench.moc"
