#pragma once
// The number pool's rules: its count, the right-click menu's band actions, the expert numbers and
// the decisions of the expert-number button. Item i of the pool stands for the number i + 1.

#include <QString>

#include <array>
#include <vector>

namespace conditions {

using Pool = std::array<bool, 45>;

int PoolCount(const Pool& pool);

// PopupMenu1 item tags.
enum PoolMenuTag {
    kTagSelectAll = 1,
    kTagClearAll = 2,
    kTagBand1 = 3,
    kTagBand10 = 4,
    kTagBand20 = 5,
    kTagBand30 = 6,
    kTagBand40 = 7
};

// Tag 1 checks everything, 2 unchecks everything, 3..7 toggle each item of the band 01-09, 10-19,
// 20-29, 30-39, 40-45; any other tag changes nothing.
void ApplyPoolMenuAction(Pool& pool, int tag);

// The numbers 1..45 named by an expert-number text: split at commas and line breaks (quoted
// separators do not split, empty pieces are skipped), each piece read as a decimal integer (leading
// blanks allowed; 0 when it is not a whole decimal number); values outside 1..45 are dropped. Order and repeats are
// kept.
std::vector<int> ExpertNumbers(const QString& best_no);

// Checks the items of the expert numbers; nothing is unchecked.
void CheckExpertNumbers(Pool& pool, const QString& best_no);

// The pool as the window first shows it: only the expert numbers when there are any, else all.
Pool InitialPool(const QString& best_no);

// What btn_best_noClick does before touching the pool.
enum class ExpertButtonStep {
    Ignore,            // level 4: nothing at all
    NoExpertNumbers,   // show kNoExpertNumbersText and stop
    AskWhetherToClear, // ask kClearAndSetExpertText; Yes clears the pool first
};
ExpertButtonStep ExpertButtonPlan(int level, const QString& best_no);

inline const QString kNoticeCaption = QStringLiteral("알림");
inline const QString kNoExpertNumbersText = QStringLiteral("전문가 추천번호가 없는 상태입니다.");
inline const QString kClearAndSetExpertText = QStringLiteral(
    "이전의 모든 번호를 지우고 전문가 추천번호로 설정하시겠습니까?\n[예 : 지우기]  [아니오 : 기존번호유지]");
inline const QString kExpertNumbersSetText = QStringLiteral("전문가 번호가 설정되었습니다.!!");

} // namespace conditions
