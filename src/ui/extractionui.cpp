/*
 * Main-window helpers for extraction: a mode from the dialog's result, a refusal text, a counted
 * enable hold, and two cursor switches.
 */
#include "extractionui.h"

#include "dialogs.h"
#include "u_menu3_mess.h"
#include "struct.h"

#include <QApplication>

namespace ui {

conditions::ModeChoice AskExtractionMode(QWidget* parent)
{
    Beep();
    Tfrm_message dialog(parent);
    switch (dialog.exec()) {
    case Tfrm_message::mrYes:
        return conditions::ModeChoice::ConditionSearch;
    case Tfrm_message::mrNo:
        return conditions::ModeChoice::PackageSample;
    case Tfrm_message::mrOk:
        return conditions::ModeChoice::PackageSearch;
    // Any other result, such as a closed dialog, counts as Cancelled.
    default:
        return conditions::ModeChoice::Cancelled;
    }
}

QString NoExtractionText(int level, int fileId, bool packageLoaded)
{
    const session::LevelRights rights = session::RightsOf(level);
    // The checks run in order, so a level with neither right gets the level text even with no
    // package, and a fileId of zero or less is reported before the load state.
    if (!rights.conditionSearch && !rights.packageExtraction)
        return QStringLiteral("추출 불가: 이 회원 등급은 조합을 추출할 수 없습니다");
    if (fileId <= 0)
        return QStringLiteral("추출 불가: 받은 간편자료가 없습니다");
    if (!packageLoaded)
        return QStringLiteral("추출 불가: 간편자료를 내려받지 못했습니다");
    return QStringLiteral("추출 불가: 지금 볼 수 있는 간편자료가 0개입니다");
}

void EnableHold::hold(bool on)
{
    if (on) {
        // Only the first hold records the state, so nested holds restore what the control had
        // before any of them; a release without a hold is ignored.
        if (m_holds++ == 0) {
            m_wasEnabled = m_control->isEnabled();
            m_control->setEnabled(false);
        }
    } else if (m_holds > 0 && --m_holds == 0) {
        m_control->setEnabled(m_wasEnabled);
    }
}

void ShowBusyCursor(bool busy)
{
    if (!busy) {
        // This pops every stacked override, including any set by ShowTransferCursor.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else if (QApplication::overrideCursor()) {
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void ShowTransferCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace ui
