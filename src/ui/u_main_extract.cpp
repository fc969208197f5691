// The main window's extraction request, its simple-combination extraction and the package download
// of the start timer. The two service requests run on ui::ServiceCalls; the request and the start
// go on with their next steps when the answer is handed back.

#include "u_main.h"

#include "dialogs.h"
#include "display.h"
#include "errorreport.h"
#include "extractionui.h"
#include "w_lcd.h"
#include "w_resultpage.h"
#include "w_tabpanel.h"

#include <QLabel>

void Tfrm_main::btn_processClick()
{
    if (m_request->waiting() || m_search->running() || m_downloading)
        return; // one extraction request at a time, and not before the package has arrived
    conditions::ExtractionState state;
    state.level = JCUST.level;
    state.fileId = JCUST.file_id;
    state.packageLoaded = !S.RECOMMEND_JOHAP.empty();
    state.poolCount = conditions::PoolCount(readPool());
    state.edit_sno = edit_sno->value();
    state.edit_eno = edit_eno->value();
    m_request->start(state);
}

void Tfrm_main::RunExtractionStep(conditions::ExtractionStep step)
{
    using Step = conditions::ExtractionStep;
    if (step == Step::PackageSample || step == Step::PackageSearch)
        S.FLAG_RECOMMEND = true;
    if (step == Step::PackageSample)
        return RunPackageExtraction();
    if (step == Step::ConditionSearch || step == Step::PackageSearch)
        return RunConditionSearch();
    // Unavailable: the button does nothing; the line in its foot says why, without a box.
    const QString why = ui::NoExtractionText(JCUST.level, JCUST.file_id, !S.RECOMMEND_JOHAP.empty());
    setLiveCountText(why);
    lbl_live_count->setToolTip(why);
    lbl_live_count->show();
}

void Tfrm_main::RunPackageExtraction()
{
    tab_result->setCurrentIndex(kResultTab);
    search::CopyPackageToWorkingTable(S);
    const int limit = JCUST.recommend_recno;
    ui::ShowMessage(this, QString::fromStdString(results::FoundSampleMessageText(S.ALL_JOHAP_CNT, limit)),
                    QStringLiteral("알림"), ui::Icon::Information);
    ShowResultSet();
    lcd_total->setValue(QString::number(S.ALL_JOHAP_CNT));
}

void Tfrm_main::DownloadPackage()
{
    search::LoadPackage(S, search::ByteArray());
    if (JCUST.file_id == 0)
        return;
    m_downloading = true;
    m_processHold.hold(true);
    ui::ShowTransferCursor(true);
    tab_result_page->armProgress(QStringLiteral("간편 조합 받는 중"), false);
    m_services->downloadPackage(m_endpoint, JCUST.file_id);
}

void Tfrm_main::PackageDownloaded(const server::PackageDownload& package, std::exception_ptr error)
{
    m_downloading = false;
    tab_result_page->disarmProgress();
    ui::ShowTransferCursor(false);
    m_processHold.hold(false);
    if (m_closePending)
        return; // closed once the transfers are idle
    if (error)
        return ui::ReportException(this, QStringLiteral("DownloadPackage"), error, m_clock);
    if (!package.reason.isEmpty())
        ui::LogError(QStringLiteral("DownloadPackage"), package.reason, m_clock);
    if (package.status == server::PackageDownload::Status::Ok)
        return search::LoadPackage(S, search::ByteArray(package.records.begin(), package.records.end()));
    if (package.status == server::PackageDownload::Status::UnpackFailed)
        JCUST.file_id = 0;
    ui::ShowMessage(this, server::PackageFailedText(), QStringLiteral("오류"), ui::Icon::Error);
}
