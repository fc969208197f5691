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
    enum class Status {
        Answered,         // the first line was read (recno: 0 when it is not an integer)
        DownloadFailed,   // the transfer failed: show RecommendServerProblemText()
        NoAnswerFile,     // the transfer left no file: nothing is shown
        AnswerUnreadable, // the file could not be read or has no line: show RecommendServerProblemText()
    } status = Status::DownloadFailed;
    int recno = 0;           // the new recommend_recno (0 unless Answered with an integer line)
    TransferStatus transfer; // how the transfer ended
    QString reason;          // why, when not Answered
    // The member is told of a server problem (caption "알림", warning icon).
    bool ShowsServerProblem() const { return status == Status::DownloadFailed || status == Status::AnswerUnreadable; }
};
// What the bytes of a recommend_get answer file mean: Answered with the first line read leniently
// as an integer (0 when it is not one), or AnswerUnreadable when there is no line.
RecommendGetResult ReadRecommendGetAnswer(const QByteArray& fileBytes);
// Asks the service through "get.tmp", which is deleted afterwards.
RecommendGetResult GetRecommendation(const Endpoint& endpoint, const TCUST_INFO& rec, const TransferWatch& watch = {});

// Whether the shown combinations are reported: file_id > 0, the package is loaded,
// recommend_recno > 0 and flagRecommend is true (they came from the package).
bool ReportsShownLines(const TCUST_INFO& rec, bool packageLoaded, bool flagRecommend);
struct RecommendSendResult {
    enum class Status {
        NotReported, // ReportsShownLines did not hold: no request, memoSend untouched
        Sent,        // the service took the report (its answer is read and discarded)
        Failed,      // the report was not taken (transfer says why); nobody is told
    } status = Status::NotReported;
    TransferStatus transfer;
};
// Reports the shown combinations through "get.tmp" when ReportsShownLines holds; memoSend (the
// caller's list of shown lines) is emptied whenever a report is made.
RecommendSendResult SendRecommendation(const Endpoint& endpoint, const TCUST_INFO& rec, bool packageLoaded,
                                       bool flagRecommend, QStringList& memoSend, const TransferWatch& watch = {});

} // namespace server
