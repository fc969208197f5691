#include "startup.h"

#include "desktop.h"
#include "errorreport.h"
#include "paths.h"
#include "u_login.h"
#include "u_main.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QMetaEnum>
#include <QTimer>

// Resources of a static library are registered only when asked for (and outside any namespace).
static void InitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace ui {

QString FileDateText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QDateTime t = file.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    file.close();
    if (!t.isValid())
        return QString();
    // The DOS date and time: 1980..2107, seconds in two-second steps.
    const QDateTime first(QDate(1980, 1, 1), QTime(0, 0, 0));
    const QDateTime last(QDate(2107, 12, 31), QTime(23, 59, 58));
    if (t < first)
        t = first;
    else if (t > last)
        t = last;
    const QTime time = t.time();
    t.setTime(QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString NicknameText(const QString& nickname, int limit)
{
    if (nickname.size() < limit)
        return QStringLiteral("[") + nickname + QStringLiteral("]님");
    qsizetype keep = qMax(0, limit - 2);
    if (keep > 0 && keep < nickname.size() && nickname.at(keep - 1).isHighSurrogate())
        --keep;
    return QStringLiteral("[") + nickname.left(keep) + QStringLiteral("...]님");
}

QString MainWindowCaption(const QString& fileDate, const QString& nicknameText)
{
    return ApplicationTitle() + QStringLiteral(" (%1) - ").arg(fileDate) + nicknameText;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    PrepareApplication(*this);
    // The desktop matches the windows to the menu entry quibrant.desktop (and its icon) by this name.
    setDesktopFileName(QStringLiteral("quibrant"));
    InitIconResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/quibrant-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
}

namespace {

QString Where(QObject* receiver, QEvent* event)
{
    QString where = receiver ? receiver->objectName() : QString();
    if (receiver && where.isEmpty())
        where = QString::fromLatin1(receiver->metaObject()->className());
    if (event) {
        const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        where += QStringLiteral(" (%1)").arg(type ? QString::fromLatin1(type) : QString::number(event->type()));
    }
    return where;
}

} // namespace

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportException(activeWindow(), Where(receiver, event), e);
    } catch (...) {
        ReportError(activeWindow(), Where(receiver, event), QStringLiteral("unknown error"));
    }
    return false;
}

void SubmitLogin(Tfrm_login& login, const QString& id, const QString& password)
{
    auto* idBox = login.findChild<QLineEdit*>(QStringLiteral("edit_id"));
    auto* pwBox = login.findChild<QLineEdit*>(QStringLiteral("edit_pw"));
    auto* button = login.findChild<QAbstractButton*>(QStringLiteral("btn_login"));
    if (!idBox || !pwBox || !button)
        return;
    idBox->setText(id);
    pwBox->setText(password);
    button->click();
}

std::unique_ptr<Tfrm_main> OpenMainWindow(const ProgramSetup& setup, const StartHooks& hooks)
{
    // The login window is owned here, not made the main window; it lives until the hand-over ends.
    auto login = std::make_unique<Tfrm_login>(setup.endpoint, nullptr, setup.clock);
    if (hooks.loginShown) {
        Tfrm_login* l = login.get();
        QTimer::singleShot(0, l, [l, &hooks] { hooks.loginShown(*l); });
    }
    if (login->exec() != Tfrm_login::mrYes)
        return nullptr;

    QApplication::setApplicationName(ApplicationTitle());
    auto main = std::make_unique<Tfrm_main>(setup); // its FormCreate runs now, with a zeroed session
    for (QWidget* w : main->findChildren<QWidget*>())
        if (!w->toolTip().isEmpty())
            w->setToolTipDuration(30000);
    main->JCUST = login->JCUST; // by value: from here on only the main window's copy is used
    main->setWindowTitle(
        MainWindowCaption(FileDateText(session::ProgramFile()), NicknameText(main->JCUST.nickname, 20)));
    if (main->JCUST.view_fix_cool_no) {
        main->view_fix_no->setText(main->JCUST.fix_no);
        main->view_cool_no->setText(main->JCUST.cool_no);
    }
    return main;
}

int RunProgram(QApplication& app, const ProgramSetup& setup, const StartHooks& hooks)
{
    std::unique_ptr<Tfrm_main> main;
    const bool started = Guarded(nullptr, QStringLiteral("start"), [&] { main = OpenMainWindow(setup, hooks); });
    if (!started || !main)
        return 0;
    main->show();
    const int code = app.exec();
    main.reset();
    return code;
}

} // namespace ui
