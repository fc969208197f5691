// The program's start and end: caption texts, the login hand-over, the start timer's level gating,
// the close, and the application object's last-resort error report. Runs under ui::Application.

#include "dialogs.h"
#include "startup.h"
#include "u_login.h"
#include "u_main.h"
#include "w_spinedit.h"
#include "w_tabpanel.h"
#include "window_support.h"

#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

// Reads a UTF-8 literal into a QString; every expected text below that holds Korean or other
// non-ASCII characters goes through it.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Throws from its event handler, as a faulty handler of the program would.
class ThrowingObject : public QObject {
public:
    // Only a QEvent::User event throws, and it throws out of event delivery itself. Every other
    // event goes to QObject::event, so the object otherwise behaves as a plain QObject and can be
    // named and destroyed normally.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("broken handler");
        return QObject::event(e);
    }
};

// QApplication::topLevelWidgets also lists hidden windows, so a count of zero means no window of
// type T is left at all, not merely that none is shown.
template <typename T> int CountTopLevel()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<T*>(w))
            ++n;
    return n;
}

} // namespace

// All tests share one ServiceWindows environment made in initTestCase. init gives each test an
// empty message record and no config.ini, so settings saved by one test never reach the next.
class TestStartup : public QObject {
    Q_OBJECT

private:
    // Made once for the whole case; its folder holds config.ini and error.log, and setup(delay)
    // yields the program set-up that each start is given.
    std::unique_ptr<testsupport::ServiceWindows> m_env;
    // Collects every message request of the program; cleared before each test so counts and
    // captions refer to that test alone.
    std::unique_ptr<testsupport::MessageRecorder> m_recorder;

    // The start as a member; the start timer ticks at the first turn of the event loop after it.
    std::unique_ptr<Tfrm_main> openAs(const QString& id, const QString& pw,
                                      std::chrono::milliseconds startDelay = std::chrono::milliseconds(0))
    {
        // The hook answers the login window the moment it is shown, so OpenMainWindow runs the
        // whole login without a user. It returns null when the login ends without a main window,
        // as quittingAtTheLoginCreatesNoMainWindow shows.
        ui::StartHooks hooks;
        hooks.loginShown = [&](Tfrm_login& login) { ui::SubmitLogin(login, id, pw); };
        return ui::OpenMainWindow(m_env->setup(startDelay), hooks);
    }
    QString config() const { return m_env->folder.filePath(QStringLiteral("config.ini")); }

private Q_SLOTS:
    // If the environment cannot start, QVERIFY2 fails here with the reason in `why`, and no test
    // of the case runs. The recorder is made only after a successful start.
    void initTestCase()
    {
        m_env = std::make_unique<testsupport::ServiceWindows>();
        QString why;
        QVERIFY2(m_env->start(&why), qPrintable(why));
        m_recorder = std::make_unique<testsupport::MessageRecorder>();
    }

    // Removing config.ini matters because closeReleasesTheArraysAndSavesTheSettings and the
    // run-program test write one, and levelGatingWaitsForTheTick writes its own.
    void init()
    {
        m_recorder->clear();
        QFile::remove(config());
    }

    void cleanupTestCase()
    {
        // Torn down in the reverse order of creation: the recorder goes before the environment.
        m_recorder.reset();
        m_env.reset();
    }

    // The limit passed in nicknameText is 20 UTF-16 units. A 19-letter name fits whole. A
    // 20-letter name is cut to 18 letters plus "...". With 17 letters and an emoji of two units, a
    // cut at 18 would leave a lone high surrogate. The expected text therefore keeps only the 17
    // letters.
    void nicknameText_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << S("전문회원") << S("[전문회원]님");
        QTest::newRow("empty") << QString() << S("[]님");
        QTest::newRow("19 shown whole") << S("가나다라마바사아자차카타파하가나다라마")
                                        << S("[가나다라마바사아자차카타파하가나다라마]님");
        QTest::newRow("20 cut to 18") << S("가나다라마바사아자차카타파하가나다라마바")
                                      << S("[가나다라마바사아자차카타파하가나다라...]님");
        // 17 letters and a character outside the BMP at the cut: it is not split in half.
        QTest::newRow("surrogate pair at the cut")
            << S("ABCDEFGHIJKLMNOPQ\U0001F600XYZ") << S("[ABCDEFGHIJKLMNOPQ...]님");
    }

    void nicknameText()
    {
        QFETCH(QString, nickname);
        QFETCH(QString, expected);
        // Every row is checked against the same limit of 20 that the data rows are worked out for.
        QCOMPARE(ui::NicknameText(nickname, 20), expected);
    }

    // One file is given two modification times in turn, and the text is read back after each. A
    // file that does not exist yields an empty string.
    void fileDateText()
    {
        const QString path = m_env->folder.filePath(QStringLiteral("dated"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Local time with odd seconds: the DOS time keeps two-second steps.
        QVERIFY(f.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(15, 6, 7, 900)), QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(ui::FileDateText(path), QStringLiteral("2021-03-04 15:06:06"));

        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(1975, 6, 1), QTime(8, 0, 0)), QFileDevice::FileModificationTime));
        f.close();
        // 1975 cannot be held in a DOS date, whose years start at 1980, so the text is the
        // earliest DOS time.
        QCOMPARE(ui::FileDateText(path), QStringLiteral("1980-01-01 00:00:00"));

        QCOMPARE(ui::FileDateText(m_env->folder.filePath(QStringLiteral("missing"))), QString());
    }

    // The three ways of leaving the login window: its exit button, Escape in the id box, and
    // closing the window.
    void quittingAtTheLoginCreatesNoMainWindow_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("button 종료") << 0;
        QTest::newRow("Escape in the id box") << 1;
        QTest::newRow("window closed") << 2;
    }

    // Whichever way the login is left, OpenMainWindow must return null and leave neither a main
    // window nor the login window behind.
    void quittingAtTheLoginCreatesNoMainWindow()
    {
        QFETCH(int, how);
        ui::StartHooks hooks;
        hooks.loginShown = [how](Tfrm_login& login) {
            if (how == 0)
                login.findChild<QPushButton*>(QStringLiteral("btn_exit"))->click();
            else if (how == 1)
                QTest::keyClick(login.findChild<QLineEdit*>(QStringLiteral("edit_id")), Qt::Key_Escape);
            else
                login.close();
        };
        std::unique_ptr<Tfrm_main> w = ui::OpenMainWindow(m_env->setup(), hooks);
        QVERIFY(!w);
        QCOMPARE(CountTopLevel<Tfrm_main>(), 0);
        QCOMPARE(CountTopLevel<Tfrm_login>(), 0);
    }

    // Only the level-3 row sets the fix and cool boxes; the level-5 and level-2 members leave both
    // empty.
    void handOver_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("fixBox");
        QTest::addColumn<QString>("coolBox");
        QTest::newRow("level 3, view_fix_cool_no ON") << "cond3"
                                                      << "pass3" << S("조건회원") << "3,17,25"
                                                      << "8,41";
        QTest::newRow("level 5, view_fix_cool_no off") << "full5"
                                                       << "pass5" << S("전문회원") << ""
                                                       << "";
        QTest::newRow("level 2") << "free2"
                                 << "pass2" << S("무료회원") << ""
                                 << "";
    }

    // The program file's modification time feeds the caption, so it is set to a known value before
    // the start.
    void handOver()
    {
        QFETCH(QString, id);
        QFETCH(QString, pw);
        QFETCH(QString, nickname);
        QFETCH(QString, fixBox);
        QFETCH(QString, coolBox);
        QFile program(m_env->programFile);
        QVERIFY(program.open(QIODevice::ReadWrite));
        // The odd second 41 shows up in the caption as :40, the same two-second step that
        // fileDateText checks.
        QVERIFY(program.setFileTime(QDateTime(QDate(2024, 6, 7), QTime(9, 30, 41)), QFileDevice::FileModificationTime));
        program.close();

        // The real start delay keeps Timer1 from ticking yet, so its state and its 500 ms interval
        // can still be read here.
        std::unique_ptr<Tfrm_main> w = openAs(id, pw, ui::kStartDelay);
        QVERIFY(w);
        QCOMPARE(CountTopLevel<Tfrm_login>(), 0); // freed after the hand-over
        QCOMPARE(w->windowTitle(), S("QUIBRANT 간편추출 (2024-06-07 09:30:40) - [") + nickname + S("]님"));
        QCOMPARE(QApplication::applicationName(), S("QUIBRANT 간편추출"));
        QCOMPARE(w->JCUST.login_id, id);
        QCOMPARE(w->JCUST.nickname, nickname);
        QVERIFY(w->JCUST.key_crc != 0);
        QCOMPARE(w->view_fix_no->text(), fixBox);
        QCOMPARE(w->view_cool_no->text(), coolBox);
        QCOMPARE(w->btn_process->toolTipDuration(), 30000);
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 500);
    }

    // Panels open only for levels 3 and 5. The process button is enabled for every level. edit_eno
    // takes the 4 from config.ini only where the panels open, and keeps its design value of 5
    // otherwise.
    void levelGatingWaitsForTheTick_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<bool>("panelsAfterTick");
        QTest::addColumn<bool>("processAfterTick");
        QTest::addColumn<int>("ednoAfterTick"); // edit_eno after config.ini was (or was not) loaded
        QTest::newRow("level 2 (the button does nothing)") << "free2"
                                                           << "pass2" << false << true << 5;
        QTest::newRow("level 3") << "cond3"
                                 << "pass3" << true << true << 4;
        QTest::newRow("level 4") << "pack4"
                                 << "pass4" << false << true << 5;
        QTest::newRow("level 5") << "full5"
                                 << "pass5" << true << true << 4;
    }

    void levelGatingWaitsForTheTick()
    {
        QFETCH(QString, id);
        QFETCH(QString, pw);
        QFETCH(bool, panelsAfterTick);
        QFETCH(bool, processAfterTick);
        QFETCH(int, ednoAfterTick);
        {
            QFile ini(config());
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[data]\r\nedit_eno=4\r\n");
        }

        // The tick comes at the first turn of the event loop (test_extract keeps one start with the
        // real delay); until then the design state, whatever the level.
        std::unique_ptr<Tfrm_main> w = openAs(id, pw);
        QVERIFY(w);
        QVERIFY(w->Timer1->isActive());
        QVERIFY(!w->RzTabControl1->isEnabled());
        QCOMPARE(w->edit_eno->value(), 5);

        // Showing the window and waiting turns the event loop, so the zero-delay tick runs and the
        // level gating is applied.
        w->show();
        QB_TRY_VERIFY_WITH_TIMEOUT(!w->Timer1->isActive() && !w->Busy(), 5000);
        QCOMPARE(w->RzTabControl1->isEnabled(), panelsAfterTick);
        QCOMPARE(w->RzTabControl7->isEnabled(), panelsAfterTick);
        QCOMPARE(w->btn_process->isEnabled(), processAfterTick);
        QCOMPARE(w->edit_eno->value(), ednoAfterTick);
        QVERIFY(!w->Timer1->isActive()); // stopped by its own tick: it never fires again
    }

    // A level-5 start fills the recommendation array on its tick. Waiting for that makes the close
    // below release real data.
    void closeReleasesTheArraysAndSavesTheSettings()
    {
        std::unique_ptr<Tfrm_main> w = openAs(QStringLiteral("full5"), QStringLiteral("pass5"));
        QVERIFY(w);
        w->show();
        QB_TRY_VERIFY_WITH_TIMEOUT(!w->S.RECOMMEND_JOHAP.empty() && !w->Busy(), 5000);
        w->edit_eno->setValue(3);
        w->close();
        QVERIFY(w->S.RECOMMEND_JOHAP.empty());
        QVERIFY(w->S.ALL_JOHAP.empty());
        // A capacity of zero shows that the close frees the storage and does not merely clear the
        // elements.
        QCOMPARE(w->S.RECOMMEND_JOHAP.capacity(), size_t(0));
        QFile ini(config());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The 3 set just before the close must be the value written, so the settings are saved
        // during the close itself.
        QVERIFY(ini.readAll().contains("edit_eno=3"));
    }

    // RunProgram holds its own event loop. The test therefore acts from timers queued on the
    // application object.
    void runProgramEndsWhenTheMainWindowCloses()
    {
        auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
        bool sawMain = false;
        // A std::function rather than a bare lambda, so that it can queue itself again. It
        // captures by reference, which is valid because it lives until RunProgram returns. While
        // the start timer still runs or the window is busy, the break leaves the loop and another
        // try follows 20 ms later.
        std::function<void()> closeMainWhenReady = [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<Tfrm_main*>(top); m && m->isVisible()) {
                    if (m->Timer1->isActive() || m->Busy())
                        break;
                    sawMain = true;
                    m->close();
                    return;
                }
            QTimer::singleShot(20, &app, closeMainWhenReady);
        };
        ui::StartHooks hooks;
        hooks.loginShown = [&](Tfrm_login& login) {
            // Queued before the login is submitted, so the first check runs on the first turn of
            // RunProgram's loop after the hand-over.
            QTimer::singleShot(0, &app, closeMainWhenReady);
            ui::SubmitLogin(login, QStringLiteral("cond3"), QStringLiteral("pass3"));
        };
        // A zero return, sawMain set, and no main window left together show that closing the main
        // window is what ended RunProgram.
        QCOMPARE(ui::RunProgram(app, m_env->setup(), hooks), 0);
        QVERIFY(sawMain);
        QCOMPARE(CountTopLevel<Tfrm_main>(), 0);
        QVERIFY(QFile::exists(config())); // FormClose ran
    }

    void uncaughtExceptionReachesTheErrorReport()
    {
        // Only ui::Application's event delivery turns an escaped exception into a report. main
        // creates one, and this check fails if it does not.
        QVERIFY(dynamic_cast<ui::Application*>(QCoreApplication::instance()));
        // Removed first, so the count of two entries below comes from this test alone.
        QFile::remove(m_env->folder.filePath(QStringLiteral("error.log")));
        ThrowingObject target;
        target.setObjectName(QStringLiteral("faulty"));

        QEvent direct(QEvent::User);
        // With a direct send, the exception is caught during delivery and sendEvent reports the
        // event as not handled.
        QVERIFY(!QCoreApplication::sendEvent(&target, &direct));
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User)); // through the event loop
        // The posted event is only handled once the loop turns, so the test waits until both
        // reports are recorded.
        QB_TRY_COMPARE(m_recorder->messages.size(), size_t(2));
        for (const ui::MessageRequest& m : m_recorder->messages) {
            QCOMPARE(m.caption, S("오류 보고"));
            QVERIFY(m.text.contains(QStringLiteral("broken handler")));
            QVERIFY(m.text.contains(QStringLiteral("faulty")));
        }
        QFile log(m_env->folder.filePath(QStringLiteral("error.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Each of the two failures adds one entry to error.log, besides the message shown.
        QCOMPARE(log.readAll().count("broken handler"), 2);
    }
};

int main(int argc, char* argv[])
{
    // A ui::Application instead of a plain QApplication, so the error-reporting delivery that the
    // last test checks is in place for every test.
    ui::Application app(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
