// The main window's result panel and the extractions that fill it: the result grid with lcd_total,
// the condition search (its scan on ui::SearchRun, with the progress strip and cancel), the result
// display with its report to the service, and the save of the shown lines.

#include "u_main.h"

#include "dialogs.h"
#include "display.h"
#include "errorreport.h"
#include "sample.h"
#include "searchprelude.h"
#include "w_grid.h"
#include "w_lcd.h"
#include "w_tabpanel.h"

namespace {

QString U8(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
QString U8(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

void Tfrm_main::ShowResultSet()
{
    const std::int32_t limit = results::DisplayLimit(S.FLAG_RECOMMEND, JCUST.view_recno, JCUST.recommend_recno);
    results::ResultSample sample =
        results::DrawSample(S.ALL_JOHAP.data(), S.ALL_JOHAP_CNT, limit, JCUST.fix_no.toStdU16String(),
                            JCUST.cool_no.toStdU16String(), m_random);

    QStringList lines;
    lines.reserve(static_cast<qsizetype>(sample.rows.size()));
    for (const results::ResultRow& row : sample.rows)
        lines << QString::fromLatin1(row.combination);
    setShownLines(lines);

    tab_result_page->showRows(std::move(sample.rows));

    SendRecommendation();
}

void Tfrm_main::SendRecommendation()
{
    if (!server::ReportsShownLines(JCUST, !S.RECOMMEND_JOHAP.empty(), S.FLAG_RECOMMEND))
        return;
    // The report takes the lines with it; the answer is not waited for (nothing is shown of it).
    QStringList lines = m_shownLines;
    setShownLines({});
    m_services->sendRecommendation(m_endpoint, JCUST, lines);
}

void Tfrm_main::RecommendationSent(const server::RecommendSendResult& sent, std::exception_ptr error)
{
    if (m_closePending)
        return; // cancelled by the close
    if (error)
        return ui::ReportException(this, QStringLiteral("SendRecommendation"), error, m_clock);
    // Nobody is told; the reason is kept.
    if (sent.status == server::RecommendSendResult::Status::Failed)
        ui::LogError(QStringLiteral("SendRecommendation"), sent.transfer.reason, m_clock);
}

void Tfrm_main::KeepFoundRecords(search::SearchOutcome& outcome)
{
    search::CommitSearch(S, outcome);
    ShowResultSet();
    lcd_total->setValue(QString::number(S.ALL_JOHAP_CNT));
}

void Tfrm_main::RunConditionSearch()
{
    // The inputs are off during a search, and the extraction button during the package download
    // (which replaces the package a search may be copying): nothing may start a search then.
    if (m_search->running() || m_downloading)
        return;
    const conditions::ConditionSettings settings = ReadConditionSettings();
    if (conditions::ExpertSettingLacksNumbers(settings)) {
        ui::ShowMessage(this, U8(results::kCheckFixedAbsentText), U8(results::kErrorCaption), ui::Icon::Error);
        return;
    }

    m_draws->load();
    conditions::ConditionSearchPrelude prelude =
        conditions::PrepareConditionSearch(settings, analysis::PastDrawsOf(*m_draws->draws()));
    setScratchScript(prelude.script.lines);
    ALL_FILTER_CNT = prelude.script.ALL_FILTER_CNT;
    if (m_scratchLines.isEmpty())
        return;
    search::SearchRequest request = std::move(prelude.request);
    tab_result->setCurrentIndex(kResultTab); // where the outcome will show

    // The whole search runs on the scan queue; the grid and the inputs are left as they are until
    // its outcome is handed back, so that a cancelled search changes nothing. The working state
    // goes with the scan and comes back with its outcome.
    m_rangesBeforeSearch = {edit_grp6_s1->value(), edit_grp6_e1->value(), edit_grp6_s2->value(), edit_grp6_e2->value()};
    EnableConditionInputs(false);
    m_search->start(std::move(S), std::move(request));
}

void Tfrm_main::FinishConditionSearch(search::SearchOutcome& outcome, std::exception_ptr error)
{
    using Status = search::SearchOutcome::Status;
    const QString where = QStringLiteral("RunConditionSearch");
    if (error) {
        search::DropSearchArrays(S);
        ui::ReportException(this, where, error, m_clock);
    } else if (m_search->cancelled() || outcome.status == Status::Cancelled) {
        // Cancelled: the previous result set, grid, count and inputs stay as they were.
        search::RollBackSearch(S, outcome);
        setScratchLines({});
    } else if (outcome.status == Status::ScriptRejected) {
        // As a malformed script always ends a search: the grid emptied, the working table refilled,
        // the script left in the scratch list, the count as it was.
        tab_result_page->showEmpty();
        ui::ReportError(this, where, QString::fromStdString(outcome.error), m_clock);
    } else {
        setScratchLines({}); // the search has read the script
        ui::Guarded(
            this, where,
            [&] {
                tab_result_page->showEmpty();
                for (const std::u16string& text : outcome.diagnostics)
                    ui::ShowPlainMessage(this, QString::fromStdU16String(text));
                const int found = outcome.found;
                if (found == 0) {
                    search::CommitSearch(S, outcome);
                    lcd_total->setValue(QStringLiteral("0"));
                    ui::ShowMessage(this, U8(results::kNoResultText), U8(results::kNoticeCaption), ui::Icon::Error);
                } else {
                    KeepFoundRecords(outcome);
                    const int limit = results::DisplayLimit(S.FLAG_RECOMMEND, JCUST.view_recno, JCUST.recommend_recno);
                    ui::ShowMessage(this, U8(results::FoundMessageText(found, limit)), U8(results::kNoticeCaption),
                                    ui::Icon::Information);
                }
            },
            m_clock);
    }
    const bool cancelled = m_search->cancelled() || outcome.status == Status::Cancelled;
    m_search->end();
    EnableConditionInputs(true);
    if (cancelled) {
        // Switching the inputs on resets the user setting's ranges; a search that did not
        // happen leaves them as the member set them.
        edit_grp6_s1->setValue(m_rangesBeforeSearch[0]);
        edit_grp6_e1->setValue(m_rangesBeforeSearch[1]);
        edit_grp6_s2->setValue(m_rangesBeforeSearch[2]);
        edit_grp6_e2->setValue(m_rangesBeforeSearch[3]);
    }
}

void Tfrm_main::grid_viewdataClickCell(int ARow, int ACol)
{
    if (ARow <= 0)
        tab_result_page->sortByHeader(ACol);
}

void Tfrm_main::btn_saveClick()
{
    m_save.save(grid_viewdata->combinationColumn(), [this](const QStringList& lines) { setScratchLines(lines); });
}
