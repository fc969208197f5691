// The main window's result panel and the extractions that fill it: the result grid with lcd_total,
// the condition search run, the result display and the save of the shown lines.

#include "u_main.h"

#include "dialogs.h"
#include "display.h"
#include "errorreport.h"
#include "recommend.h"
#include "config.h"
#include "sample.h"
#include "savefile.h"
#include "w_grid.h"
#include "w_lcd.h"
#include "w_tabpanel.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <filesystem>

namespace {

QString U8(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
QString U8(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The script lines the builder left in memo_copy.
std::vector<std::u16string> ScriptLines(const QPlainTextEdit* memo)
{
    std::vector<std::u16string> lines;
    const QString text = memo->toPlainText();
    if (text.isEmpty())
        return lines;
    QStringList parts = text.split(QLatin1Char('\n'));
    if (!parts.isEmpty() && parts.constLast().isEmpty())
        parts.removeLast();
    lines.reserve(static_cast<size_t>(parts.size()));
    for (const QString& p : parts)
        lines.push_back(p.toStdU16String());
    return lines;
}

} // namespace

void Tfrm_main::buildResultPanel()
{
    grid_viewdata = new ui::ResultGrid(QStringLiteral("grid_viewdata"), tab_result_page);
    auto* layout = new QVBoxLayout(tab_result_page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_viewdata);
    connect(grid_viewdata, &ui::ResultGrid::cellClicked, this, &Tfrm_main::grid_viewdataClickCell);

    // At the upper right of the result panel, level with its tab.
    lcd_total = new ui::LcdDisplay(QStringLiteral("lcd_total"), 7, tab_result);
    lcd_total->setFixedSize(77, 18);
    lcd_total->setValue(QStringLiteral("0"));
    lcd_total->move(tab_result->width() - lcd_total->width() - 2, (ui::TabPanel::kTabHeight - lcd_total->height()) / 2);
    lcd_total->raise();
    lcd_total->show();

    memo_send = new QPlainTextEdit(this);
    memo_send->setObjectName(QStringLiteral("memo_send"));
    memo_send->setReadOnly(true);
    memo_send->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_send->hide();

    results::ProgramRandom(); // seeded from the clock once, at start
    S.PlainMessage = [this](const std::u16string& text) {
        ui::ShowPlainMessage(this, QString::fromStdU16String(text));
    };
}

void Tfrm_main::EmptyResultGrid()
{
    grid_viewdata->setUpdatesEnabled(false);
    grid_viewdata->setSingleEmptyRow();
    grid_viewdata->setUpdatesEnabled(true);
}

void Tfrm_main::ShowResultSet()
{
    const std::int32_t limit = results::DisplayLimit(S.FLAG_RECOMMEND, JCUST.view_recno, JCUST.recommend_recno);
    results::ResultSample sample =
        results::DrawSample(S.ALL_JOHAP.data(), S.ALL_JOHAP_CNT, limit, JCUST.fix_no.toStdU16String(),
                            JCUST.cool_no.toStdU16String(), results::ProgramRandom());

    QStringList lines;
    lines.reserve(static_cast<qsizetype>(sample.rows.size()));
    QString memoText;
    memoText.reserve(static_cast<qsizetype>(sample.rows.size()) * 19);
    for (const results::ResultRow& row : sample.rows) {
        lines << QString::fromLatin1(row.combination);
        memoText += lines.constLast();
        memoText += QLatin1Char('\n');
    }
    memo_send->setPlainText(memoText);

    grid_viewdata->setUpdatesEnabled(false);
    grid_viewdata->setRows(std::move(sample.rows));
    grid_viewdata->setUpdatesEnabled(true);

    server::SendRecommendation(server::ServiceBaseUrl(), JCUST, !S.RECOMMEND_JOHAP.empty(), S.FLAG_RECOMMEND, lines);
    if (lines.isEmpty())
        memo_send->clear();
}

void Tfrm_main::KeepRecordsWithMissCount(int count, int missCount)
{
    search::KeepRecordsWithMissCount(S, count, missCount);
    ShowResultSet();
    lcd_total->setValue(QString::number(S.ALL_JOHAP_CNT));
}

void Tfrm_main::RunConditionSearch()
{
    if (m_searchRunning)
        return; // the inputs are off during a scan; nothing may start a second one inside it
    const conditions::ConditionSettings settings = ReadConditionSettings();
    if (settings.list_grp6 == conditions::kExpertSetting && (JCUST.fix_no.isEmpty() || JCUST.cool_no.isEmpty())) {
        ui::ShowMessage(this, U8(results::kCheckFixedAbsentText), U8(results::kErrorCaption), ui::Icon::Error);
        return;
    }

    BuildConditionScript();
    std::vector<std::u16string> script = ScriptLines(memo_copy);
    if (script.empty())
        return;
    const search::SpecialConditions specials = conditions::SpecialConditionsOf(settings);
    const int required = search::RequiredConditionCount(search::CountGroupLines(script), specials);

    search::FillWorkingTable(S);
    EmptyResultGrid();

    const QString where = QStringLiteral("RunConditionSearch");
    if (!ui::Guarded(this, where, [&] { search::ReadConditionScript(S, script); }))
        return; // the script stays in memo_copy; inputs were never switched off
    memo_copy->clear();

    EnableConditionInputs(false);
    m_searchRunning = true;
    // Anything thrown from here on would otherwise leave the inputs off and the cursor busy for good.
    const bool completed = ui::Guarded(this, where, [&] {
        const int found = search::ScanAndTally(
            S, specials, [] { QCoreApplication::processEvents(); }, required);
        if (found == 0) {
            lcd_total->setValue(QStringLiteral("0"));
            ui::ShowMessage(this, U8(results::kNoResultText), U8(results::kNoticeCaption), ui::Icon::Error);
        } else {
            KeepRecordsWithMissCount(found, 0);
            const int limit = results::DisplayLimit(S.FLAG_RECOMMEND, JCUST.view_recno, JCUST.recommend_recno);
            ui::ShowMessage(this, U8(results::FoundMessageText(found, limit)), U8(results::kNoticeCaption),
                            ui::Icon::Information);
        }
    });
    (void)completed;
    m_searchRunning = false;
    search::DropSearchArrays(S);
    EnableConditionInputs(true);
    if (m_closePending) {
        m_closePending = false;
        close();
    }
}

void Tfrm_main::grid_viewdataClickCell(int ARow, int ACol)
{
    if (ARow > 0)
        return;
    const bool ascending =
        results::NextSortAscending(grid_viewdata->sortColumn(), grid_viewdata->sortAscending(), ACol);
    grid_viewdata->setUpdatesEnabled(false);
    grid_viewdata->sortRows(ACol, ascending);
    grid_viewdata->setUpdatesEnabled(true);
}

void Tfrm_main::btn_saveClick()
{
    ui::SaveFileRequest request;
    request.parent = this;
    request.title = U8(results::kSaveDialogTitle);
    request.filter = U8(results::kSaveDialogFilter);
    request.defaultSuffix = U8(results::kSaveDialogSuffix);
    request.initialName = m_saveFileName;
    const QString fileName = ui::AskSaveFileName(request);
    if (fileName.isEmpty())
        return;
    m_saveFileName = fileName;

    // memo_copy is the scratch list of the lines; it keeps them when the write fails.
    const QStringList shown = grid_viewdata->combinationColumn();
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(shown.size()));
    for (const QString& line : shown)
        lines.push_back(line.toStdString());
    const std::string bytes = results::SavedFileText(lines);
    memo_copy->setPlainText(QString::fromStdString(bytes).remove(QLatin1Char('\r')));

    std::string error;
    if (!results::WriteFileAtomically(std::filesystem::path(fileName.toStdU16String()), bytes, &error)) {
        ui::ReportError(this, QStringLiteral("btn_saveClick"), QString::fromStdString(error));
        return;
    }
    memo_copy->clear();
    ui::ShowMessage(this, U8(results::kSavedText), U8(results::kNoticeCaption), ui::Icon::Information);
}
