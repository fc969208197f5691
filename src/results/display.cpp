#include "display.h"

#include <algorithm>

namespace results {

const char* const kNoResultText =
    "검색결과 해당 조건에 만족하는 조합이 존재하지 않습니다.\n\n조건을 다시 조정해 주세요!";
const char* const kCheckFixedAbsentText = "[당번수/장기미출수]를 확인하세요.!!";
const char* const kSavedText = "추출된 자료가 저장되었습니다.";
const char* const kNoticeCaption = "알림";
const char* const kErrorCaption = "오류";
const char* const kSaveDialogTitle = "추출 자료 저장";
const char* const kSaveDialogFilter = "텍스트 파일 (*.txt)";
const char* const kSaveDialogSuffix = "txt";

std::int32_t DisplayLimit(bool flagRecommend, std::int32_t viewRecno, std::int32_t recommendRecno)
{
    return flagRecommend ? recommendRecno : viewRecno;
}

std::string GroupedCount(long long value)
{
    // Work on the magnitude as unsigned so that the most negative value is formatted too.
    const bool negative = value < 0;
    unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        out += ',';
        out.append(digits, i, 3);
    }
    return negative ? "-" + out : out;
}

std::string FoundSampleMessageText(long long found, long long limit)
{
    return "[ " + GroupedCount(found) + " ]개의 조합이 검색되었습니다.\n\n이중에서 [ " + GroupedCount(limit) +
           " ]개의 자료를 무작위로 선택하여 표시합니다!";
}

std::string FoundMessageText(long long found, long long limit)
{
    if (found > limit)
        return FoundSampleMessageText(found, limit);
    return "[ " + GroupedCount(found) + " ]개의 조합이 검색되었습니다.";
}

bool NextSortAscending(int sortColumn, bool sortAscending, int clickedColumn)
{
    return !(sortColumn >= 0 && clickedColumn == sortColumn && sortAscending);
}

void SortRows(std::vector<ResultRow>& rows, int column, bool ascending)
{
    auto key = [column](const ResultRow& r) -> const std::string& {
        switch (column) {
        case 2:
            return r.oddEven;
        case 3:
            return r.lowHigh;
        case 4:
            return r.fixedAbsent;
        default:
            return r.combination;
        }
    };
    if (column == 1) {
        std::stable_sort(rows.begin(), rows.end(), [ascending](const ResultRow& a, const ResultRow& b) {
            return ascending ? a.sum < b.sum : b.sum < a.sum;
        });
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const ResultRow& a, const ResultRow& b) {
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
}

} // namespace results
