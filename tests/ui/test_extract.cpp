// End to end: the program's start (login window, main window, start timer) and the extraction
// request of each user level, over real sockets against the service double. The window's
// transfers and scans run off the GUI thread; the tests wait for them (QB_TRY_*).

#include "dialogs.h"
#include "settings.h"
#include "startup.h"
#include "u_login.h"
#include "u_main.h"
#include "u_menu3_mess.h"
#include "w_grid.h"
#include "w_checklist.h"
#include "w_lcd.h"
#include "w_progress.h"
#include "w_spinedit.h"
#include "w_tabpanel.h"
#include "window_support.h"
#include "window_test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>

#include <memory>
#include <set>
#include <string>

namespace {

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const QString kPackageFailed = S("간편 조합을 다운로드하는데 실패했습니다.\n관리자에게 문의 하세요.!!");
const QString kServerProblem = S("서버 문제로 잠시후 시도하시기 바랍니다.");

// Presses a button of the mode dialog as soon as it is shown (it runs its own modal loop).
void AnswerModeDialogWith(const char* buttonName, int attemptsLeft = 200)
{
    // Polls through a chain of single-shot timers, each scheduling the next with one attempt
    // fewer: 200 gives up to 201 tries about 10 ms apart. The timers belong to qApp, so they fire
    // inside the dialog's own modal loop while the window's click handler is still blocked in it.
    // If no dialog ever appears, the chain just ends; the tests notice this through m_beeps.
    QTimer::singleShot(10, qApp, [buttonName, attemptsLeft] {
        // The dialog is created inside the window's click handler, so the active modal widget is
        // the only way to reach it. A modal of another type fails the cast and polling goes on.
        auto* dialog = qobject_cast<Tfrm_message*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            if (auto* b = dialog->findChild<QAbstractButton*>(QLatin1String(buttonName)))
                b->click();
            // Once the dialog is found, polling stops even if no child has that object name, and
            // the dialog is then left open.
            return;
        }
        if (attemptsLeft > 0)
            AnswerModeDialogWith(buttonName, attemptsLeft - 1);
    });
}

// Conditions that many combinations meet: every band 0..2, the user setting for the
// fixed/long-absent ratio, and 1..6 pool numbers.
void RelaxConditions(Tfrm_main& w)
{
    // Five bands, indexed 0..4, each given the range 0..2.
    for (int b = 0; b < 5; ++b) {
        w.edit_grp1_s[b]->setValue(0);
        w.edit_grp1_e[b]->setValue(2);
    }
    w.list_grp6->setCurrentIndex(conditions::kUserSetting);
    // A pool range of 1..6 numbers; poolChecksComeFirst narrows it afterwards to test the
    // pool-size refusal.
    w.edit_sno->setValue(1);
    w.edit_eno->setValue(6);
}

// Turns a flat record buffer into the texts the grid shows. Each 6 bytes make one combination of
// two-digit fields joined by commas, e.g. bytes 1,5,12,23,34,45 give "01,05,12,23,34,45".
// Duplicates collapse in the set.
std::set<std::string> RecordTexts(const std::vector<std::uint8_t>& records)
{
    std::set<std::string> out;
    // The i + 6 <= size bound skips a trailing group of fewer than six bytes instead of reading
    // past the end.
    for (size_t i = 0; i + 6 <= records.size(); i += 6) {
        // 24 bytes hold the worst case of six three-digit values (up to 255), five commas and the
        // terminator, so no byte value is truncated.
        char buf[24];
        std::snprintf(buf, sizeof buf, "%02d,%02d,%02d,%02d,%02d,%02d", records[i], records[i + 1], records[i + 2],
                      records[i + 3], records[i + 4], records[i + 5]);
        out.insert(buf);
    }
    return out;
}

} // namespace

// Each test logs in and opens its own main window, while the service double and the message
// recorder live for the whole run. The service's request counts and reports therefore accumulate,
// and tests compare them against values taken before the action.
class TestExtract : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::ServiceWindows> m_env;
    std::unique_ptr<testsupport::MessageRecorder> m_recorder;
    // Points into m_env, not owned; cleanupTestCase nulls it before m_env is destroyed.
    service::ServiceDouble* m_service = nullptr; // m_env's
    // Counts calls to the beep hook; the level-5 tests expect exactly one when the mode dialog
    // came up, and the other tests expect none.
    int m_beeps = 0;

    // The program's start as a member: login window, main window shown. The start timer ticks at
    // once unless the test measures its real delay (shownAt given: ms on the recorder's clock).
    std::unique_ptr<Tfrm_main> open(const QString& id, const QString& pw, qint64* shownAt = nullptr,
                                    const server::TransferLimits& limits = testsupport::kAnswerLimits)
    {
        // Only the login-shown hook is set; it submits the given credentials, and the lambda holds
        // references to this method's parameters.
        ui::StartHooks hooks;
        hooks.loginShown = [&](Tfrm_login& login) { ui::SubmitLogin(login, id, pw); };
        // A zero start delay makes the start timer tick at once. The real kStartDelay is used only
        // when the caller wants to measure the delay through shownAt.
        const ui::ProgramSetup setup = m_env->setup(shownAt ? ui::kStartDelay : std::chrono::milliseconds(0), limits);
        std::unique_ptr<Tfrm_main> w = ui::OpenMainWindow(setup, hooks);
        // Null means the start did not produce a window, for example a refused login, and is
        // passed on unchanged.
        if (!w)
            return w;
        w->show();
        // The time is read right after show() and before waiting for exposure, so a measured delay
        // counts from the show call.
        if (shownAt)
            *shownAt = m_recorder->elapsed();
        // Returning null here destroys the window through the unique_ptr.
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }
    // ... and the start's own steps (level gating, package download) finished.
    std::unique_ptr<Tfrm_main> start(const QString& id, const QString& pw, qint64* shownAt = nullptr)
    {
        std::unique_ptr<Tfrm_main> w = open(id, pw, shownAt);
        // The start timer's tick does the level gating and the package download, which may still
        // be running off the GUI thread. Both the timer stopping and Busy() clearing are needed
        // before the start's state can be checked; the wait gives up after 10 s.
        if (!w || !QTest::qWaitFor([&] { return !w->Timer1->isActive() && !w->Busy(); }, 10000))
            return nullptr;
        return w;
    }
    // Presses the extraction button and waits for what it started (transfers, the scan).
    static bool Extract(Tfrm_main& w)
    {
        // Any modal shown by the click runs its own loop before click() returns, so answers to it
        // must be scheduled beforehand with AnswerModeDialogWith. If the click starts nothing,
        // Busy() is already false and the wait ends at once.
        w.btn_process->click();
        return QTest::qWaitFor([&] { return !w.Busy(); }, 20000);
    }

    QStringList messageTexts() const { return m_recorder->texts(); }

    // The grid's rows all came from `allowed`, each once, and memo_send was handed on.
    static bool ShownRowsFrom(const Tfrm_main& w, const std::set<std::string>& allowed)
    {
        // Fails on the first row that is not in allowed or that appears a second time. An empty
        // grid passes.
        const QStringList shown = w.grid_viewdata->combinationColumn();
        std::set<std::string> seen;
        for (const QString& line : shown)
            if (!allowed.count(line.toStdString()) || !seen.insert(line.toStdString()).second)
                return false;
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<testsupport::ServiceWindows>();
        QString why;
        // The reason reported by start() becomes the failure text, and the whole test case stops
        // here.
        QVERIFY2(m_env->start(&why), qPrintable(why));
        m_service = &m_env->service;
        m_recorder = std::make_unique<testsupport::MessageRecorder>();
        // The hook captures this; cleanupTestCase clears it before the members it touches are
        // reset.
        ui::SetBeepHook([this] { ++m_beeps; });
    }

    void init()
    {
        // Per-test reset of the shared state: recorded messages, beeps, injected faults and the
        // recommendation counts.
        m_recorder->clear();
        m_beeps = 0;
        m_service->clearFaults();
        // Recommendation sets 12 and 13 answer 50 and 120. Level-4 tests expect recommend_recno 50
        // (set "12" in the report) and level-5 tests expect 120.
        m_service->setRecommendCount(12, 50);
        m_service->setRecommendCount(13, 120);
        // Each start reads no saved settings. The stalling test also uses the file's reappearance
        // as proof that closing the window ran its save.
        QFile::remove(m_env->folder.filePath(QStringLiteral("config.ini")));
    }

    void cleanupTestCase()
    {
        ui::SetBeepHook({});
        m_recorder.reset();
        m_service = nullptr;
        m_env.reset();
    }

    void modeDialog()
    {
        Tfrm_message dialog;
        // A fixed size, title, label and four captioned buttons are checked before the results and
        // the layout.
        QCOMPARE(dialog.size(), QSize(358, 126));
        QCOMPARE(dialog.windowTitle(), S("문의"));
        QCOMPARE(dialog.Label1->text(), S("어떤 작업으로 로또자료를 추출할까요?"));
        QVERIFY(dialog.Label1->font().bold());
        // Each button with its caption and the result exec() must return: 6, 7, 1 and 2, with 2
        // also meaning cancel.
        const struct {
            QAbstractButton* button;
            const char* caption;
            int result;
        } buttons[] = {{dialog.btn_modal1, "조건자료 추출", 6},
                       {dialog.btn_modal2, "간편자료만 추출", 7},
                       {dialog.btn_modal3, "간편자료 + 조건자료 추출", 1},
                       {dialog.btn_modal4, "작업취소", 2}};
        for (const auto& b : buttons) {
            QCOMPARE(b.button->text(), S(b.caption));
            QVERIFY(!b.button->icon().isNull());
            // The zero-delay timer fires inside exec()'s loop, clicks the button, and so ends the
            // dialog with that button's result.
            QTimer::singleShot(0, b.button, &QAbstractButton::click);
            QCOMPARE(dialog.exec(), b.result);
        }
        // Layout: 2 then 1 on the first row, 3 below spanning both, 4 tall on the right.
        const QRect r1 = dialog.btn_modal1->geometry(), r2 = dialog.btn_modal2->geometry(),
                    r3 = dialog.btn_modal3->geometry(), r4 = dialog.btn_modal4->geometry();
        // Geometry checks for the layout described above: button 2 left of button 1 on one row,
        // button 3 below them spanning from 2's left edge to 1's right edge, and button 4 to the
        // right reaching from the top row to 3's bottom.
        QVERIFY(r2.right() < r1.left() && r2.top() == r1.top());
        QVERIFY(r3.top() > r1.bottom() && r3.left() == r2.left() && r3.right() == r1.right());
        QVERIFY(r4.left() > r1.right() && r4.top() == r1.top() && r4.bottom() == r3.bottom());
        QVERIFY(dialog.rect().contains(r4) && dialog.rect().contains(r3));
        // Escape or closing the window counts as cancel.
        QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        // Escape gives the same result, 2, as the cancel button.
        QCOMPARE(dialog.exec(), 2);
    }

    void level3SearchesTheFullTable()
    {
        auto w = start(QStringLiteral("cond3"), QStringLiteral("pass3"));
        QVERIFY(w);
        // Level 3 gets no package, so the extraction can only search the full table.
        QCOMPARE(w->S.RECOMMEND_JOHAP.size(), size_t(0));
        RelaxConditions(*w);
        // Counts taken before the action, because the service's counters are never reset between
        // tests.
        const int gets = m_service->requestCount(service::Endpoint::RecommendGet);

        QVERIFY(Extract(*w));

        QCOMPARE(m_beeps, 0); // no mode dialog below level 5
        QCOMPARE(m_service->requestCount(service::Endpoint::RecommendGet), gets);
        QVERIFY(!w->S.FLAG_RECOMMEND);
        // More than 2000 matches, so the grid below is capped rather than showing every match.
        QVERIFY(w->S.ALL_JOHAP_CNT > 2000);
        QCOMPARE(w->lcd_total->value(), QString::number(w->S.ALL_JOHAP_CNT));
        QCOMPARE(w->grid_viewdata->dataRowCount(), 2000); // view_recno from answer line 2
        QCOMPARE(m_recorder->messages.size(), size_t(1));
        // Only the message's fixed ending is compared, since the counts in it vary with the table.
        QVERIFY2(m_recorder->messages[0].text.contains(S("]개의 자료를 무작위로 선택하여 표시합니다!")),
                 qPrintable(m_recorder->messages[0].text));
        QCOMPARE(m_service->recommendReports().size(), size_t(0)); // full-table results are never sent
    }

    void level4ExtractsFromThePackage()
    {
        auto w = start(QStringLiteral("pack4"), QStringLiteral("pass4"));
        QVERIFY(w);
        // Level 4's package is number 7; its byte size must equal the package the window keeps.
        const std::vector<std::uint8_t> package = m_service->packageRecords(7);
        QCOMPARE(w->S.RECOMMEND_JOHAP.size(), package.size());
        // For this level btn_best_no is off and btn_process is on.
        QVERIFY(!w->btn_best_no->isEnabled());
        QVERIFY(w->btn_process->isEnabled());
        const size_t reportsBefore = m_service->recommendReports().size();

        QVERIFY(Extract(*w));

        QCOMPARE(m_beeps, 0);
        QVERIFY(w->S.FLAG_RECOMMEND);
        // 50 comes from init's setRecommendCount(12, 50).
        QCOMPARE(w->JCUST.recommend_recno, 50);
        QCOMPARE(
            messageTexts(),
            QStringList{
                S("[ 3,000 ]개의 조합이 검색되었습니다.\n\n이중에서 [ 50 ]개의 자료를 무작위로 선택하여 표시합니다!")});
        QCOMPARE(m_recorder->messages[0].caption, S("알림"));
        QCOMPARE(m_recorder->messages[0].icon, ui::Icon::Information);
        QCOMPARE(w->grid_viewdata->dataRowCount(), 50);
        // lcd_total shows the package's full match count, 3000, while the grid shows only the 50
        // chosen.
        QCOMPARE(w->lcd_total->value(), QStringLiteral("3000"));
        QVERIFY(ShownRowsFrom(*w, RecordTexts(package)));
        QVERIFY(w->S.RECOMMEND_JOHAP.size() == package.size()); // the package itself is untouched

        const auto reports = m_service->recommendReports();
        QCOMPARE(reports.size(), reportsBefore + 1);
        QCOMPARE(reports.back().loginId, QStringLiteral("pack4"));
        // The report names recommendation set 12, the one given count 50 in init.
        QCOMPARE(reports.back().recommendJohapNo, QStringLiteral("12"));
        // The report's list is the grid's combination column joined with '/', in the same order.
        QCOMPARE(reports.back().list.split(QLatin1Char('/')), w->grid_viewdata->combinationColumn());
        // The report used the shown lines up.
        QVERIFY(w->shownLines().isEmpty());
        QCOMPARE(w->memo_send->toPlainText(), QString());
    }

    void level5ModeDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("flagRecommend");
        QTest::addColumn<bool>("fromPackage");
        QTest::newRow("btn_modal1 condition search over the full table") << "btn_modal1" << true << false << false;
        QTest::newRow("btn_modal2 package only") << "btn_modal2" << true << true << true;
        QTest::newRow("btn_modal3 package filtered by the conditions") << "btn_modal3" << true << true << true;
        QTest::newRow("btn_modal4 cancel") << "btn_modal4" << false << false << false;
    }

    void level5ModeDialog()
    {
        QFETCH(QString, button);
        QFETCH(bool, runs);
        QFETCH(bool, flagRecommend);
        QFETCH(bool, fromPackage);

        auto w = start(QStringLiteral("full5"), QStringLiteral("pass5"));
        QVERIFY(w);
        // Level 5's package is number 8.
        const std::vector<std::uint8_t> package = m_service->packageRecords(8);
        QCOMPARE(w->S.RECOMMEND_JOHAP.size(), package.size());
        RelaxConditions(*w);
        const size_t reportsBefore = m_service->recommendReports().size();
        // AnswerModeDialogWith keeps only the raw char pointer, so this string must outlive the
        // polling; it lives until the test returns, which is after Extract has waited.
        const std::string name = button.toStdString();

        AnswerModeDialogWith(name.c_str());
        QVERIFY(Extract(*w));

        // One beep means the mode dialog was shown.
        QCOMPARE(m_beeps, 1);
        QCOMPARE(w->JCUST.recommend_recno, 120);
        QCOMPARE(w->S.FLAG_RECOMMEND, flagRecommend);
        // Cancel runs nothing: no message, a zero total and no report.
        if (!runs) {
            QVERIFY(m_recorder->messages.empty());
            QCOMPARE(w->lcd_total->value(), QStringLiteral("0"));
            QCOMPARE(m_service->recommendReports().size(), reportsBefore);
            return;
        }
        QCOMPARE(m_recorder->messages.size(), size_t(1));
        QVERIFY(w->S.ALL_JOHAP_CNT > 0);
        QCOMPARE(w->lcd_total->value(), QString::number(w->S.ALL_JOHAP_CNT));
        // Package modes are capped by the recommendation count of 120; the full-table mode in this
        // row uses a cap of 1500.
        const int limit = flagRecommend ? 120 : 1500;
        QCOMPARE(w->grid_viewdata->dataRowCount(), std::min(limit, w->S.ALL_JOHAP_CNT));
        if (fromPackage) {
            // Every match is a package record of 6 bytes, so there are never more matches than
            // records.
            QVERIFY(w->S.ALL_JOHAP_CNT <= int(package.size() / 6));
            QVERIFY(ShownRowsFrom(*w, RecordTexts(package)));
            QCOMPARE(m_service->recommendReports().size(), reportsBefore + 1);
            QCOMPARE(m_service->recommendReports().back().list.split(QLatin1Char('/')),
                     w->grid_viewdata->combinationColumn());
        } else {
            // A full-table search finds more than 5000 matches, and full-table results are not
            // reported.
            QVERIFY(w->S.ALL_JOHAP_CNT > 5000); // more than the package could hold
            QCOMPARE(m_service->recommendReports().size(), reportsBefore);
        }
    }

    void freeMemberGetsNothing()
    {
        auto w = start(QStringLiteral("free2"), QStringLiteral("pass2"));
        QVERIFY(w);
        // For a free member the condition panels stay disabled.
        QVERIFY(!w->RzTabControl1->isEnabled());
        const int gets = m_service->requestCount(service::Endpoint::RecommendGet);

        // The slot is called directly because the disabled panels keep the button from being
        // reached by a click.
        w->btn_processClick(); // even when reached, the button does nothing for a free member

        QVERIFY(m_recorder->messages.empty());
        QCOMPARE(m_beeps, 0);
        QCOMPARE(m_service->requestCount(service::Endpoint::RecommendGet), gets);
        QCOMPARE(w->lcd_total->value(), QStringLiteral("0"));
        // One data row, and it is empty.
        QCOMPARE(w->grid_viewdata->dataRowCount(), 1); // header and the one empty row
        QCOMPARE(w->grid_viewdata->cellText(1, 0), QString());
    }

    void packageFailure_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("fileIdAfter");
        QTest::addColumn<bool>("realDelay"); // one start waits out the real half second
        QTest::addColumn<QString>("reason"); // what error.log says
        QTest::newRow("download fails: file_id kept") << int(service::Fault::Status500) << 8 << true
                                                      << QStringLiteral("package 8 not downloaded: HTTP status 500");
        QTest::newRow("connection cut: file_id kept")
            << int(service::Fault::Truncated) << 8 << false
            << QStringLiteral("package 8 not downloaded: transfer failed: curl");
        QTest::newRow("unpack fails: file_id 0")
            << int(service::Fault::LyingLength) << 0 << false << QStringLiteral("package 8 not unpacked: block length");
    }

    void packageFailure()
    {
        QFETCH(int, fault);
        QFETCH(int, fileIdAfter);
        QFETCH(bool, realDelay);
        QFETCH(QString, reason);
        // Only the package endpoint fails; login and the rest of the start answer normally.
        m_service->setFault(service::Endpoint::Package, service::Fault(fault));
        const QString log = m_env->folder.filePath(QStringLiteral("error.log"));
        // Removed first so the single-line check below sees only this start's entry.
        QFile::remove(log);

        qint64 shownAt = 0;
        // Only the row with realDelay passes shownAt, which makes open() use the real start delay.
        auto w = start(QStringLiteral("full5"), QStringLiteral("pass5"), realDelay ? &shownAt : nullptr);
        QVERIFY(w);

        QCOMPARE(messageTexts(), QStringList{kPackageFailed});
        QCOMPARE(m_recorder->messages[0].caption, S("오류"));
        QCOMPARE(m_recorder->messages[0].icon, ui::Icon::Error);
        // Shown by the start timer, about half a second after the window, not before it appears.
        if (realDelay)
            QVERIFY2(m_recorder->times[0] - shownAt >= 300,
                     qPrintable(QString::number(m_recorder->times[0] - shownAt)));
        // Transfer faults keep file_id at 8; a package that downloaded but could not be unpacked
        // leaves 0.
        QCOMPARE(w->JCUST.file_id, fileIdAfter);
        QVERIFY(w->S.RECOMMEND_JOHAP.empty());
        // No downloaded temporary file is left behind in any row.
        QVERIFY(!QFile::exists(m_env->folder.filePath(QStringLiteral("temp.mst"))));
        // The member reads the message; the reason is kept in error.log, one line.
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(logFile.readAll());
        // Exactly one newline, so exactly one logged line.
        QCOMPARE(logged.count(QLatin1Char('\n')), 1);
        QVERIFY2(logged.contains(QStringLiteral("[DownloadPackage] ") + reason), qPrintable(logged));
        // The panels were enabled by the same tick before the download.
        QVERIFY(w->RzTabControl1->isEnabled());

        // Without a package no recommendation is asked for and no dialog is offered.
        m_recorder->messages.clear();
        const int gets = m_service->requestCount(service::Endpoint::RecommendGet);
        // With an empty package, the extraction requests no recommendation, shows no dialog (no
        // beep) and shows no message.
        QVERIFY(Extract(*w));
        QCOMPARE(m_service->requestCount(service::Endpoint::RecommendGet), gets);
        QCOMPARE(m_beeps, 0);
        QVERIFY(m_recorder->messages.empty());
    }

    void recommendGet_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<int>("recommendSet");
        QTest::addColumn<int>("fault"); // Fault::None: the service answers `answer`
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("warned");
        QTest::newRow("level 4, answer 0") << "pack4"
                                           << "pass4" << 12 << int(service::Fault::None) << 0 << false;
        QTest::newRow("level 5, answer 0") << "full5"
                                           << "pass5" << 13 << int(service::Fault::None) << 0 << false;
        QTest::newRow("level 4, HTTP 500") << "pack4"
                                           << "pass4" << 12 << int(service::Fault::Status500) << 0 << true;
        QTest::newRow("level 5, HTTP 500") << "full5"
                                           << "pass5" << 13 << int(service::Fault::Status500) << 0 << true;
        QTest::newRow("level 5, not a number") << "full5"
                                               << "pass5" << 13 << int(service::Fault::NonHex) << 0 << false;
    }

    void recommendGet()
    {
        QFETCH(QString, id);
        QFETCH(QString, pw);
        QFETCH(int, recommendSet);
        QFETCH(int, fault);
        QFETCH(int, answer);
        QFETCH(bool, warned);

        auto w = start(id, pw);
        QVERIFY(w);
        // The GET is made only when a package is present, so this precondition is what makes the
        // request happen.
        QVERIFY(!w->S.RECOMMEND_JOHAP.empty());
        const QString log = m_env->folder.filePath(QStringLiteral("error.log"));
        // Removed after the start, so only entries from the extraction below are counted.
        QFile::remove(log);
        // Overrides init's count for this user's set; every row answers 0 or fails.
        m_service->setRecommendCount(recommendSet, answer);
        m_service->setFault(service::Endpoint::RecommendGet, service::Fault(fault));
        const size_t reports = m_service->recommendReports().size();

        // Every row expects no dialog. If one came up anyway, btn_modal2 would run a package
        // extraction, and the zero total and unchanged report count checked below would catch it.
        AnswerModeDialogWith("btn_modal2"); // would run a package extraction if a dialog came up
        QVERIFY(Extract(*w));

        // recommend_recno ends at 0 in every row, whether the answer was 0, a failure or not a
        // number.
        QCOMPARE(w->JCUST.recommend_recno, 0);
        QCOMPARE(m_beeps, 0);
        if (warned) {
            QCOMPARE(messageTexts(), QStringList{kServerProblem});
            QCOMPARE(m_recorder->messages[0].caption, S("알림"));
            QCOMPARE(m_recorder->messages[0].icon, ui::Icon::Warning);
        } else {
            QVERIFY(m_recorder->messages.empty());
        }
        // A failed request leaves its reason in error.log; an answer leaves nothing.
        QFile logFile(log);
        // A missing log reads as empty text.
        const QString logged = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();
        QCOMPARE(logged.contains(QStringLiteral("[GetRecommendation] HTTP status 500")), warned);
        // The log is empty exactly when no warning was shown.
        QCOMPARE(logged.isEmpty(), !warned);
        QCOMPARE(w->lcd_total->value(), QStringLiteral("0"));
        QCOMPARE(m_service->recommendReports().size(), reports);
        // The request leaves no temporary answer file.
        QVERIFY(!QFile::exists(m_env->folder.filePath(QStringLiteral("get.tmp"))));
    }

    void poolChecksComeFirst()
    {
        auto w = start(QStringLiteral("full5"), QStringLiteral("pass5"));
        QVERIFY(w);
        RelaxConditions(*w);
        const int gets = m_service->requestCount(service::Endpoint::RecommendGet);

        // full5's six expert numbers are the pool: 6 from 6 asks first; No stops the request.
        QCOMPARE(w->LCD991->value(), QStringLiteral("6"));
        w->edit_sno->setValue(6);
        w->edit_eno->setValue(6);
        QVERIFY(Extract(*w));
        QCOMPARE(m_recorder->messages.size(), size_t(1));
        QCOMPARE(m_recorder->messages[0].caption, S("문의"));
        QCOMPARE(m_recorder->messages[0].buttons, ui::Buttons::YesNo);
        QVERIFY(m_recorder->messages[0].text.startsWith(S("전문가 추천번호는 개인적인 자료를")));
        QCOMPARE(m_service->requestCount(service::Endpoint::RecommendGet), gets);
        QCOMPARE(m_beeps, 0);

        // Five pool numbers for at least six: refused before anything else.
        m_recorder->messages.clear();
        // Index 6 is number 7. no_checkChange is called directly so that LCD991 is recomputed, as
        // the next check expects.
        w->no_check->setChecked(6, false); // number 7
        w->no_checkChange();
        QCOMPARE(w->LCD991->value(), QStringLiteral("5"));
        // With 5 pool numbers and at least 6 required, the refusal comes before any request.
        QVERIFY(Extract(*w));
        QCOMPARE(messageTexts(),
                 QStringList{S("조합으로 구성할 숫자가 부족합니다.\n구성할 숫자를 다시 선택해주세요 !")});
        QCOMPARE(m_recorder->messages[0].caption, S("문의"));
        QCOMPARE(m_recorder->messages[0].icon, ui::Icon::Error);
        QCOMPARE(m_service->requestCount(service::Endpoint::RecommendGet), gets);

        // Five numbers are enough for edit_sno 5.
        m_recorder->messages.clear();
        // A range of 5..5 fits the five pool numbers, so the extraction goes on to the request and
        // the dialog.
        w->edit_sno->setValue(5);
        w->edit_eno->setValue(5);
        AnswerModeDialogWith("btn_modal4");
        QVERIFY(Extract(*w));
        // The recommendation GET count rose by one even though the dialog was cancelled, so the
        // request precedes the mode dialog.
        QCOMPARE(m_service->requestCount(service::Endpoint::RecommendGet), gets + 1);
        QCOMPARE(m_beeps, 1);
    }

    // A service that accepts the package request and never answers: the window keeps painting,
    // shows the download's progress, holds the extraction button, and closes at once when asked.
    void stallingServiceLeavesTheWindowResponsive()
    {
        service::FaultSettings hang;
        hang.fault = service::Fault::Hang;
        // The hang lasts 30 s, far longer than the 5 s close wait below, so the window can only
        // close in time if it stops waiting for the download.
        hang.hangMs = 30000;
        m_service->setFault(service::Endpoint::Package, hang);

        // open() rather than start(), since start() would wait for Busy() to clear, which the hang
        // prevents. The patient limits are used instead of kAnswerLimits.
        auto w = open(QStringLiteral("full5"), QStringLiteral("pass5"), nullptr, testsupport::kPatientLimits);
        QVERIFY(w);
        // A zero interval means the progress panel is not held back by this timer.
        w->ProgressDelay->setInterval(0);
        QB_TRY_VERIFY(!w->Timer1->isActive());
        QVERIFY(w->Busy());
        QVERIFY(w->RzTabControl1->isEnabled()); // the tick's level gating came first
        QVERIFY(!w->btn_process->isEnabled());
        QB_TRY_VERIFY(w->panel_progress->isVisible());
        QCOMPARE(w->panel_progress->text(), S("간편 조합 받는 중"));
        QVERIFY(!w->panel_progress->cancellable());

        // Counting paints proves the GUI thread keeps running its event loop while the download is
        // outstanding.
        testsupport::PaintCounter paints(w.get());
        w->update();
        QB_TRY_VERIFY(paints.count() > 0);
        w->edit_sno->setValue(2); // the panels take input meanwhile
        QCOMPARE(w->edit_sno->value(), 2);

        QElapsedTimer closing;
        closing.start();
        w->close();
        QB_TRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 5000);
        // Closing must finish in well under the hang's 30 s.
        QVERIFY2(closing.elapsed() < 4000, qPrintable(QString::number(closing.elapsed())));
        QVERIFY(!w->Busy());
        QVERIFY(m_recorder->messages.empty()); // a cancelled download is no failure to report
        QVERIFY(!QFile::exists(m_env->folder.filePath(QStringLiteral("temp.mst"))));
        // init deleted config.ini, so its existence shows the close handler ran even with a
        // download in flight.
        QVERIFY(QFile::exists(m_env->folder.filePath(QStringLiteral("config.ini")))); // the close ran
        // Any busy cursor set for the download has been restored.
        QVERIFY(!QApplication::overrideCursor());
    }

    void packageDownloadShowsItsProgress()
    {
        service::FaultSettings trickle;
        trickle.fault = service::Fault::SlowTrickle;
        // A 2 ms delay per trickle step stretches the transfer enough that a partial progress
        // value can be observed.
        trickle.trickleDelayMs = 2;
        m_service->setFault(service::Endpoint::Package, trickle);

        auto w = open(QStringLiteral("pack4"), QStringLiteral("pass4"));
        QVERIFY(w);
        w->ProgressDelay->setInterval(0);
        QB_TRY_VERIFY(w->panel_progress->isVisible());
        QB_TRY_VERIFY(w->panel_progress->progress() > 0);
        // Progress is strictly between 0 and 1000, so the panel showed an intermediate value
        // rather than only the start or the end.
        QVERIFY(w->panel_progress->progress() < 1000);
        QVERIFY(!w->btn_process->isEnabled());
        // Closing during the download ends it without any failure message.
        w->close();
        QB_TRY_VERIFY(!w->isVisible());
        QVERIFY(m_recorder->messages.empty());
    }
};

// Generates the test program's main for this class; the .moc include below supplies the Q_OBJECT
// code for a class defined in a .cpp file.
QUIBRANT_WINDOW_TEST_MAIN(TestExtract)
#include "test_extract.moc"
