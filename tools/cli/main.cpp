// quibrant-cli: the condition search without windows, for scripting and checks.
//
//   quibrant-cli search --script FILE [--required N] [--all] [--limit N] [--seed S]
//
// Reads a condition script (UTF-8, one line a line), scans the full combination table with the
// engine (no special conditions), and prints "found N" followed by every found combination in
// table order (--all) or a random sample of at most --limit of them (default 10). Errors go to
// stderr as one line, with exit status 2.

#include "engine.h"
#include "sample.h"
#include "textsplit.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kUsageError = 2;

int Fail(const std::string& message)
{
    std::cerr << "quibrant-cli: " << message << '\n';
    return kUsageError;
}

bool ParseNumber(const char* text, long long min, long long max, long long& out)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

bool ReadScriptFile(const std::string& path, std::vector<std::u16string>& lines, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open script file '" + path + "'";
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) {
        error = "cannot read script file '" + path + "'";
        return false;
    }
    std::string text = buf.str();
    if (text.size() > 64u * 1024 * 1024) {
        error = "script file '" + path + "' is too large";
        return false;
    }
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!(end == text.size() && line.empty()))
            lines.push_back(search::FromUtf8(line));
        start = end + 1;
    }
    return true;
}

int Search(int argc, char** argv)
{
    std::string scriptPath;
    long long required = -1, limit = 10, seed = -1;
    bool all = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc)
                return nullptr;
            (void)name;
            return argv[++i];
        };
        if (arg == "--script") {
            const char* v = value("--script");
            if (!v)
                return Fail("--script needs a file name");
            scriptPath = v;
        } else if (arg == "--required") {
            const char* v = value("--required");
            if (!v || !ParseNumber(v, 0, 1000000, required))
                return Fail("--required needs a whole number from 0 to 1000000");
        } else if (arg == "--limit") {
            const char* v = value("--limit");
            if (!v || !ParseNumber(v, 0, 8145060, limit))
                return Fail("--limit needs a whole number from 0 to 8145060");
        } else if (arg == "--seed") {
            const char* v = value("--seed");
            if (!v || !ParseNumber(v, 0, INT64_MAX, seed))
                return Fail("--seed needs a non-negative whole number");
        } else if (arg == "--all") {
            all = true;
        } else {
            return Fail("unknown option '" + arg + "' (usage: quibrant-cli search --script FILE [--required N] "
                        "[--all] [--limit N] [--seed S])");
        }
    }
    if (scriptPath.empty())
        return Fail("search needs --script FILE");

    std::vector<std::u16string> script;
    std::string error;
    if (!ReadScriptFile(scriptPath, script, error))
        return Fail(error);
    if (script.empty())
        return Fail("script file '" + scriptPath + "' has no lines");

    search::SearchState s;
    bool formulaError = false;
    s.PlainMessage = [&](const std::u16string& text) {
        std::cerr << "quibrant-cli: " << search::ToUtf8(text) << '\n';
        formulaError = true;
    };
    try {
        search::FillWorkingTable(s);
        search::ReadConditionScript(s, script);
    } catch (const search::ScriptError& e) {
        return Fail(e.what());
    }
    const int requiredCount = required >= 0 ? static_cast<int>(required) : s.ALL_FILTER_CNT;
    const int found = search::ScanAndTally(s, search::SpecialConditions{}, nullptr, requiredCount);
    if (found > 0)
        search::KeepRecordsInPlace(s, 0);
    // Only the result set is needed from here on.
    s.SUM_JOHAP_RESULT = search::IntArray();
    s.foundRecords = search::ByteArray();

    std::string out = "found " + std::to_string(found) + "\n";
    if (found > 0) {
        if (all) {
            std::fputs(out.c_str(), stdout);
            out.clear();
            for (int r = 0; r < s.ALL_JOHAP_CNT; ++r) {
                const std::string line = results::CombinationText(s.ALL_JOHAP.data() + 6 * r) + "\n";
                std::fwrite(line.data(), 1, line.size(), stdout);
            }
        } else {
            auto& rng = results::ProgramRandom();
            if (seed >= 0)
                results::SeedProgramRandom(static_cast<std::uint64_t>(seed));
            const auto sample = results::DrawSample(s.ALL_JOHAP.data(), s.ALL_JOHAP_CNT, static_cast<int>(limit), u"",
                                                    u"", rng);
            for (const auto& row : sample.rows)
                (out += row.combination) += '\n';
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0)
        return Fail("cannot write the result");
    return formulaError ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Fail("usage: quibrant-cli search --script FILE [--required N] [--all] [--limit N] [--seed S]");
    const std::string command = argv[1];
    if (command == "search")
        return Search(argc - 2, argv + 2);
    if (command == "--help" || command == "-h") {
        std::puts("usage: quibrant-cli search --script FILE [--required N] [--all] [--limit N] [--seed S]");
        return 0;
    }
    return Fail("unknown command '" + command + "'");
}
