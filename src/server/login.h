#pragma once
// The login exchange: request address, answer classification and the filling of the session
// record from the answer. The login window calls these and shows what they return.

#include "expected.h"
#include "struct.h"
#include "transfer.h"

#include <QString>
#include <QStringList>

namespace server {

// Texts the login window shows (status line and message boxes).
inline QString StatusEnterIdAndPassword()
{
    return QStringLiteral("아이디와 비밀번호를 입력하세요.");
}
inline QString StatusConnecting()
{
    return QStringLiteral("서버와 연결중입니다.");
}
inline QString ServerProblemText()
{
    return QStringLiteral("서버 문제로 잠시후 시도하시기 바랍니다.");
}
inline QString ApplyFirstText()
{
    return QStringLiteral("홈페이지에서 [프로그램 사용 신청]후 이용하여 주세요.");
}
inline QString WrongPasswordText()
{
    return QStringLiteral("가입된 회원이 아니거나 패스워드가 틀립니다.");
}
inline QString NoticeCaption()
{
    return QStringLiteral("알림");
}
inline QString ErrorCaption()
{
    return QStringLiteral("오류");
}

// Name of the login's scratch file in the member's folder (session::MemberFolder).
inline QString LoginScratchFileName()
{
    return QStringLiteral("temp.tmp");
}

// Plain text "id|pw|%.8x(crc)".
QString LoginPlainText(const QString& id, const QString& pw, quint32 crc);
// baseUrl + "/pg_login_check_new.php?key=" + MakeRequestKey(plain text, key).
QString LoginRequestUrl(const QString& baseUrl, const QString& id, const QString& pw, quint32 crc, const QString& key);

// An error answer: line 1 contains "ERROR:" (exact case, anywhere). Tested on the raw line.
bool IsErrorAnswer(const QString& line1);
// What the status line shows once an answer was read: line 1 with every "ERROR:" removed.
QString AnswerStatusText(const QString& line1);

// Classification of an error answer: the word found last in the order of tests
// "신청후", "틀립니다", "접근이", "탈퇴한" decides; none of them is a server problem.
enum class LoginErrorKind { ServerProblem, ApplyFirst, WrongPassword };
LoginErrorKind ClassifyLoginError(const QString& line1);
// The message box text for a kind (caption NoticeCaption(), warning icon). ApplyFirst also opens
// the service's home page.
QString LoginErrorMessage(LoginErrorKind kind);

// Applies a read answer to the record: writes the login defaults (session::ApplyLoginDefaults),
// then, unless the answer is empty or an error answer, fills the record from line 1 (and line 2
// for levels 3 and 5). A missing line, piece or value, or a line that is not hexadecimal, ends the
// filling at once and keeps what was filled so far. loginId is the id as sent (blanks removed).
void ApplyLoginAnswer(const QStringList& lines, const QString& loginId, const QString& key, TCUST_INFO& rec);

// Reads a text file as lines (CR, LF or CRLF end a line; a final line end adds no empty line).
// A byte-order mark selects UTF-8 or UTF-16 (LE/BE). Without one the bytes are read as UTF-8; when
// they are not valid UTF-8, in the Korean Windows code page (949) that the service writes its
// plain-text answers in; when they are not valid there either, as Latin-1. Fails when the file
// cannot be opened or read, saying why in one line for error.log (never shown to the member).
base::Expected<QStringList, QString> ReadAnswerFile(const QString& path);
// The lines of an answer file's bytes, decoded and split as ReadAnswerFile does.
QStringList AnswerLinesFromBytes(const QByteArray& bytes);
// As ReadAnswerFile; an unreadable file gives no lines.
QStringList ReadAnswerFileLines(const QString& path);

// The whole exchange after the window has checked the boxes (steps from building the request up
// to filling the record): fetches the answer through "temp.tmp" in the member's folder and applies
// it. id and pw are the boxes' texts with blanks already removed; the checksum is taken from
// rec.key_crc; the address and key are the endpoint's.
struct LoginExchangeResult {
    enum class Outcome {
        NoAnswer,    // download failed or no answer file: record untouched
        EmptyAnswer, // answer had no line (or could not be read): defaults written
        ErrorAnswer, // "ERROR:" answer: defaults written; show LoginErrorMessage(errorKind)
        LoggedIn     // success answer (possibly short or malformed): close with mrYes
    } outcome = Outcome::NoAnswer;
    QString statusText;                                              // what the status line shows now
    LoginErrorKind errorKind = LoginErrorKind::ServerProblem;        // for ErrorAnswer
    FetchResult::Status fetch = FetchResult::Status::TransferFailed; // how the answer was fetched
    TransferStatus transfer;                                         // how the transfer ended
    QString reason;    // why there was no answer, or why it was unreadable
    QStringList lines; // the answer's lines as read
};
LoginExchangeResult RunLoginExchange(const Endpoint& endpoint, const QString& id, const QString& pw, TCUST_INFO& rec,
                                     const TransferWatch& watch = {});

} // namespace server
