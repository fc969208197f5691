#pragma once
// The recommendation exchange: how many package combinations may be shown (recommend_get) and the
// report of the combinations shown (recommend_send). Both use the scratch file "get.tmp".

#include "struct.h"
#include "transfer.h"

#include <QString>
#include <QStringList>

namespace server {

inline QString RecommendScratchFileName()
{
    return QStringLiteral("get.tmp");
}
// Shown (caption "알림", warning icon) when recommend_get fails or its answer is unreadable.
inline QString RecommendServerProblemText()
{
    return QStringLiteral("서버 문제로 잠시후 시도하시기 바랍니다.");
}

// Plain text "<recommend_johap_no>|<%.8x key_crc>".
QString RecommendGetPlainText(const TCUST_INFO& rec);
// baseUrl + "/recommend_get.php?key=" + MakeRequestKey(plain text, key).
QString RecommendGetUrl(const QString& baseUrl, const TCUST_INFO& rec, const QString& key);

// The combination texts joined by "/" (none after the last).
QString JoinShownLines(const QStringList& shownLines);
// baseUrl + "/recommend_send.php?key=<login_id>|<recommend_johap_no>|<cut_lotto_no>|<list>". Every
// value is percent-encoded except unreserved characters and, in the list, "," and "/", so a
// service that decodes the query sees the values unchanged.
QString RecommendSendUrl(const QString& baseUrl, const TCUST_INFO& rec, const QStringList& shownLines);

struct RecommendGetResult {
    bool ok = false; // false: show RecommendServerProblemText()
    int recno = 0;   // the new recommend_recno (0 on every failure and for a non-integer line)
    enum Status { Answered, DownloadFailed, NoAnswerFile, AnswerUnreadable } status = DownloadFailed;
};
// What the bytes of a recommend_get answer file mean: Answered (ok) with the first line read
// leniently as an integer (0 when it is not one), or AnswerUnreadable when there is no line.
RecommendGetResult ReadRecommendGetAnswer(const QByteArray& fileBytes);
// Asks the service; "get.tmp" is deleted afterwards.
RecommendGetResult GetRecommendation(const QString& baseUrl, const TCUST_INFO& rec, const QString& key,
                                     const TransferWatch& watch = {});

// Whether the shown combinations are reported: file_id > 0, the package is loaded,
// recommend_recno > 0 and flagRecommend is true (they came from the package).
bool ReportsShownLines(const TCUST_INFO& rec, bool packageLoaded, bool flagRecommend);
// Reports the shown combinations when ReportsShownLines holds; memoSend is emptied whenever a
// report is made (it is the caller's list of shown lines). Returns true when a report was made and
// the service answered. Failures are silent.
bool SendRecommendation(const QString& baseUrl, const TCUST_INFO& rec, bool packageLoaded, bool flagRecommend,
                        QStringList& memoSend, const TransferWatch& watch = {});

} // namespace server
