// The main window's condition panels, number pool and settings, and the plain texts behind
// memo_copy, memo_send and the live-count line. Nothing here calls into the window's other files.

#include "u_main.h"

#include "dialogs.h"
#include "errorreport.h"
#include "extractionui.h"
#include "inifile.h"
#include "paths.h"
#include "pool.h"
#include "savedsettings.h"
#include "w_extrapage.h"
#include "w_lcd.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString ConfigPath()
{
    return session::MemberFile(QStringLiteral("config.ini"));
}

} // namespace

void Tfrm_main::edit_grp1_s1Click()
{
    if (auto* spin = qobject_cast<ui::SpinEdit*>(sender()))
        spin->selectAll();
}

void Tfrm_main::list_grp6Change()
{
    const int i = list_grp6->currentIndex();
    const bool user = i == conditions::kUserSetting;
    for (ui::SpinEdit* e : {edit_grp6_s1, edit_grp6_e1, edit_grp6_s2, edit_grp6_e2})
        e->setEnabled(user);
    view_fix_no->setReadOnly(i == conditions::kExpertSetting);
    view_cool_no->setReadOnly(i == conditions::kExpertSetting);
    for (QCheckBox* c : chk_grp6)
        c->setEnabled(i == conditions::kExpertSetting);
    if (user) {
        // The ends' maximum of 5 holds the requested 6 at 5.
        edit_grp6_s1->setValue(0);
        edit_grp6_e1->setValue(6);
        edit_grp6_s2->setValue(0);
        edit_grp6_e2->setValue(6);
    }
}

void Tfrm_main::EnableConditionInputs(bool enabled)
{
    for (auto it = m_inputs.crbegin(); it != m_inputs.crend(); ++it)
        (*it)->setEnabled(enabled);
    if (enabled)
        list_grp6Change();
    ui::ShowBusyCursor(!enabled);
}

void Tfrm_main::EnablePackageOnlyInputs(bool enabled)
{
    for (auto it = m_inputs.crbegin(); it != m_inputs.crend(); ++it)
        (*it)->setEnabled(false);
    btn_best_no->setEnabled(false);
    btn_process->setEnabled(enabled);
    btn_save->setEnabled(enabled);
    ui::ShowBusyCursor(!enabled);
}

// --- Number pool -----------------------------------------------------------------------------

void Tfrm_main::refreshPoolCount()
{
    LCD991->setValue(QString::number(conditions::PoolCount(readPool())));
    ScheduleLiveCount();
}

void Tfrm_main::no_checkChange()
{
    refreshPoolCount();
}

void Tfrm_main::N1Click()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    conditions::Pool pool = readPool();
    conditions::ApplyPoolMenuAction(pool, action->data().toInt());
    writePool(pool);
    refreshPoolCount();
}

void Tfrm_main::CheckExpertNumbers()
{
    conditions::Pool pool = readPool();
    conditions::CheckExpertNumbers(pool, JCUST.best_no);
    writePool(pool);
    refreshPoolCount();
}

void Tfrm_main::btn_best_noClick()
{
    using conditions::ExpertButtonStep;
    switch (conditions::ExpertButtonPlan(JCUST.level, JCUST.best_no)) {
    case ExpertButtonStep::Ignore:
        return;
    case ExpertButtonStep::NoExpertNumbers:
        ui::ShowMessage(this, conditions::kNoExpertNumbersText, conditions::kNoticeCaption, ui::Icon::Error);
        return;
    case ExpertButtonStep::AskWhetherToClear:
        break;
    }
    if (ui::ShowMessage(this, conditions::kClearAndSetExpertText, conditions::kNoticeCaption, ui::Icon::Question,
                        ui::Buttons::YesNo) == ui::Answer::Yes)
        writePool(conditions::Pool{});
    CheckExpertNumbers();
    ui::ShowMessage(this, conditions::kExpertNumbersSetText, conditions::kNoticeCaption, ui::Icon::Information);
}

// --- Script and settings ---------------------------------------------------------------------

conditions::ConditionSettings Tfrm_main::ReadConditionSettings() const
{
    return readPanels(JCUST.fix_no, JCUST.cool_no);
}

int Tfrm_main::BuildConditionScript()
{
    const conditions::ConditionScript script = conditions::BuildConditionScript(ReadConditionSettings());
    setScratchScript(script.lines);
    ALL_FILTER_CNT = script.ALL_FILTER_CNT;
    return ALL_FILTER_CNT;
}

void Tfrm_main::LoadConditionSettings()
{
    const conditions::IniFile ini(ConfigPath());
    if (ini.loaded())
        writeSavedControls(conditions::ApplySavedControls(ini, ReadConditionSettings()));
}

void Tfrm_main::SaveConditionSettings()
{
    conditions::IniFile ini(ConfigPath());
    conditions::WriteConditionSettings(ini, ReadConditionSettings());
    QString error;
    if (!ini.save(&error))
        ui::ReportError(this, QStringLiteral("SaveConditionSettings"), QStringLiteral("%1: %2").arg(ini.path(), error),
                        m_clock);
}

void Tfrm_main::setScratchLines(const QStringList& lines)
{
    m_scratchLines = lines;
    memo_copy->setPlainText(lines.join(QLatin1Char('\n')));
}

void Tfrm_main::setScratchScript(const std::vector<std::u16string>& script)
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(script.size()));
    for (const std::u16string& line : script)
        lines << QString::fromStdU16String(line);
    setScratchLines(lines);
}

void Tfrm_main::setShownLines(const QStringList& lines)
{
    m_shownLines = lines;
    QString text;
    text.reserve(static_cast<qsizetype>(lines.size()) * 18);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1Char('\n');
    }
    memo_send->setPlainText(text);
}

void Tfrm_main::setLiveCountText(const QString& text)
{
    lbl_live_count->setText(text);
    tab_extra_page->setCountText(text);
}
