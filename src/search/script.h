#pragma once
// The condition script read into lookup tables.
//
// Contract of ReadScript: takes the script's lines; returns the tables or throws ScriptError whose
// message names the 1-based line and the field. Rules: a group line is any line containing "group|";
// the N lines after it are its member lines, taken by position; other lines are skipped. Fields are
// split at "|" and list items at "," (empty pieces dropped, quotes respected). Our choices where the
// format leaves them open: a group whose N lines run past the end, a negative N, or a member line
// that itself contains "group|" is an error; number items outside 0..45 and positions outside 1..6
// are ignored; member bounds are clipped to 0..999 (a value outside that range never holds). A
// formula longer than kMaxFormulaLength is refused: the line is read, marked and listed in
// refusedFormulas (the search shows it as a formula error once and the line never holds).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace search {

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& what);
    int line; // 1-based
};

// The longest formula (a member line's field 0, blanks removed) that is evaluated. Evaluation costs
// grow with the length for every record of the table; a formula over six numbers needs far less.
constexpr std::size_t kMaxFormulaLength = 256;

struct MemberLine {
    bool numberSet[46] = {};       // flags indexed by number 0..45
    std::uint8_t positionMask = 0; // bit p-1 for position p (bits 0..5 read)
    int lo = 0, hi = -1;           // value range after clipping to 0..999 (lo > hi: never holds)
    int formulaIndex = 0;          // 0: number list, else 1-based index into formulas
    bool formulaRefused = false;   // too long: formulas holds only its beginning, for the message
};

struct Group {
    int n = 0;                        // member lines
    std::vector<std::uint8_t> accept; // indexed by count 0..n: 1 when the group passes
    int sequence = 0;
    int firstMember = 0; // index of its first member line
    int line = 0;        // 0-based index of the group line in the script
};

struct ScriptTables {
    int lineCount = 0;      // L
    int groupLineCount = 0; // G
    std::vector<Group> groups;
    std::vector<MemberLine> members;
    std::vector<std::u16string> formulas;     // rewritten texts
    std::vector<ScriptError> refusedFormulas; // one per refused formula, naming its line
    bool sumPending = false;                  // SUM_JOHAP_RESULT allocated but not yet zeroed

    bool holds(const MemberLine& m, long long value) const { return value >= m.lo && value <= m.hi; }
};

bool IsGroupLine(std::u16string_view line);
// Counts lines containing "group|".
int CountGroupLines(const std::vector<std::u16string>& lines);
ScriptTables ReadScript(const std::vector<std::u16string>& lines);
// A comma list read as a set of the numbers 0..45: each item read as a decimal integer
// (TryParseInt); an item that is not one marks 0, items outside 0..45 are ignored. Number-list member lines and the
// session's number lists read alike.
void NumberFlags(std::u16string_view list, bool flags[46]);
// The formula rewrite: [1]..[6] -> A..F, [전수] -> G, "/" -> " div ", then "%" -> " mod " when no
// "[" is left.
std::u16string RewriteFormula(std::u16string_view text);

} // namespace search
