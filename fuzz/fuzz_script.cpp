// Fuzz target: the condition script reader and the scan, formulas included.
// Invariant: any text either reads into tables or raises ScriptError; a read script scans a small
// table (valid records and arbitrary bytes) without touching memory outside the engine's arrays,
// and the fused and the separate paths agree on every miss count.

#include "fuzz_target.h"

#include "engine.h"
#include "script.h"
#include "textsplit.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // First 24 bytes: four records; the rest: the script.
    const size_t tableBytes = size < 24 ? size : 24;
    std::vector<std::u16string> lines;
    const std::u16string text =
        search::FromUtf8(std::string(reinterpret_cast<const char*>(data) + tableBytes, size - tableBytes));
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    search::SearchState a, b;
    a.RECOMMEND_JOHAP.assign(data, data + tableBytes);
    static const std::uint8_t valid[] = {1, 2, 3, 4, 5, 6, 3, 11, 19, 24, 38, 45, 40, 41, 42, 43, 44, 45};
    a.RECOMMEND_JOHAP.insert(a.RECOMMEND_JOHAP.end(), valid, valid + sizeof valid);
    a.FLAG_RECOMMEND = true;
    b.RECOMMEND_JOHAP = a.RECOMMEND_JOHAP;
    b.FLAG_RECOMMEND = true;
    std::vector<std::u16string> messagesA, messagesB;
    a.PlainMessage = [&](const std::u16string& t) { messagesA.push_back(t); };
    b.PlainMessage = [&](const std::u16string& t) { messagesB.push_back(t); };
    search::FillWorkingTable(a);
    search::FillWorkingTable(b);
    auto copyA = lines, copyB = lines;
    try {
        search::ReadConditionScript(a, copyA);
    } catch (const search::ScriptError&) {
        return 0;
    }
    search::ReadConditionScript(b, copyB);
    search::SpecialConditions c;
    c.finalDigit[1] = size % 2 == 0;
    c.consecutive[0] = size % 3 == 0;
    const int foundA = search::ScanAndTally(a, c, nullptr);
    search::ScanConditionGroups(b, nullptr);
    int req = b.ALL_FILTER_CNT;
    req = search::ApplyFinalDigitCondition(b, c, req);
    req = search::ApplyConsecutiveCondition(b, c, req);
    const int foundB = search::TallyMissCounts(b, req);
    if (foundA != foundB || messagesA != messagesB)
        std::abort();
    for (int r = 0; r < a.ALL_JOHAP_CNT; ++r)
        if (a.SUM_JOHAP_RESULT[static_cast<size_t>(r)] != b.SUM_JOHAP_RESULT[static_cast<size_t>(r)])
            std::abort();
    search::KeepRecordsWithMissCount(a, foundA, 0);
    return 0;
}
