// The main window's extraction request, its simple-combination extraction and the package download
// of the start timer.

#include "u_main.h"

#include "config.h"
#include "dialogs.h"
#include "display.h"
#include "package.h"
#include "recommend.h"
#include "u_menu3_mess.h"
#include "w_lcd.h"
#include "w_spinedit.h"

#include <QApplication>

namespace {

const QString kQuestionCaption = QStringLiteral("문의");
const QString kNoticeCaption = QStringLiteral("알림");
const QString kErrorCaption = QStringLiteral("오류");
const QString kTooFewPoolNumbersText =
    QStringLiteral("조합으로 구성할 숫자가 부족합니다.\n구성할 숫자를 다시 선택해주세요 !");
const QString kAllSixFromPoolText =
    QStringLiteral("전문가 추천번호는 개인적인 자료를 바탕으로 구성한것으로,\n항상 높은 로또당첨을 보장하지는 않습니다."
                   "\n\n전문가 추천번호로 조합을 구성하시겠습니까?");

// The hour-glass while a service request blocks the window.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void Tfrm_main::btn_processClick()
{
    bool isNumber = false;
    int poolCount = LCD991->value().toInt(&isNumber);
    if (!isNumber)
        poolCount = 0;
    if (poolCount < edit_sno->value()) {
        ui::ShowMessage(this, kTooFewPoolNumbersText, kQuestionCaption, ui::Icon::Error);
        return;
    }
    if (edit_sno->value() == 6 && edit_eno->value() == 6 &&
        ui::ShowMessage(this, kAllSixFromPoolText, kQuestionCaption, ui::Icon::Question, ui::Buttons::YesNo) !=
            ui::Answer::Yes)
        return;

    S.FLAG_RECOMMEND = false;
    if (JCUST.file_id > 0 && !S.RECOMMEND_JOHAP.empty()) {
        server::RecommendGetResult answer;
        {
            const BusyCursor busy;
            answer = server::GetRecommendation(server::ServiceBaseUrl(), JCUST, server::SharedKey());
        }
        JCUST.recommend_recno = answer.recno;
        if (!answer.ok)
            ui::ShowMessage(this, server::RecommendServerProblemText(), kNoticeCaption, ui::Icon::Warning);
    }
    const bool packageReady = JCUST.file_id > 0 && !S.RECOMMEND_JOHAP.empty() && JCUST.recommend_recno > 0;

    const session::LevelRights rights = session::RightsOf(JCUST.level);
    if (rights.choosesMode) {
        if (!packageReady)
            return;
        ui::Beep();
        int choice = Tfrm_message::mrCancel;
        {
            Tfrm_message dialog(this);
            choice = dialog.exec();
        }
        switch (choice) {
        case Tfrm_message::mrYes:
            RunConditionSearch();
            break;
        case Tfrm_message::mrNo:
            S.FLAG_RECOMMEND = true;
            RunPackageExtraction();
            break;
        case Tfrm_message::mrOk:
            S.FLAG_RECOMMEND = true;
            RunConditionSearch();
            break;
        default:
            break;
        }
    } else if (rights.packageExtraction) {
        if (!packageReady)
            return;
        S.FLAG_RECOMMEND = true;
        RunPackageExtraction();
    } else if (rights.conditionSearch) {
        RunConditionSearch();
    }
}

void Tfrm_main::RunPackageExtraction()
{
    search::CopyPackageToWorkingTable(S);
    const int limit = JCUST.recommend_recno;
    ui::ShowMessage(this, QString::fromStdString(results::FoundSampleMessageText(S.ALL_JOHAP_CNT, limit)),
                    kNoticeCaption, ui::Icon::Information);
    ShowResultSet();
    lcd_total->setValue(QString::number(S.ALL_JOHAP_CNT));
}

void Tfrm_main::DownloadPackage()
{
    S.RECOMMEND_JOHAP.clear();
    if (JCUST.file_id == 0)
        return;
    server::PackageDownload package;
    {
        const BusyCursor busy;
        package = server::DownloadPackage(server::ServiceBaseUrl(), JCUST.file_id);
    }
    switch (package.status) {
    case server::PackageDownload::Ok:
        S.RECOMMEND_JOHAP.assign(package.records.begin(), package.records.end());
        return;
    case server::PackageDownload::UnpackFailed:
        JCUST.file_id = 0;
        break;
    case server::PackageDownload::DownloadFailed:
        break;
    }
    ui::ShowMessage(this, server::PackageFailedText(), kErrorCaption, ui::Icon::Error);
}
