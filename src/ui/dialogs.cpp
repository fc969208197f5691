#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace ui {
namespace {
MessageHook g_messageHook;
SaveFileHook g_saveHook;
std::function<void()> g_beepHook;

QMessageBox::Icon ToQt(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

Answer ShowMessage(const MessageRequest& request)
{
    if (g_messageHook)
        return g_messageHook(request);
    QMessageBox box(ToQt(request.icon), request.caption, request.text,
                    request.buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                    request.parent);
    const int result = box.exec();
    switch (result) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        return request.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

Answer ShowMessage(QWidget* parent, const QString& text, const QString& caption, Icon icon, Buttons buttons)
{
    return ShowMessage(MessageRequest{parent, text, caption, icon, buttons});
}

void ShowPlainMessage(QWidget* parent, const QString& text)
{
    ShowMessage(MessageRequest{parent, text, QApplication::applicationName(), Icon::None, Buttons::Ok});
}

QString AskSaveFileName(const SaveFileRequest& request)
{
    if (g_saveHook)
        return g_saveHook(request);
    QFileDialog dialog(request.parent, request.title, QString(), request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void Beep()
{
    if (g_beepHook) {
        g_beepHook();
        return;
    }
    QApplication::beep();
}

void SetMessageHook(MessageHook hook)
{
    g_messageHook = std::move(hook);
}
void SetSaveFileHook(SaveFileHook hook)
{
    g_saveHook = std::move(hook);
}
void SetBeepHook(std::function<void()> hook)
{
    g_beepHook = std::move(hook);
}

} // namespace ui
