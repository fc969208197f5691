// quibrant-start-probe SERVICE_URL: the program's start as the installed program runs it, for the
// install test. It uses no folder seam, so the member's files go wherever the installed program
// puts them. It logs in with what the login window loaded from userinfo.ini, lets the main
// window's start timer run (which loads config.ini for levels 3 and 5) and closes the main window
// (which saves config.ini). It prints "name: value" lines for the test to check; exit status 0
// when the main window opened and closed, 1 otherwise, 2 for a bad command line.

#include "checksum.h"
#include "endpoint.h"
#include "dialogs.h"
#include "paths.h"
#include "startup.h"
#include "u_login.h"
#include "u_main.h"
#include "w_spinedit.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>

namespace {

QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

void Print(const char* name, const QString& value)
{
    Out() << name << ": " << value << "\n";
    Out().flush();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: quibrant-start-probe SERVICE_URL\n";
        return 2;
    }
    ui::ProgramSetup setup;
    setup.endpoint = server::WithBaseUrl(server::BuiltInEndpoint(), app.arguments().at(1));
    setup.startDelay = std::chrono::milliseconds(0);
    ui::SetMessageHook([](const ui::MessageRequest& r) {
        Print("message", r.caption + QStringLiteral(": ") + r.text);
        return ui::Answer::Ok;
    });

    ui::StartHooks hooks;
    hooks.loginShown = [](Tfrm_login& login) {
        Print("desktop file", QGuiApplication::desktopFileName());
        QStringList sizes;
        for (const QSize& size : login.windowIcon().availableSizes())
            sizes << QString::number(size.width());
        Print("window icon sizes", sizes.join(QLatin1Char(',')));
        Print("program", session::ProgramFile());
        Print("member folder", session::MemberFolder());
        Print("key_crc", server::ChecksumText(login.JCUST.key_crc));
        auto* id = login.findChild<QLineEdit*>(QStringLiteral("edit_id"));
        Print("loaded id", id ? id->text() : QString());
        if (auto* button = login.findChild<QAbstractButton*>(QStringLiteral("btn_login")))
            button->click();
        // The exchange runs off the GUI thread: wait for its answer in the login's own loop.
        QElapsedTimer waited;
        waited.start();
        while (login.ExchangeRunning() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (login.isVisible())
            login.done(Tfrm_login::mrNo);
    };
    std::unique_ptr<Tfrm_main> main = ui::OpenMainWindow(setup, hooks);
    if (!main) {
        Print("main window", QStringLiteral("none"));
        return 1;
    }
    bool ticked = false;
    // Connected after the window's own handler, so this runs once the level gating is done.
    QObject::connect(main->Timer1, &QTimer::timeout, main.get(), [&ticked] { ticked = true; });
    main->show();
    QElapsedTimer clock;
    clock.start();
    while (!ticked && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    Print("level", QString::number(main->JCUST.level));
    Print("edit_sno", QString::number(main->edit_sno->value()));
    Print("edit_eno", QString::number(main->edit_eno->value()));
    main->close();
    return ticked ? 0 : 1;
}
