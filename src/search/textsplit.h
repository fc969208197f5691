#pragma once
// Text splitting shared by the condition script, the session's number lists and the login answer.
// Texts are sequences of 16-bit code units.

#include <string>
#include <string_view>
#include <vector>

namespace search {

// Splits text at any character of `separators` (extended by NUL, CR, LF, ' and "), after skipping
// leading characters of `skip` (extended by CR and LF) at the start of every piece. A stretch between
// a pair of equal quotes (' or ") is never split; the quotes stay in the piece. Empty pieces are
// dropped. Appends the pieces to `out` (which is not cleared) and returns how many it appended.
int SplitAtChars(std::u16string_view separators, std::u16string_view skip, std::u16string_view text,
                 std::vector<std::u16string>& out);

// Blanks (spaces) removed.
std::u16string RemoveBlanks(std::u16string_view text);

// Reads a whole text as a 32-bit signed decimal integer: leading blanks (U+0020), an optional "-",
// then decimal digits and nothing else. No "+", no trailing blanks, no hexadecimal form. Returns
// false when the text is not such a number or does not fit.
bool TryParseInt(std::u16string_view text, int& value);

// An ASCII/UTF-8 rendering of a 16-bit text, for messages and error texts.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

} // namespace search
