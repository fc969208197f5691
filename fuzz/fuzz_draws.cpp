// Fuzz target: the reader of a member's draws file.
//
// Input: the bytes of a "draws.csv".
// Invariants: the reader either refuses the text, naming a fault (with a line number within the
// text's lines, or 0) and keeping no draws, or reads draws whose numbers are ascending, all in
// 1..45 and different from the bonus, and whose draw numbers rise by one from a number of at least 1;
// writing those draws out in the format and reading them back gives the same draws. Anything else
// (a crash, a sanitizer report, a violated check) is a bug.

#include "fuzz_target.h"

#include "draws.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const draws::DrawsRead read = draws::ReadDrawsCsv(text);
    if (!read.ok()) {
        Check(read.draws.empty());
        Check(read.fault.line >= 0 &&
              read.fault.line <= static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
        Check(!read.fault.Message().empty() && read.fault.Message().find('\n') == std::string::npos);
        Check(!read.fault.KoreanMessage().empty());
        return 0;
    }
    Check(!read.draws.empty());
    std::string again = "draw,n1,n2,n3,n4,n5,n6,bonus\n";
    for (std::size_t i = 0; i < read.draws.size(); ++i) {
        const draws::Draw& d = read.draws[i];
        Check(d.round >= 1 && (i == 0 || d.round == read.draws[i - 1].round + 1));
        Check(std::is_sorted(d.numbers.begin(), d.numbers.end()));
        Check(std::adjacent_find(d.numbers.begin(), d.numbers.end()) == d.numbers.end());
        Check(d.numbers.front() >= 1 && d.numbers.back() <= 45 && d.bonus >= 1 && d.bonus <= 45);
        Check(std::find(d.numbers.begin(), d.numbers.end(), d.bonus) == d.numbers.end());
        again += std::to_string(d.round);
        for (std::uint8_t n : d.numbers)
            again += ',' + std::to_string(n);
        again += ',' + std::to_string(d.bonus) + '\n';
    }
    const draws::DrawsRead back = draws::ReadDrawsCsv(again);
    Check(back.ok() && back.draws == read.draws);
    return 0;
}
