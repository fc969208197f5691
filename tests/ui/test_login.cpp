// The login window against the service double on a free loopback port. The exchange runs off the
// GUI thread; the tests wait for its answer to be handled.

#include "u_login.h"

#include "checksum.h"
#include "dialogs.h"
#include "inifile.h"
#include "login.h"
#include "window_support.h"
#include "window_test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(TCUST_INFO)

namespace {

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct ControlsSeen {
    bool anyEnabled = true;
    bool busyCursor = false;
    QString status;
};

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::ServiceWindows> m_env;
    std::unique_ptr<testsupport::MessageRecorder> m_recorder;
    service::ServiceDouble* m_service = nullptr; // m_env's
    quint32 m_crc = 0;
    QStringList m_opened;

    std::unique_ptr<Tfrm_login> makeWindow(const server::TransferLimits& limits = testsupport::kAnswerLimits)
    {
        return makeWindowFor(m_env->endpoint(limits));
    }
    std::unique_ptr<Tfrm_login> makeWindowFor(const server::Endpoint& endpoint, ui::Clock clock = {})
    {
        auto w = std::make_unique<Tfrm_login>(endpoint, nullptr, std::move(clock));
        w->show();
        w->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(w.get());
        return w;
    }
    template <typename T> static T* child(Tfrm_login& w, const char* name)
    {
        T* c = w.findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    static QString status(Tfrm_login& w) { return child<ui::MarqueeStatus>(w, "mess_panel")->text(); }
    static void typeLogin(Tfrm_login& w, const QString& id, const QString& pw)
    {
        child<QLineEdit>(w, "edit_id")->setText(id);
        child<QLineEdit>(w, "edit_pw")->setText(pw);
    }
    // Presses "로그인" and waits until the answer has been handled.
    static bool Login(Tfrm_login& w)
    {
        w.btn_loginClick();
        return QTest::qWaitFor([&] { return !w.ExchangeRunning(); }, 10000);
    }
    static bool allControlsEnabled(Tfrm_login& w)
    {
        for (const char* n : {"edit_id", "edit_pw", "chk_autosave", "btn_login", "btn_join", "btn_exit"})
            if (!child<QWidget>(w, n)->isEnabled())
                return false;
        return true;
    }
    QString userInfo() const { return m_env->folder.filePath(QStringLiteral("userinfo.ini")); }
    QString scratch() const { return m_env->folder.filePath(QStringLiteral("temp.tmp")); }

private Q_SLOTS:
    void initTestCase()
    {
        // A stand-in for the program's own file, so the checksum is known; a wrong checksum would
        // be refused.
        m_env = std::make_unique<testsupport::ServiceWindows>();
        QString why;
        QVERIFY2(m_env->start(&why, QByteArrayLiteral("the program's own bytes\n")), qPrintable(why));
        m_service = &m_env->service;
        m_crc = server::ProgramChecksum(m_env->programFile);
        m_service->setExpectedChecksum(m_crc);

        m_recorder = std::make_unique<testsupport::MessageRecorder>();
        m_recorder->questionAnswer = ui::Answer::Ok;
        Tfrm_login::SetOpenUrlHookForTests([this](const QString& url) { m_opened.append(url); });
    }

    void init()
    {
        m_recorder->clear();
        m_opened.clear();
        m_service->clearFaults();
        QFile::remove(userInfo());
    }

    void cleanupTestCase()
    {
        Tfrm_login::SetOpenUrlHookForTests({});
        m_recorder.reset();
        m_service = nullptr;
        m_env.reset();
    }

    void layout()
    {
        auto w = makeWindow();
        QCOMPARE(w->size(), QSize(276, 172));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->windowTitle(), QStringLiteral("Quibrant"));
        // Shaped: the corners (transparent colour of the picture) are cut away, the middle is not.
        QVERIFY(!w->mask().isEmpty());
        QVERIFY(!w->mask().contains(QPoint(0, 0)));
        QVERIFY(w->mask().contains(QPoint(138, 86)));
        QCOMPARE(w->font().family(), QStringLiteral("굴림체"));
        QCOMPARE(child<QLineEdit>(*w, "edit_pw")->echoMode(), QLineEdit::Password);
        QCOMPARE(
            QChar(child<QLineEdit>(*w, "edit_pw")
                      ->style()
                      ->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, child<QLineEdit>(*w, "edit_pw"))),
            QLatin1Char('*'));
        QCOMPARE(child<QLineEdit>(*w, "edit_id")->placeholderText(), S("아이디를 입력하세요."));
        QCOMPARE(child<QWidget>(*w, "edit_id")->geometry(), QRect(73, 16, 121, 20));
        QCOMPARE(child<QWidget>(*w, "btn_exit")->geometry(), QRect(187, 79, 75, 26));
        QCOMPARE(child<QPushButton>(*w, "btn_login")->text(), S("로그인"));
        QCOMPARE(status(*w), S("아이디와 비밀번호를 입력하세요."));
        QVERIFY(child<ui::MarqueeStatus>(*w, "mess_panel")->scrolling());
        QVERIFY(!child<QWidget>(*w, "Memo1")->isVisible());
        QVERIFY(!child<QCheckBox>(*w, "chk_autosave")->isChecked());
        QCOMPARE(w->JCUST.key_crc, m_crc);
    }

    void dragFromThePicture()
    {
        auto w = makeWindow();
        QWidget* image = child<QWidget>(*w, "Image1");
        const QPoint start = w->pos();
        QTest::mousePress(image, Qt::LeftButton, {}, QPoint(100, 150));
        QMouseEvent move(QEvent::MouseMove, QPointF(130, 170), image->mapToGlobal(QPointF(130, 170)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(image, &move);
        QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(130, 170));
        QCOMPARE(w->pos(), start + QPoint(30, 20));
    }

    void loginEachLevel_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<TCUST_INFO>("expected");

        TCUST_INFO free2;
        free2.login_id = QStringLiteral("free2");
        free2.username = S("김무료");
        free2.nickname = S("무료회원");
        free2.level = 2;
        free2.view_recno = 100;
        free2.recommend_johap_no = -1; // pieces 4 and 5 are read for levels 4 and 5 only
        QTest::newRow("level 2") << QStringLiteral("free2") << QStringLiteral("pass2") << free2;

        TCUST_INFO cond3;
        cond3.login_id = QStringLiteral("cond3");
        cond3.username = S("이조건");
        cond3.nickname = S("조건회원");
        cond3.level = 3;
        cond3.fix_no = QStringLiteral("3,17,25");
        cond3.cool_no = QStringLiteral("8,41");
        cond3.best_no = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12");
        cond3.view_recno = 2000; // line 2 replaces line 1's 500
        cond3.view_fix_cool_no = true;
        cond3.cut_lotto_no = 1100;
        cond3.recommend_johap_no = -1;
        QTest::newRow("level 3") << QStringLiteral("cond3") << QStringLiteral("pass3") << cond3;

        TCUST_INFO pack4;
        pack4.login_id = QStringLiteral("pack4");
        pack4.username = S("박간편");
        pack4.nickname = S("간편회원");
        pack4.level = 4;
        pack4.view_recno = 300;
        pack4.file_id = 7;
        pack4.recommend_johap_no = 12;
        QTest::newRow("level 4") << QStringLiteral("pack4") << QStringLiteral("pass4") << pack4;

        TCUST_INFO full5;
        full5.login_id = QStringLiteral("full5");
        full5.username = S("최전문");
        full5.nickname = S("전문회원");
        full5.level = 5;
        full5.fix_no = QStringLiteral("5,11");
        full5.cool_no = QStringLiteral("22,33,44");
        full5.best_no = QStringLiteral("7,14,21,28,35,42");
        full5.view_recno = 1500;
        full5.view_fix_cool_no = false; // "off"
        full5.cut_lotto_no = 1101;
        full5.file_id = 8;
        full5.recommend_johap_no = 13;
        QTest::newRow("level 5") << QStringLiteral("full5") << QStringLiteral("pass5") << full5;
    }

    void loginEachLevel()
    {
        QFETCH(QString, id);
        QFETCH(QString, pw);
        QFETCH(TCUST_INFO, expected);
        auto w = makeWindow();
        typeLogin(*w, id, pw);
        QTest::mouseClick(child<QPushButton>(*w, "btn_login"), Qt::LeftButton);
        QB_TRY_VERIFY(!w->ExchangeRunning());

        QCOMPARE(w->result(), int(Tfrm_login::mrYes));
        QVERIFY(!w->isVisible());
        expected.key_crc = m_crc;
        QCOMPARE(w->JCUST.login_id, expected.login_id);
        QCOMPARE(w->JCUST.username, expected.username);
        QCOMPARE(w->JCUST.level, expected.level);
        QVERIFY(w->JCUST == expected);
        QVERIFY(allControlsEnabled(*w));
        QVERIFY(m_recorder->messages.empty());
        QVERIFY(!QFile::exists(scratch()));
        QCOMPARE(m_service->loginRequests().constLast(), id + u'|' + pw + u'|' + server::ChecksumText(m_crc));
    }

    void blanksRemovedAndWrittenBack()
    {
        auto w = makeWindow();
        typeLogin(*w, QStringLiteral(" co nd3 "), QStringLiteral("pa ss3 "));
        child<QCheckBox>(*w, "chk_autosave")->setChecked(true);
        QVERIFY(Login(*w));
        QCOMPARE(w->result(), int(Tfrm_login::mrYes));
        QCOMPARE(child<QLineEdit>(*w, "edit_id")->text(), QStringLiteral("cond3"));
        QCOMPARE(child<QLineEdit>(*w, "edit_pw")->text(), QStringLiteral("pass3"));
        QCOMPARE(w->JCUST.login_id, QStringLiteral("cond3"));
        const conditions::IniFile ini(userInfo());
        QCOMPARE(ini.readString(QStringLiteral("info"), QStringLiteral("USER_ID"), QString()), QStringLiteral("cond3"));
        QCOMPARE(ini.readString(QStringLiteral("info"), QStringLiteral("USER_PW"), QString()), QStringLiteral("pass3"));
    }

    void emptyBoxesSendNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pw");
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("id blanks only") << QStringLiteral("   ") << QStringLiteral("pass3");
        QTest::newRow("password blanks only") << QStringLiteral("cond3") << QStringLiteral("  ");
    }

    void emptyBoxesSendNothing()
    {
        QFETCH(QString, id);
        QFETCH(QString, pw);
        auto w = makeWindow();
        const int before = m_service->requestCount(service::Endpoint::Login);
        child<ui::MarqueeStatus>(*w, "mess_panel")->setText(QStringLiteral("something else"));
        child<QWidget>(*w, "btn_login")->setFocus();
        typeLogin(*w, id, pw);
        QVERIFY(Login(*w));
        QCOMPARE(status(*w), S("아이디와 비밀번호를 입력하세요."));
        QCOMPARE(m_service->requestCount(service::Endpoint::Login), before);
        QVERIFY(w->isVisible());
        QVERIFY(child<QWidget>(*w, "edit_id")->hasFocus());
        QVERIFY(allControlsEnabled(*w));
        QVERIFY(m_recorder->messages.empty());
    }

    void errorAnswers_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<QByteArray>("scripted"); // raw answer body; empty = the member table answers
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<bool>("opensHomePage");

        const QString wrong = S("가입된 회원이 아니거나 패스워드가 틀립니다.");
        QTest::newRow("wrong password") << QStringLiteral("cond3") << QStringLiteral("nope") << QByteArray() << wrong
                                        << S(" 아이디 또는 비밀번호가 틀립니다.") << false;
        QTest::newRow("unknown id") << QStringLiteral("nobody") << QStringLiteral("x") << QByteArray() << wrong
                                    << S(" 아이디 또는 비밀번호가 틀립니다.") << false;
        QTest::newRow("apply first") << QStringLiteral("apply") << QStringLiteral("apply1") << QByteArray()
                                     << S("홈페이지에서 [프로그램 사용 신청]후 이용하여 주세요.")
                                     << S(" 홈페이지에서 프로그램 사용 신청후 이용하세요.") << true;
        QTest::newRow("access blocked") << QStringLiteral("blocked") << QStringLiteral("block1") << QByteArray()
                                        << wrong << S(" 접근이 차단된 아이디입니다.") << false;
        QTest::newRow("withdrawn") << QStringLiteral("gone") << QStringLiteral("gone1") << QByteArray() << wrong
                                   << S(" 탈퇴한 회원입니다.") << false;
        QTest::newRow("apply and wrong: wrong wins, no page")
            << QStringLiteral("mixed") << QStringLiteral("x")
            << QByteArray("ERROR: 신청후 이용하세요. 비밀번호가 틀립니다.\r\n") << wrong
            << S(" 신청후 이용하세요. 비밀번호가 틀립니다.") << false;
        QTest::newRow("no known word: server problem")
            << QStringLiteral("maint") << QStringLiteral("x") << QByteArray("점검중 ERROR: 잠시 ERROR:후\r\n")
            << S("서버 문제로 잠시후 시도하시기 바랍니다.") << S("점검중  잠시 후") << false;
    }

    void errorAnswers()
    {
        QFETCH(QString, id);
        QFETCH(QString, pw);
        QFETCH(QByteArray, scripted);
        QFETCH(QString, message);
        QFETCH(QString, statusText);
        QFETCH(bool, opensHomePage);
        if (!scripted.isEmpty())
            m_service->setLoginAnswerRaw(id, scripted);

        auto w = makeWindow();
        typeLogin(*w, id, pw);
        QVERIFY(Login(*w));

        QCOMPARE(status(*w), statusText);
        QCOMPARE(m_recorder->messages.size(), size_t(1));
        QCOMPARE(m_recorder->messages[0].text, message);
        QCOMPARE(m_recorder->messages[0].caption, S("알림"));
        QCOMPARE(m_recorder->messages[0].icon, ui::Icon::Warning);
        QCOMPARE(m_opened, opensHomePage ? QStringList{m_service->baseUrl()} : QStringList{});
        QVERIFY(w->isVisible());
        QCOMPARE(w->result(), 0);
        QVERIFY(allControlsEnabled(*w));
        QVERIFY(child<QWidget>(*w, "edit_id")->hasFocus());
        QCOMPARE(w->JCUST.login_id, QStringLiteral("FREE")); // defaults written
        QCOMPARE(w->JCUST.level, 2);
        QVERIFY(!QFile::exists(scratch()));
        // The answer is kept as read; Memo1 shows the same lines.
        QVERIFY(w->answerLines().value(0).contains(QStringLiteral("ERROR:")));
        QCOMPARE(child<QPlainTextEdit>(*w, "Memo1")->toPlainText(), w->answerLines().join(QLatin1Char('\n')));
    }

    void serverProblems_data()
    {
        QTest::addColumn<int>("fault"); // -1: nothing listens on the port
        QTest::newRow("refused") << -1;
        QTest::newRow("status 500") << int(service::Fault::Status500);
        QTest::newRow("hangs past the deadline") << int(service::Fault::Hang);
        QTest::newRow("truncated") << int(service::Fault::Truncated);
        QTest::newRow("oversized") << int(service::Fault::Oversized);
    }

    void serverProblems()
    {
        QFETCH(int, fault);
        service::ServiceDouble closed;
        // A hanging service is waited out on short limits; the size bound is 1 MiB.
        server::Endpoint endpoint =
            m_env->endpoint(fault == int(service::Fault::Hang) ? testsupport::kStallLimits
                                                               : server::TransferLimits{5000, 30000, 0, 1 << 20});
        if (fault < 0) {
            QVERIFY(closed.start());
            closed.stop();
            endpoint = testsupport::TestEndpoint(closed);
        } else {
            service::FaultSettings f;
            f.fault = service::Fault(fault);
            f.oversizedBytes = 4u << 20; // above the 1 MiB limit
            m_service->setFault(service::Endpoint::Login, f);
        }
        // The reason goes to error.log with the window's clock.
        auto w = makeWindowFor(endpoint, [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
        typeLogin(*w, QStringLiteral("cond3"), QStringLiteral("pass3"));
        const TCUST_INFO before = w->JCUST;
        QVERIFY(Login(*w));
        QFile log(m_env->folder.filePath(QStringLiteral("error.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> logLines = log.readAll().trimmed().split('\n');
        QVERIFY2(logLines.constLast().startsWith("2026-01-02T03:04:05 [btn_loginClick] "),
                 logLines.constLast().constData());

        QCOMPARE(status(*w), S("서버 문제로 잠시후 시도하시기 바랍니다."));
        QVERIFY(w->isVisible());
        QVERIFY(allControlsEnabled(*w));
        QVERIFY(child<QWidget>(*w, "edit_id")->hasFocus());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(m_recorder->messages.empty());
        QVERIFY(w->JCUST == before); // nothing was read: the record is untouched
        QVERIFY(!QFile::exists(scratch()));
    }

    // A success answer that cannot be decoded still lets the member in with the defaults.
    void malformedSuccessLetsInWithDefaults()
    {
        m_service->setFault(service::Endpoint::Login, service::Fault::NonHex);
        auto w = makeWindow();
        typeLogin(*w, QStringLiteral("cond3"), QStringLiteral("pass3"));
        QVERIFY(Login(*w));
        QCOMPARE(w->result(), int(Tfrm_login::mrYes));
        QCOMPARE(status(*w), QStringLiteral("ZZ12NOT-HEX"));
        QCOMPARE(w->JCUST.login_id, QStringLiteral("FREE"));
        QCOMPARE(w->JCUST.level, 2);
        QCOMPARE(w->JCUST.recommend_johap_no, -1);
    }

    void level3WithoutLine2()
    {
        m_service->setLoginAnswerPlain(QStringLiteral("short3"), {S("짧은|짧은회원|3|77")});
        auto w = makeWindow();
        typeLogin(*w, QStringLiteral("short3"), QStringLiteral("any"));
        QVERIFY(Login(*w));
        QCOMPARE(w->result(), int(Tfrm_login::mrYes));
        QCOMPARE(w->JCUST.level, 3);
        QCOMPARE(w->JCUST.view_recno, 77);
        QVERIFY(w->JCUST.fix_no.isEmpty() && w->JCUST.cool_no.isEmpty() && w->JCUST.best_no.isEmpty());
    }

    void controlsDisabledDuringExchange()
    {
        auto w = makeWindow();
        typeLogin(*w, QStringLiteral("nobody"), QStringLiteral("x"));
        w->btn_loginClick();
        // The request is on its way: the window is back in its event loop with the controls off.
        QVERIFY(w->ExchangeRunning());
        for (const char* n : {"edit_id", "edit_pw", "chk_autosave", "btn_login", "btn_join", "btn_exit"})
            QVERIFY2(!child<QWidget>(*w, n)->isEnabled(), n);
        QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        QCOMPARE(status(*w), S("서버와 연결중입니다."));
        w->btn_loginClick(); // a second press while it waits sends nothing more
        QB_TRY_VERIFY(!w->ExchangeRunning());
        QCOMPARE(m_recorder->messages.size(), size_t(1));
        QVERIFY(allControlsEnabled(*w));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // A service that accepts and never answers: the window goes on painting and closes at once
    // when asked, cancelling the request.
    void stallingServiceLeavesTheWindowResponsive()
    {
        service::FaultSettings hang;
        hang.fault = service::Fault::Hang;
        hang.hangMs = 30000;
        m_service->setFault(service::Endpoint::Login, hang);

        auto w = makeWindow(testsupport::kPatientLimits);
        typeLogin(*w, QStringLiteral("cond3"), QStringLiteral("pass3"));
        const int requests = m_service->requestCount(service::Endpoint::Login);
        w->btn_loginClick();
        QB_TRY_VERIFY(m_service->requestCount(service::Endpoint::Login) > requests); // accepted, not answered
        // The event loop runs meanwhile: the status line is painted, timers fire.
        testsupport::PaintCounter paints(child<QWidget>(*w, "mess_panel"));
        bool timerFired = false;
        QTimer::singleShot(20, w.get(), [&timerFired] { timerFired = true; });
        child<QWidget>(*w, "mess_panel")->update();
        QB_TRY_VERIFY(paints.count() > 0 && timerFired);
        QVERIFY(w->ExchangeRunning());

        QElapsedTimer closing;
        closing.start();
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(Tfrm_login::mrCancel));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        w.reset(); // waits for the cancelled request to stop
        QVERIFY2(closing.elapsed() < 4000, qPrintable(QString::number(closing.elapsed())));
        QVERIFY(m_recorder->messages.empty());
        QVERIFY(!QFile::exists(scratch()));
    }

    void keys()
    {
        { // Escape in the id box closes with mrNo although both boxes are empty.
            auto w = makeWindow();
            QTest::keyClick(child<QWidget>(*w, "edit_id"), Qt::Key_Escape);
            QCOMPARE(w->result(), int(Tfrm_login::mrNo));
            QVERIFY(!w->isVisible());
        }
        { // Escape in the password box too.
            auto w = makeWindow();
            typeLogin(*w, QStringLiteral("cond3"), QString());
            QTest::keyClick(child<QWidget>(*w, "edit_pw"), Qt::Key_Escape);
            QCOMPARE(w->result(), int(Tfrm_login::mrNo));
        }
        { // Enter in the id box only moves on; Enter in the password box logs in.
            auto w = makeWindow();
            typeLogin(*w, QStringLiteral("cond3"), QStringLiteral("pass3"));
            const int before = m_service->requestCount(service::Endpoint::Login);
            child<QWidget>(*w, "edit_id")->setFocus();
            QTest::keyClick(child<QWidget>(*w, "edit_id"), Qt::Key_Return);
            QVERIFY(child<QWidget>(*w, "edit_pw")->hasFocus());
            QCOMPARE(m_service->requestCount(service::Endpoint::Login), before);
            QVERIFY(w->isVisible());
            QTest::keyClick(child<QWidget>(*w, "edit_pw"), Qt::Key_Enter);
            QB_TRY_VERIFY(!w->ExchangeRunning());
            QCOMPARE(m_service->requestCount(service::Endpoint::Login), before + 1);
            QCOMPARE(w->result(), int(Tfrm_login::mrYes));
        }
        { // Escape elsewhere does not close; the quit button gives mrNo, closing otherwise cancel.
            auto w = makeWindow();
            child<QWidget>(*w, "chk_autosave")->setFocus();
            QTest::keyClick(child<QWidget>(*w, "chk_autosave"), Qt::Key_Escape);
            QVERIFY(w->isVisible());
            w->close();
            QCOMPARE(w->result(), int(Tfrm_login::mrCancel));
            QVERIFY(QFile::exists(userInfo())); // saved on every close
        }
        {
            auto w = makeWindow();
            QTest::mouseClick(child<QPushButton>(*w, "btn_exit"), Qt::LeftButton);
            QCOMPARE(w->result(), int(Tfrm_login::mrNo));
        }
    }

    void joinOpensRegisterPage()
    {
        auto w = makeWindow();
        QTest::mouseClick(child<QPushButton>(*w, "btn_join"), Qt::LeftButton);
        QCOMPARE(m_opened, QStringList{m_service->baseUrl() + QStringLiteral("/bbs/register.php")});
        QVERIFY(w->isVisible());
    }

    void savedCredentials_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("auto_");
        QTest::addColumn<QString>("storedPw");
        QTest::newRow("save box checked") << true << QStringLiteral("1") << QStringLiteral("secret");
        QTest::newRow("save box unchecked erases the password") << false << QStringLiteral("0") << QString();
    }

    void savedCredentials()
    {
        QFETCH(bool, save);
        QFETCH(QString, auto_);
        QFETCH(QString, storedPw);
        { // an earlier session saved a password
            conditions::IniFile ini(userInfo());
            ini.writeBool(QStringLiteral("data"), QStringLiteral("USER_AUTO"), true);
            ini.writeString(QStringLiteral("info"), QStringLiteral("USER_ID"), QStringLiteral("old"));
            ini.writeString(QStringLiteral("info"), QStringLiteral("USER_PW"), QStringLiteral("oldpw"));
            QVERIFY(ini.save());
        }
        auto w = makeWindow();
        QCOMPARE(child<QLineEdit>(*w, "edit_id")->text(), QStringLiteral("old"));
        QCOMPARE(child<QLineEdit>(*w, "edit_pw")->text(), QStringLiteral("oldpw"));
        QVERIFY(child<QCheckBox>(*w, "chk_autosave")->isChecked());

        typeLogin(*w, QStringLiteral("someone"), QStringLiteral("secret"));
        child<QCheckBox>(*w, "chk_autosave")->setChecked(save);
        w->btn_exitClick();

        const conditions::IniFile ini(userInfo());
        QCOMPARE(ini.readString(QStringLiteral("data"), QStringLiteral("USER_AUTO"), QString()), auto_);
        QCOMPARE(ini.readString(QStringLiteral("info"), QStringLiteral("USER_ID"), QString()),
                 QStringLiteral("someone"));
        QVERIFY(ini.hasKey(QStringLiteral("info"), QStringLiteral("USER_PW")));
        QCOMPARE(ini.readString(QStringLiteral("info"), QStringLiteral("USER_PW"), QStringLiteral("?")), storedPw);
        // It may hold a password: readable by its owner only.
        const QFileDevice::Permissions perms = QFile::permissions(userInfo());
        QVERIFY(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                           QFileDevice::WriteOther)));
    }

    void missingOrBrokenUserInfoGivesEmptyBoxes_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("broken_not_ini") << QByteArray("\xff\xfe\x00garbage [[[ USER_ID\n=", 20);
    }

    void missingOrBrokenUserInfoGivesEmptyBoxes()
    {
        QFETCH(QByteArray, content);
        if (!content.isEmpty()) {
            QFile f(userInfo());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        auto w = makeWindow();
        QVERIFY(child<QLineEdit>(*w, "edit_id")->text().isEmpty());
        QVERIFY(child<QLineEdit>(*w, "edit_pw")->text().isEmpty());
        QVERIFY(!child<QCheckBox>(*w, "chk_autosave")->isChecked());
    }
};

QUIBRANT_WINDOW_TEST_MAIN(TestLogin)
#include "test_login.moc"
