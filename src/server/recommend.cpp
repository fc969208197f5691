#include "recommend.h"

#include "checksum.h"
#include "codec.h"
#include "login.h"
#include "paths.h"
#include "transfer.h"

#include <QFile>
#include <QUrl>

namespace server {
namespace {
QString Encoded(const QString& value, const QByteArray& keep = {})
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}
} // namespace

QString RecommendGetPlainText(const TCUST_INFO& rec)
{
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
    return baseUrl + QStringLiteral("/recommend_send.php?key=") + Encoded(rec.login_id) + QLatin1Char('|') +
           QString::number(rec.recommend_johap_no) + QLatin1Char('|') + QString::number(rec.cut_lotto_no) +
           QLatin1Char('|') + Encoded(JoinShownLines(shownLines), QByteArrayLiteral(",/"));
}

RecommendGetResult GetRecommendation(const QString& baseUrl, const TCUST_INFO& rec, const QString& key,
                                     const TransferWatch& watch)
{
    RecommendGetResult r;
    const QString scratch = session::MemberFile(RecommendScratchFileName());
    if (DownloadToFile(RecommendGetUrl(baseUrl, rec, key), scratch, watch) != 0) {
        r.status = RecommendGetResult::DownloadFailed;
        return r;
    }
    if (!QFile::exists(scratch)) {
        r.ok = true;
        r.status = RecommendGetResult::NoAnswerFile;
        return r;
    }
    const std::optional<QByteArray> bytes = TakeScratchFile(scratch);
    if (!bytes) {
        r.status = RecommendGetResult::AnswerUnreadable;
        return r;
    }
    return ReadRecommendGetAnswer(*bytes);
}

RecommendGetResult ReadRecommendGetAnswer(const QByteArray& fileBytes)
{
    RecommendGetResult r;
    const QStringList lines = AnswerLinesFromBytes(fileBytes);
    if (lines.isEmpty()) {
        r.status = RecommendGetResult::AnswerUnreadable;
        return r;
    }
    r.ok = true;
    r.status = RecommendGetResult::Answered;
    r.recno = ToIntDef(lines.at(0), 0);
    return r;
}

bool ReportsShownLines(const TCUST_INFO& rec, bool packageLoaded, bool flagRecommend)
{
    return rec.file_id > 0 && packageLoaded && rec.recommend_recno > 0 && flagRecommend;
}

bool SendRecommendation(const QString& baseUrl, const TCUST_INFO& rec, bool packageLoaded, bool flagRecommend,
                        QStringList& memoSend, const TransferWatch& watch)
{
    if (!ReportsShownLines(rec, packageLoaded, flagRecommend))
        return false;
    const QString url = RecommendSendUrl(baseUrl, rec, memoSend);
    memoSend.clear();
    const QString scratch = session::MemberFile(RecommendScratchFileName());
    const bool sent = DownloadToFile(url, scratch, watch) == 0;
    QFile::remove(scratch);
    return sent;
}

} // namespace server
