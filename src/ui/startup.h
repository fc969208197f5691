#pragma once
// The program's start: the login window first, then the main window for a member it let in,
// titled with the date of the program's own file and the member's nickname. The application
// object catches what no handler caught and hands it to the general error report.

#include "programsetup.h"

#include <QApplication>
#include <QString>

#include <functional>
#include <memory>

class Tfrm_login;
class Tfrm_main;

namespace ui {

// The file's last-write time in local time, in two-second steps (seconds always even), as
// "yyyy-MM-dd HH:mm:ss"; times outside 1980..2107 are held at those bounds. Empty when the file
// cannot be read.
QString FileDateText(const QString& path);

// "[nickname]님"; a nickname of `limit` or more characters is cut to its first limit - 2
// characters followed by "..." (a character is never split in half).
QString NicknameText(const QString& nickname, int limit);

// "QUIBRANT 간편추출 (<fileDate>) - " followed by the nickname text.
QString MainWindowCaption(const QString& fileDate, const QString& nicknameText);

inline QString ApplicationTitle()
{
    return QStringLiteral("QUIBRANT 간편추출");
}

// The application object, prepared as a Korean desktop program (PrepareApplication). An exception
// that leaves an event handler is reported through the general error report (and the event counts
// as not handled) instead of ending the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// For a caller that drives the start itself (the demonstration, tests).
struct StartHooks {
    // Called from the login window's modal loop once the window is on screen.
    std::function<void(Tfrm_login& login)> loginShown;
};

// Types the id and password into the login window and presses its login button.
void SubmitLogin(Tfrm_login& login, const QString& id, const QString& password);

// Shows the login window modally. For a member it let in: sets the application title, creates the
// main window, copies the session into it by value, sets its caption and the fixed / long-absent
// boxes. Returns null when the login ended any other way (no main window is ever created). Both
// windows are given the setup.
std::unique_ptr<Tfrm_main> OpenMainWindow(const ProgramSetup& setup, const StartHooks& hooks = {});

// The program entry: OpenMainWindow, show it, run the message loop until it closes.
int RunProgram(QApplication& app, const ProgramSetup& setup, const StartHooks& hooks = {});

} // namespace ui
