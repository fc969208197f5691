#include "login.h"

#include "Parser.h"
#include "checksum.h"
#include "codec.h"
#include "transfer.h"

#include <QFile>
#include <QStringDecoder>

namespace server {
namespace {

const QString kErrorTag = QStringLiteral("ERROR:");
const QString kBreakTag = QStringLiteral("<br>");

// Decodes a scrambled answer line into its text with "<br>" removed; nullopt when not hexadecimal.
std::optional<QString> DecodeAnswerText(const QString& line, const QString& key, bool removeBlanks)
{
    std::optional<QString> scrambled = ReadAnswerLine(line, key);
    if (!scrambled)
        return std::nullopt;
    QString text = DecodeUtf8Text(*scrambled);
    if (removeBlanks)
        text = RemoveBlanks(text);
    text.remove(kBreakTag, Qt::CaseSensitive);
    return text;
}

// Splits an item "name:value" and returns the value; nullopt when there is none.
std::optional<QString> ItemValue(const QString& item)
{
    QStringList parts;
    // SplitAtChars drops empty pieces and does not split inside quotes, so "a:b:c" gives "b" and
    // "name:" gives nullopt.
    SplitAtChars(u":", u"", item, parts);
    if (parts.size() < 2)
        return std::nullopt;
    return parts.at(1);
}

// Fills rec from a success answer; returns at the first missing or unreadable value.
void FillFromSuccessAnswer(const QStringList& lines, const QString& loginId, const QString& key, TCUST_INFO& rec)
{
    TParser parser;
    parser.setCaseSensitive(false);

    const std::optional<QString> line1 = DecodeAnswerText(lines.at(0), key, false);
    if (!line1)
        return;
    parser.setDividingString(QStringLiteral("|"));
    parser.setStringToParse(*line1);
    // pieces refers into the parser's own list and is valid only until the next setStringToParse,
    // which is why the line-2 list below is a copy.
    const QStringList& pieces = parser.Strings();

    rec.login_id = loginId;
    if (pieces.size() < 1)
        return;
    rec.username = pieces.at(0);
    if (pieces.size() < 2)
        return;
    rec.nickname = pieces.at(1);
    if (pieces.size() < 3)
        return;
    // An unreadable level becomes 2, which takes neither the level 4/5 branch nor the line-2
    // items.
    rec.level = ToIntDef(pieces.at(2), 2);
    if (pieces.size() < 4)
        return;
    rec.view_recno = ToIntDef(pieces.at(3), 0);
    // Only levels 4 and 5 read pieces 5 and 6. For example, "u|n|4|10|77|3" sets file_id 77 and
    // recommend_johap_no 3.
    if (rec.level == 4 || rec.level == 5) {
        if (pieces.size() < 5)
            return;
        rec.file_id = ToIntDef(pieces.at(4), 0);
        if (pieces.size() < 6)
            return;
        rec.recommend_johap_no = ToIntDef(pieces.at(5), 0);
    }

    if (lines.size() < 2)
        return;
    const std::optional<QString> line2 = DecodeAnswerText(lines.at(1), key, true);
    if (!line2)
        return;
    parser.setDividingString(QStringLiteral("\n"));
    parser.setStringToParse(*line2);
    const QStringList items = parser.Strings();
    // With fewer than five items, or a level other than 3 or 5, the record keeps the line-1
    // values, including its view_recno.
    if (items.size() < 5 || (rec.level != 3 && rec.level != 5))
        return;

    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::optional<QString> value = ItemValue(items.at(i));
        // Items 0 to 3 and item 5 need a value; item 4 may lack one, and it then counts as off.
        switch (i) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 5:
            if (!value)
                return;
            break;
        default:
            break;
        }
        switch (i) {
        case 0:
            rec.fix_no = *value;
            break;
        case 1:
            rec.cool_no = *value;
            break;
        case 2:
            rec.best_no = *value;
            break;
        case 3:
            rec.view_recno = ToIntDef(*value, 0);
            break;
        case 4:
            rec.view_fix_cool_no = value && value->toUpper() == QStringLiteral("ON");
            break;
        case 5:
            // For example, "cut:12" sets cut_lotto_no to 12, and an unreadable value sets 0.
            rec.cut_lotto_no = ToIntDef(RemoveBlanks(*value), 0);
            break;
        default:
            break; // later items carry nothing the program uses
        }
    }
}

} // namespace

QString LoginPlainText(const QString& id, const QString& pw, quint32 crc)
{
    // For example, id "a", password "b" and crc 0x1F give "a|b|0000001f".
    return id + QLatin1Char('|') + pw + QLatin1Char('|') + ChecksumText(crc);
}

QString LoginRequestUrl(const QString& baseUrl, const QString& id, const QString& pw, quint32 crc, const QString& key)
{
    return baseUrl + QStringLiteral("/pg_login_check_new.php?key=") + MakeRequestKey(LoginPlainText(id, pw, crc), key);
}

bool IsErrorAnswer(const QString& line1)
{
    return line1.contains(kErrorTag, Qt::CaseSensitive);
}

QString AnswerStatusText(const QString& line1)
{
    QString text = line1;
    text.remove(kErrorTag, Qt::CaseSensitive);
    return text;
}

LoginErrorKind ClassifyLoginError(const QString& line1)
{
    LoginErrorKind kind = LoginErrorKind::ServerProblem;
    // Later tests overwrite earlier ones, so a line holding both the first word and any of the
    // other three is WrongPassword.
    if (line1.contains(QStringLiteral("신청후")))
        kind = LoginErrorKind::ApplyFirst;
    if (line1.contains(QStringLiteral("틀립니다")) || line1.contains(QStringLiteral("접근이")) ||
        line1.contains(QStringLiteral("탈퇴한")))
        kind = LoginErrorKind::WrongPassword;
    return kind;
}

QString LoginErrorMessage(LoginErrorKind kind)
{
    switch (kind) {
    case LoginErrorKind::ApplyFirst:
        return ApplyFirstText();
    case LoginErrorKind::WrongPassword:
        return WrongPasswordText();
    case LoginErrorKind::ServerProblem:
        // Leaving the switch means any other value also gets the server-problem text.
        break;
    }
    return ServerProblemText();
}

void ApplyLoginAnswer(const QStringList& lines, const QString& loginId, const QString& key, TCUST_INFO& rec)
{
    // The defaults come first, so error and empty answers still leave the record in its default
    // state.
    session::ApplyLoginDefaults(rec);
    if (lines.isEmpty() || IsErrorAnswer(lines.at(0)))
        return;
    FillFromSuccessAnswer(lines, loginId, key, rec);
}

base::Expected<QStringList, QString> ReadAnswerFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return base::Because(QStringLiteral("%1 not opened: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return base::Because(QStringLiteral("%1 not read: %2").arg(path, f.errorString()));
    return AnswerLinesFromBytes(bytes);
}

QStringList AnswerLinesFromBytes(const QByteArray& bytes)
{
    QStringList lines;
    QString text;
    // A byte-order mark is stripped before decoding. After the UTF-8 mark, the lenient fromUtf8 is
    // used, so invalid bytes there do not lead to the fallbacks.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        text = dec(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        text = dec(bytes.mid(2));
    } else {
        // A stateless decoder treats a sequence cut off at the end as an error instead of holding
        // it for a later call.
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = dec(bytes);
        if (dec.hasError())
            text = DecodeKoreanCodePage(bytes).value_or(QString::fromLatin1(bytes));
    }

    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // For example, "a\r\nb\n\nc" gives "a", "b", "" and "c"; a CR followed by LF counts as one
        // line end.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // Text after the last line end becomes the last line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QStringList ReadAnswerFileLines(const QString& path)
{
    return ReadAnswerFile(path).value_or(QStringList());
}

LoginExchangeResult RunLoginExchange(const Endpoint& endpoint, const QString& id, const QString& pw, TCUST_INFO& rec,
                                     const TransferWatch& watch)
{
    LoginExchangeResult result;
    const FetchResult answer =
        Fetch(endpoint, LoginRequestUrl(endpoint.baseUrl, id, pw, rec.key_crc, endpoint.sharedKey),
              LoginScratchFileName(), watch);
    result.fetch = answer.status;
    result.transfer = answer.transfer;
    // This returns before ApplyLoginAnswer, so the record keeps whatever it held.
    if (answer.status == FetchResult::Status::TransferFailed || answer.status == FetchResult::Status::NoAnswerFile) {
        result.outcome = LoginExchangeResult::Outcome::NoAnswer;
        result.statusText = ServerProblemText();
        result.reason = answer.reason;
        return result;
    }
    // An answer file that cannot be read counts as one without lines.
    if (answer.status == FetchResult::Status::Unreadable)
        result.reason = answer.reason;
    const QStringList lines = AnswerLinesFromBytes(answer.body);

    ApplyLoginAnswer(lines, id, endpoint.sharedKey, rec);
    result.lines = lines;
    if (lines.isEmpty()) {
        result.outcome = LoginExchangeResult::Outcome::EmptyAnswer;
        result.statusText = ServerProblemText();
        return result;
    }
    result.statusText = AnswerStatusText(lines.at(0));
    if (IsErrorAnswer(lines.at(0))) {
        result.outcome = LoginExchangeResult::Outcome::ErrorAnswer;
        result.errorKind = ClassifyLoginError(lines.at(0));
        return result;
    }
    result.outcome = LoginExchangeResult::Outcome::LoggedIn;
    return result;
}

} // namespace server
