#pragma once
// What the result display and the condition search say and how the shown rows are ordered:
// the display limit, the count texts of the messages and the header sort of the result grid.

#include "sample.h"

#include <cstdint>
#include <string>
#include <vector>

namespace results {

// The most records one extraction may show: recommend_recno for package extractions, view_recno
// otherwise.
std::int32_t DisplayLimit(bool flagRecommend, std::int32_t viewRecno, std::int32_t recommendRecno);

// A count with thousands separators and no decimals: 8145060 -> "8,145,060", -1234 -> "-1,234".
std::string GroupedCount(long long value);

// Message texts (UTF-8). The found message is the short form when found <= limit, else the form
// that says a random sample of `limit` is shown; the package extraction always uses the long form.
std::string FoundMessageText(long long found, long long limit);
std::string FoundSampleMessageText(long long found, long long limit);
extern const char* const kNoResultText;         // nothing met the conditions
extern const char* const kCheckFixedAbsentText; // expert setting without fixed or long-absent numbers
extern const char* const kSavedText;            // the result file was written
extern const char* const kNoticeCaption;        // "알림"
extern const char* const kErrorCaption;         // "오류"
extern const char* const kSaveDialogTitle;
extern const char* const kSaveDialogFilter; // Qt file-dialog filter syntax
extern const char* const kSaveDialogSuffix;

// Header sort. A click on the current sort column while it is ascending sorts descending; every
// other click sorts ascending. `sortColumn` < 0: nothing sorted yet.
bool NextSortAscending(int sortColumn, bool sortAscending, int clickedColumn);
// Sorts the rows by one column: the sum (column 1) by value, the others as text. Rows with equal
// keys keep their relative order.
void SortRows(std::vector<ResultRow>& rows, int column, bool ascending);

} // namespace results
