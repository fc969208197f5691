/*
 * Builds the recommend_get and recommend_send request addresses from a member record and runs both
 * exchanges through Fetch. GetRecommendation turns each Fetch outcome into a RecommendGetResult
 * and hands fetched bytes to ReadRecommendGetAnswer. SendRecommendation first checks
 * ReportsShownLines, then builds its address from memoSend and empties the list before the
 * transfer starts.
 */
#include "recommend.h"

#include "checksum.h"
#include "codec.h"
#include "login.h"
#include "transfer.h"

#include <QUrl>

namespace server {
namespace {
// Percent-encodes value, leaving unreserved characters and those listed in keep as they are; the
// result is pure ASCII, so reading it as Latin-1 keeps it unchanged.
QString Encoded(const QString& value, const QByteArray& keep = {})
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}
} // namespace

QString RecommendGetPlainText(const TCUST_INFO& rec)
{
    // For recommend_johap_no 12 the text starts "12|", followed by ChecksumText of key_crc.
    return QString::number(rec.recommend_johap_no) + QLatin1Char('|') + ChecksumText(rec.key_crc);
}

QString RecommendGetUrl(const QString& baseUrl, const TCUST_INFO& rec, const QString& key)
{
    return baseUrl + QStringLiteral("/recommend_get.php?key=") + MakeRequestKey(RecommendGetPlainText(rec), key);
}

QString JoinShownLines(const QStringList& shownLines)
{
    return shownLines.join(QLatin1Char('/'));
}

QString RecommendSendUrl(const QString& baseUrl, const TCUST_INFO& rec, const QStringList& shownLines)
{
    // Only login_id and the joined list pass through Encoded; the two numbers are digits with at
    // most a minus sign, and the '|' separators stay literal.
    return baseUrl + QStringLiteral("/recommend_send.php?key=") + Encoded(rec.login_id) + QLatin1Char('|') +
           QString::number(rec.recommend_johap_no) + QLatin1Char('|') + QString::number(rec.cut_lotto_no) +
           QLatin1Char('|') + Encoded(JoinShownLines(shownLines), QByteArrayLiteral(",/"));
}

RecommendGetResult GetRecommendation(const Endpoint& endpoint, const TCUST_INFO& rec, const TransferWatch& watch)
{
    const FetchResult answer =
        Fetch(endpoint, RecommendGetUrl(endpoint.baseUrl, rec, endpoint.sharedKey), RecommendScratchFileName(), watch);
    RecommendGetResult r;
    switch (answer.status) {
    case FetchResult::Status::Fetched:
        r = ReadRecommendGetAnswer(answer.body);
        break;
    case FetchResult::Status::TransferFailed:
        r.status = RecommendGetResult::Status::DownloadFailed;
        r.reason = answer.reason;
        break;
    case FetchResult::Status::NoAnswerFile:
        r.status = RecommendGetResult::Status::NoAnswerFile;
        r.reason = answer.reason;
        break;
    case FetchResult::Status::Unreadable:
        r.status = RecommendGetResult::Status::AnswerUnreadable;
        r.reason = answer.reason;
        break;
    }
    // Copied for every status, including Answered, so how the transfer ended can always be logged.
    r.transfer = answer.transfer;
    return r;
}

RecommendGetResult ReadRecommendGetAnswer(const QByteArray& fileBytes)
{
    RecommendGetResult r;
    const QStringList lines = AnswerLinesFromBytes(fileBytes);
    if (lines.isEmpty()) {
        r.status = RecommendGetResult::Status::AnswerUnreadable;
        r.reason = QStringLiteral("recommend_get answered no line");
        return r;
    }
    r.status = RecommendGetResult::Status::Answered;
    // Later lines are ignored; a first line such as "abc" gives recno 0.
    r.recno = ToIntDef(lines.at(0), 0);
    return r;
}

bool ReportsShownLines(const TCUST_INFO& rec, bool packageLoaded, bool flagRecommend)
{
    return rec.file_id > 0 && packageLoaded && rec.recommend_recno > 0 && flagRecommend;
}

RecommendSendResult SendRecommendation(const Endpoint& endpoint, const TCUST_INFO& rec, bool packageLoaded,
                                       bool flagRecommend, QStringList& memoSend, const TransferWatch& watch)
{
    RecommendSendResult r;
    if (!ReportsShownLines(rec, packageLoaded, flagRecommend))
        return r;
    // The address is built from memoSend before it is cleared. Clearing comes before the transfer,
    // so the list is emptied even when the report fails.
    const QString url = RecommendSendUrl(endpoint.baseUrl, rec, memoSend);
    memoSend.clear();
    const FetchResult answer = Fetch(endpoint, url, RecommendScratchFileName(), watch);
    r.transfer = answer.transfer;
    // NoAnswerFile and Unreadable also count as Sent: the answer's content is never used, only
    // whether the transfer itself succeeded.
    r.status = answer.status == FetchResult::Status::TransferFailed ? RecommendSendResult::Status::Failed
                                                                    : RecommendSendResult::Status::Sent;
    return r;
}

} // namespace server
