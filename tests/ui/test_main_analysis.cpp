// The main window's live count and its page "조건 분석": the tabs of the result panel by mouse and
// keyboard, the count shown after a pause and equal to what "조합 추출 하기" finds, the search's
// refusals, the analysis page's values, the member's draws file, and that none of it touches the
// window's results.

#include "analysis.h"
#include "main_window_harness.h"
#include "w_analysis.h"
#include "w_checklist.h"
#include "w_grid.h"
#include "w_lcd.h"
#include "w_spinedit.h"
#include "w_tabpanel.h"
#include "window_test_main.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

void Activate(QWidget& w)
{
    w.show();
    w.activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&w);
}

// Conditions that many combinations meet: every band 0..2, the user setting, 1..6 pool numbers.
void Relax(Tfrm_main& w)
{
    for (int b = 0; b < 5; ++b) {
        w.edit_grp1_s[b]->setValue(0);
        w.edit_grp1_e[b]->setValue(2);
    }
    w.list_grp6->setCurrentIndex(conditions::kUserSetting);
    w.edit_eno->setValue(6);
}

QString Expected(const Tfrm_main& w)
{
    return analysis::LiveCountText(analysis::CountLive(w.ReadConditionSettings(), draws::BuiltInDraws()));
}

} // namespace

class TestMainAnalysis : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { h = std::make_unique<MainWindowHarness>(); }
    void cleanup() { h.reset(); }

    void tabsSwitchByMouseAndKeyboard()
    {
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        Activate(w);
        ui::TabPanel* panel = w.tab_result;
        QCOMPARE(panel->currentIndex(), Tfrm_main::kResultTab);
        QVERIFY(w.grid_viewdata->isVisible());
        QVERIFY(!w.view_analysis->isVisible());

        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->tabRect(1).center());
        QCOMPARE(panel->currentIndex(), Tfrm_main::kAnalysisTab);
        QVERIFY(w.view_analysis->isVisible());
        QVERIFY(!w.grid_viewdata->isVisible());
        QVERIFY(w.lcd_total->isVisible()); // on the tab row whatever the page
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->tabRect(0).center());
        QCOMPARE(panel->currentIndex(), Tfrm_main::kResultTab);

        // On the tab row: arrows, Home and End.
        panel->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel));
        const struct {
            Qt::Key key;
            int index;
        } arrows[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2},
                      {Qt::Key_Left, 1},  {Qt::Key_End, 2},   {Qt::Key_Home, 0}};
        for (const auto& a : arrows) {
            QTest::keyClick(panel, a.key);
            QCOMPARE(panel->currentIndex(), a.index);
        }
        // From inside a page: Ctrl+Tab and Ctrl+Shift+Tab, Ctrl+PgDown and Ctrl+PgUp; the keyboard
        // stays in the panel when the page with the focus goes away.
        w.grid_viewdata->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.grid_viewdata));
        QTest::keyClick(w.grid_viewdata, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(panel->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(panel->currentIndex(), 0);
        w.view_analysis->setFocus();
        QTest::keyClick(panel, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(panel->currentIndex(), 1);
        w.view_analysis->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.view_analysis));
        QTest::keyClick(w.view_analysis, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(panel->currentIndex(), 0);

        // A search shows its outcome on the result page.
        Relax(w);
        panel->setCurrentIndex(Tfrm_main::kAnalysisTab);
        w.RunConditionSearch();
        QCOMPARE(panel->currentIndex(), Tfrm_main::kResultTab);
        QTRY_VERIFY_WITH_TIMEOUT(!w.SearchRunning(), 60000); // a full-table search under the sanitizers
    }

    void extraConditionsTab()
    {
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        Activate(w);
        ui::TabPanel* panel = w.tab_result;
        QCOMPARE(panel->count(), 3);
        QCOMPARE(panel->caption(Tfrm_main::kExtraTab), QStringLiteral("추가 조건"));
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->tabRect(Tfrm_main::kExtraTab).center());
        QVERIFY(w.tab_extra_page->isVisible() && !w.grid_viewdata->isVisible());
        for (QWidget* c : std::initializer_list<QWidget*>{w.edit_sum_s, w.edit_sum_e, w.edit_ac_s, w.edit_ac_e,
                                                          w.chk_winners, w.edit_shared})
            QVERIFY2(c->isVisible() && c->isEnabled(), qPrintable(c->objectName()));
        QCOMPARE(w.ReadConditionSettings().extra, conditions::ExtraSettings{});

        // The values go into the settings; an end never lies below its start.
        Relax(w);
        QTRY_VERIFY(!w.LiveCountRunning());
        const QString before = w.lbl_extra_count->text();
        QCOMPARE(before, w.lbl_live_count->text());
        w.edit_sum_s->setValue(100);
        w.edit_sum_e->setValue(170);
        w.edit_ac_s->setValue(7);
        w.chk_winners->setChecked(true);
        w.edit_shared->setValue(3);
        QVERIFY(w.LiveCountRunning()); // each change counts again
        QCOMPARE(w.ReadConditionSettings().extra, (conditions::ExtraSettings{100, 170, 7, 10, true, 3}));
        QTRY_VERIFY(!w.LiveCountRunning());
        QCOMPARE(w.lbl_extra_count->text(), Expected(w));
        QCOMPARE(w.lbl_live_count->text(), w.lbl_extra_count->text());
        QVERIFY(w.lbl_extra_count->text() != before);
        w.edit_ac_s->setValue(9);
        w.edit_ac_e->setValue(9);
        w.edit_ac_s->setValue(10);
        QCOMPARE(w.edit_ac_e->value(), 10);
        w.edit_ac_s->setValue(7);

        // "조합 추출 하기" finds what the count says.
        QTRY_VERIFY(!w.LiveCountRunning());
        const qint64 counted = analysis::CountLive(w.ReadConditionSettings(), draws::BuiltInDraws()).found;
        w.RunConditionSearch();
        QTRY_VERIFY_WITH_TIMEOUT(!w.SearchRunning(), 60000); // a full-table search under the sanitizers
        QCOMPARE(static_cast<qint64>(w.S.ALL_JOHAP_CNT), counted);

        // Kept in config.ini's own section, and read back at the next start.
        w.SaveConditionSettings();
        QFile f(h->configPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        f.close();
        QVERIFY(saved.endsWith("[extra]\r\nsum_min=100\r\nsum_max=170\r\nac_min=7\r\nac_max=10\r\n"
                               "exclude_winners=1\r\nmax_shared=3\r\n"));
        h.reset();
        h = std::make_unique<MainWindowHarness>();
        QFile copy(h->configPath());
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(saved);
        copy.close();
        Tfrm_main& again = h->make(Member(3));
        again.ApplyUserLevel();
        QCOMPARE(again.ReadConditionSettings().extra, (conditions::ExtraSettings{100, 170, 7, 10, true, 3}));
    }

    void liveCountIsWhatTheSearchFinds()
    {
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        QVERIFY(w.lbl_live_count->isVisibleTo(&w));
        // The design's expert setting without the session's lists: the search would refuse.
        QTRY_COMPARE(w.lbl_live_count->text(),
                     QStringLiteral("추출 불가: 전문가 설정에 필요한 당번수/미출수가 없습니다"));

        Relax(w);
        QVERIFY(w.LiveCountRunning()); // the pause after the changes
        QTRY_VERIFY(!w.LiveCountRunning());
        const QString shown = w.lbl_live_count->text();
        QCOMPARE(shown, Expected(w));
        QVERIFY2(shown.startsWith(QStringLiteral("조건 만족 조합 ")) && shown.endsWith(QStringLiteral(" %)")),
                 qPrintable(shown));

        // "조합 추출 하기" finds exactly that many.
        w.RunConditionSearch();
        QTRY_VERIFY_WITH_TIMEOUT(!w.SearchRunning(), 60000); // a full-table search under the sanitizers
        const qint64 found = analysis::CountLive(w.ReadConditionSettings(), draws::BuiltInDraws()).found;
        QCOMPARE(w.lcd_total->value(), QString::number(found));
        QVERIFY(shown.contains(analysis::CountText(found) + QStringLiteral(" / 8,145,060")));

        // Counting never touches the window's results.
        const search::ByteArray results = w.S.ALL_JOHAP;
        w.edit_grp1_e[2]->setValue(3);
        QTRY_VERIFY(!w.LiveCountRunning());
        QCOMPARE(w.lbl_live_count->text(), Expected(w));
        QCOMPARE(w.S.ALL_JOHAP, results);
        QCOMPARE(w.S.ALL_JOHAP_CNT, static_cast<int>(found));
        QCOMPARE(w.lcd_total->value(), QString::number(found));
        QVERIFY(w.S.SUM_JOHAP_RESULT.empty());
    }

    void everyLineFitsTheButton()
    {
        Tfrm_main& w = h->make(Member(3));
        analysis::LiveCount widest;
        widest.found = 8145059; // the widest count and share
        analysis::LiveCount expert;
        expert.status = analysis::Outcome::Status::Refused;
        expert.reason = analysis::SearchRefusalOf(w.ReadConditionSettings());
        analysis::LiveCount pool = expert;
        conditions::ConditionSettings noPool;
        noPool.no_check.fill(false);
        pool.reason = analysis::ExtractionRefusalOf(noPool);
        const QFontMetrics metrics(w.lbl_live_count->font());
        for (const analysis::LiveCount& count : {widest, expert, pool}) {
            const QString text = analysis::LiveCountText(count);
            QVERIFY(!text.isEmpty());
            QVERIFY2(metrics.horizontalAdvance(text) <= w.lbl_live_count->width(), qPrintable(text));
        }
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("조건 만족 조합 계산 중…")) <= w.lbl_live_count->width());
        // Below the button's caption, inside the button.
        QVERIFY(QRect(QPoint(0, 0), w.btn_process->size()).contains(w.lbl_live_count->geometry()));
        QVERIFY(w.lbl_live_count->geometry().top() > w.btn_process->height() / 2 + metrics.height() / 2);
        QVERIFY(w.lbl_live_count->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void newestChangeWins()
    {
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        Relax(w);
        QTRY_VERIFY(!w.LiveCountRunning());
        // Counts started one after another: each cancels the one before, and only the last is shown.
        for (int e = 2; e <= 5; ++e) {
            w.edit_grp1_e[1]->setValue(e);
            w.StartLiveCount();
        }
        QTRY_VERIFY(!w.LiveCountRunning());
        QCOMPARE(w.lbl_live_count->text(), Expected(w));
        // Changes within the pause are counted once, for the last of them.
        w.edit_grp1_e[3]->setValue(3);
        w.edit_grp1_e[3]->setValue(4);
        QTest::mouseClick(w.no_check, Qt::LeftButton, {}, w.no_check->itemRect(44).center());
        QVERIFY(!w.no_check->isChecked(44));
        QTRY_VERIFY(!w.LiveCountRunning());
        QCOMPARE(w.lbl_live_count->text(), Expected(w));
    }

    void poolRefusalAndLevelsWithoutConditions()
    {
        {
            Tfrm_main& w = h->make(Member(3));
            w.ApplyUserLevel();
            Relax(w);
            w.edit_sno->setValue(6);
            for (int i = 0; i < 45; ++i)
                w.no_check->setChecked(i, i < 6);
            QTest::mouseClick(w.no_check, Qt::LeftButton, {}, w.no_check->itemRect(5).center()); // five left
            QTRY_COMPARE(w.lbl_live_count->text(), QStringLiteral("추출 불가: 조합으로 구성할 숫자가 부족합니다"));
        }
        for (int level : {2, 4}) {
            Tfrm_main& w = h->make(Member(level));
            w.ApplyUserLevel();
            QVERIFY(!w.lbl_live_count->isVisibleTo(&w));
            QVERIFY(!w.LiveCountRunning());
            w.tab_result->setCurrentIndex(Tfrm_main::kAnalysisTab);
            QCOMPARE(w.view_analysis->messageText(),
                     QStringLiteral("조건 분석은 조건을 설정할 수 있는 회원에게 제공됩니다."));
            QVERIFY(!w.LiveCountRunning());
        }
    }

    void analysisPageShowsTheValues()
    {
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        Relax(w);
        w.chk_grp4[0]->setChecked(false);
        w.chkg_grp3[0]->setChecked(true);
        w.chkg_grp3[1]->setChecked(true);
        w.tab_result->setCurrentIndex(Tfrm_main::kAnalysisTab);
        QTRY_VERIFY(!w.LiveCountRunning());
        ui::AnalysisView* view = w.view_analysis;
        QVERIFY(!view->stale());
        QCOMPARE(view->messageText(), QString());

        const analysis::ConditionAnalysis a = analysis::Analyse(w.ReadConditionSettings(), draws::BuiltInDraws());
        QStringList rows;
        for (const analysis::ConditionRow& r : a.rows)
            rows << r.name + QLatin1Char('|') + analysis::PercentText(r.combinations, 8145060) + QLatin1Char('|') +
                        analysis::PercentText(r.draws, 1230);
        rows << QStringLiteral("모든 조건|") + analysis::PercentText(a.combinations, 8145060) + QLatin1Char('|') +
                    analysis::PercentText(a.drawsKept, 1230);
        QCOMPARE(view->tableRows(), rows);
        QCOMPARE(view->tableRows().first().section(QLatin1Char('|'), 0, 0), QStringLiteral("번호대"));
        QCOMPARE(view->tableRows().at(view->tableRows().size() - 2).section(QLatin1Char('|'), 0, 0),
                 QStringLiteral("연속 번호"));
        const QString summary = view->summaryText();
        QVERIFY2(summary.contains(QStringLiteral("조합 ") + analysis::CountText(a.combinations) + QStringLiteral("개")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("역대 당첨 %1 / 1,230회").arg(a.drawsKept)), qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("우연 대비")));
        QCOMPARE(w.lbl_live_count->text(),
                 analysis::LiveCountText(analysis::LiveCountOf(w.ReadConditionSettings(), a)));

        // The newest twenty draws, newest first, each passed or with the conditions it missed.
        const QStringList draws = view->drawLines();
        QCOMPARE(draws.size(), 20);
        QVERIFY2(draws.first().startsWith(QStringLiteral("1230회 03,08,09,22,28,42 ")), qPrintable(draws.first()));
        QVERIFY(draws.last().startsWith(QStringLiteral("1211회 ")));
        for (int i = 0; i < 20; ++i) {
            const analysis::DrawVerdict& v = a.verdicts[a.verdicts.size() - 1 - static_cast<size_t>(i)];
            QStringList missed;
            for (int k : v.missed)
                missed << a.rows[static_cast<size_t>(k)].name;
            QCOMPARE(draws[i].section(QLatin1Char(' '), 2),
                     v.passed ? QStringLiteral("통과") : QStringLiteral("탈락: ") + missed.join(QStringLiteral(", ")));
        }

        // Two bars per condition and one pair for all together.
        QChart* chart = view->chart();
        QCOMPARE(chart->series().size(), 1);
        auto* series = qobject_cast<QHorizontalBarSeries*>(chart->series().first());
        QVERIFY(series);
        QCOMPARE(series->count(), 2);
        for (QBarSet* set : series->barSets())
            QCOMPARE(set->count(), static_cast<int>(a.rows.size()) + 1);
        // Named by their conditions, whole, the first at the top and all together at the foot.
        auto* names = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(names);
        QVERIFY(!names->truncateLabels());
        QStringList expectedNames{QStringLiteral("모든 조건")};
        for (auto it = a.rows.rbegin(); it != a.rows.rend(); ++it)
            expectedNames << it->name;
        QCOMPARE(names->categories(), expectedNames);

        // A change while the page is shown: analysed again after the pause, the old values marked
        // out of date while that runs.
        w.chk_grp5[3]->setChecked(false);
        QVERIFY(w.LiveCountRunning());
        w.StartLiveCount(); // the pause ends now
        QVERIFY(view->stale());
        QTRY_VERIFY(!w.LiveCountRunning());
        QVERIFY(!view->stale());
        QVERIFY(view->tableRows() != rows);
    }

    void membersDrawsFile()
    {
        // A malformed file: refused once with its line; the built-in draws are used.
        QFile file(h->folder() + QStringLiteral("/draws.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(draws::BuiltInDrawsCsv().data(), qsizetype(draws::BuiltInDrawsCsv().size())));
        file.write("1231,1,2,3,4,5\n");
        file.close();
        {
            Tfrm_main& w = h->make(Member(3));
            w.ApplyUserLevel();
            w.ApplyUserLevel();
            QCOMPARE(h->messages.size(), size_t{1});
            QCOMPARE(h->messages[0].caption, QStringLiteral("알림"));
            QVERIFY(h->messages[0].text.contains(QStringLiteral("draws.csv")));
            QVERIFY2(h->messages[0].text.contains(QStringLiteral("1232번째 줄: 칸이 8개")),
                     qPrintable(h->messages[0].text));
            QCOMPARE(w.drawSource().draws.size(), size_t{1230});
            QVERIFY(w.drawSource().path.isEmpty());
        }
        // A member's file with one more draw: analysed with it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(draws::BuiltInDrawsCsv().data(), qsizetype(draws::BuiltInDrawsCsv().size())));
        file.write("1231,45,1,2,3,4,5,6\n");
        file.close();
        h->messages.clear();
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        QVERIFY(h->messages.empty());
        Relax(w);
        w.tab_result->setCurrentIndex(Tfrm_main::kAnalysisTab);
        QTRY_VERIFY(!w.LiveCountRunning());
        QVERIFY2(w.view_analysis->drawLines().first().startsWith(QStringLiteral("1231회 01,02,03,04,05,45 ")),
                 qPrintable(w.view_analysis->drawLines().first()));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lbl_analysis_source"))->text(),
                 QStringLiteral("당첨번호 1~1,231회 (draws.csv)"));
    }

    void closingStopsTheCount()
    {
        Tfrm_main& w = h->make(Member(3));
        w.ApplyUserLevel();
        Relax(w);
        w.show();
        w.tab_result->setCurrentIndex(Tfrm_main::kAnalysisTab);
        QVERIFY(w.LiveCountRunning());
        w.close();
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(!w.LiveCountRunning());
    }

private:
    std::unique_ptr<MainWindowHarness> h;
};

QUIBRANT_WINDOW_TEST_MAIN(TestMainAnalysis)
#include "test_main_analysis.moc"
