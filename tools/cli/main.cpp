// quibrant-cli: the condition search without windows, for scripting, service operators and checks.
//
//   quibrant-cli search (--script FILE | --settings config.ini [--pool LIST] [--fix TEXT] [--cool TEXT]
//                        [--draws CSV] [--print-script]) [--package PACKAGE] [--required N] [--all | --limit N]
//                        [--seed S]
//   quibrant-cli backtest --settings FILE [--pool LIST] [--fix TEXT] [--cool TEXT] [--draws CSV]
//   quibrant-cli analyse --settings FILE [--pool LIST] [--fix TEXT] [--cool TEXT] [--draws CSV] [--json]
//   quibrant-cli draws                  the built-in table of past draws, as a CSV file
//   quibrant-cli check FILE [--draw N | --all] [--draws CSV]   the rank of each ticket of FILE
//   quibrant-cli stats [--last N] [--draws CSV]   how often and how long ago each number came up
//   quibrant-cli wheel --pool LIST --guarantee T --if M [--keys LIST] [--max-lines N] [--seconds S] [--seed S]
//                       a coverage wheel: one ticket a line, then "# tickets N, ..." (tools/cli/cmd_wheel.cpp)
//   quibrant-cli unpack PACKAGE OUT     the bytes a downloaded package unpacks to
//   quibrant-cli pack RECORDS OUT       a package file made from raw six-byte records
//
// search prints "found N", then every found combination in table order (--all) or a random sample
// of at most --limit of them (default 10), one "03,11,19,24,38,45" a line. The extra conditions of
// the settings file (section "extra") are held against the draws of --draws, default the built-in ones.
// backtest prints "passed N of M draws", then each passing draw in draw order, "1230 03,08,09,22,28,42".
// analyse prints one line per condition: its name, the combinations of the full table that meet it
// alone, their share, the past draws that meet it alone, their share (tab-separated); then the same
// for all conditions together ("전체 조건") and how many times better than chance the draws were
// kept ("우연 대비"). --json gives the same as one JSON object.
// Exit status: 0 done; 1 the search refused to start (expert setting without fixed or long-absent
// numbers) or the engine showed a diagnostic (formula error, tally guard) on stderr; 2 bad input,
// with a one-line error on stderr.

#include "analysis.h"
#include "commands.h"
#include "display.h"
#include "draws.h"
#include "engine.h"
#include "pipeline.h"
#include "package.h"
#include "sample.h"
#include "savedsettings.h"
#include "savefile.h"
#include "searchprelude.h"
#include "settings.h"
#include "textsplit.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRefused = 1;
constexpr int kBadInput = 2;
constexpr const char* kUsage =
    "usage: quibrant-cli search (--script FILE | --settings FILE [--pool LIST] [--fix TEXT] [--cool TEXT] "
    "[--draws CSV] [--print-script]) [--package FILE] [--required N] [--all | --limit N] [--seed S]\n"
    "       quibrant-cli backtest --settings FILE [--pool LIST] [--fix TEXT] [--cool TEXT] [--draws CSV]\n"
    "       quibrant-cli analyse --settings FILE [--pool LIST] [--fix TEXT] [--cool TEXT] [--draws CSV] [--json]\n"
    "       quibrant-cli draws\n"
    "       quibrant-cli check FILE [--draw N | --all] [--draws CSV]\n"
    "       quibrant-cli stats [--last N] [--draws CSV]\n"
    "       quibrant-cli wheel --pool LIST --guarantee T --if M [--keys LIST] [--max-lines N] [--seconds S] "
    "[--seed S]\n"
    "       quibrant-cli unpack PACKAGE OUT\n"
    "       quibrant-cli pack RECORDS OUT";

struct BadInput {
    std::string message;
};

int Fail(const std::string& message)
{
    std::cerr << "quibrant-cli: " << message << '\n';
    return kBadInput;
}

long long Number(const char* option, const char* text, long long min, long long max)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max)
        throw BadInput{std::string(option) + " needs a whole number from " + std::to_string(min) + " to " +
                       std::to_string(max)};
    return v;
}

QString Local(const std::string& path)
{
    return QString::fromLocal8Bit(path.c_str());
}

QByteArray ReadWholeFile(const std::string& path, qint64 limit)
{
    QFile file(Local(path));
    if (!file.open(QIODevice::ReadOnly))
        throw BadInput{"cannot open '" + path + "': " + file.errorString().toStdString()};
    if (file.size() > limit)
        throw BadInput{"'" + path + "' is too large"};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw BadInput{"cannot read '" + path + "': " + file.errorString().toStdString()};
    return bytes;
}

std::vector<std::u16string> ScriptLines(const QByteArray& bytes)
{
    std::string text = bytes.toStdString();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(search::FromUtf8(line));
        start = end + 1;
    }
    return lines;
}

std::array<bool, 45> PoolFromList(const std::string& list)
{
    std::array<bool, 45> pool{};
    std::vector<std::u16string> items;
    search::SplitAtChars(u",", u"", search::FromUtf8(list), items);
    for (const auto& item : items) {
        int n = 0;
        if (!search::TryParseInt(item, n) || n < 1 || n > 45)
            throw BadInput{"--pool takes numbers 1..45 separated by commas, not '" + search::ToUtf8(item) + "'"};
        pool[static_cast<size_t>(n - 1)] = true;
    }
    return pool;
}

// The settings file read exactly as the main window loads config.ini, with the pool and the
// session's lists from the options.
conditions::ConditionSettings ReadSettings(const std::string& path, const std::optional<std::string>& poolList,
                                           const std::string& fix, const std::string& cool)
{
    if (!QFileInfo(Local(path)).isFile())
        throw BadInput{"cannot open settings file '" + path + "'"};
    const conditions::IniFile ini(Local(path));
    if (!ini.loaded())
        throw BadInput{"cannot read settings file '" + path + "'"};
    conditions::ConditionSettings settings = conditions::ApplySavedSettings(ini, conditions::ConditionSettings{});
    if (poolList)
        settings.no_check = PoolFromList(*poolList);
    settings.fix_no = QString::fromStdString(fix);
    settings.cool_no = QString::fromStdString(cool);
    return settings;
}

void Write(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        throw BadInput{"cannot write the result"};
}

// The past draws of --draws FILE, or the built-in ones; `source` names them.
std::vector<draws::Draw> PastDrawsFrom(const std::optional<std::string>& drawsPath, std::string& source)
{
    if (!drawsPath) {
        source = "built-in";
        return draws::BuiltInDraws();
    }
    draws::DrawsFile file = draws::LoadDrawsFile(std::filesystem::path(Local(*drawsPath).toStdU16String()));
    if (file.status == draws::DrawsFile::Status::Missing)
        throw BadInput{"cannot open draws file '" + *drawsPath + "'"};
    if (file.status == draws::DrawsFile::Status::Refused)
        throw BadInput{"draws file '" + *drawsPath + "': " + file.read.fault.Message()};
    source = *drawsPath;
    return std::move(file.read.draws);
}

// A command's arguments, one option after another.
class Arguments {
public:
    Arguments(int argc, char** argv) : m_argc(argc), m_argv(argv) {}
    // The next option, false after the last.
    bool next(std::string& option)
    {
        if (m_at >= m_argc)
            return false;
        option = m_argv[m_at++];
        return true;
    }
    // The value that follows the option just read.
    std::string value(const std::string& option)
    {
        if (m_at >= m_argc)
            throw BadInput{option + " needs a value"};
        return m_argv[m_at++];
    }

private:
    int m_argc;
    char** m_argv;
    int m_at = 0;
};

// The options that name a settings file and what is read with it (search, backtest, analyse).
struct SettingsOptions {
    std::optional<std::string> settingsPath, poolList, drawsPath;
    std::string fix, cool;

    // Takes the option when it is one of these; false otherwise.
    bool take(const std::string& option, Arguments& args)
    {
        if (option == "--settings")
            settingsPath = args.value(option);
        else if (option == "--pool")
            poolList = args.value(option);
        else if (option == "--fix")
            fix = args.value(option);
        else if (option == "--cool")
            cool = args.value(option);
        else if (option == "--draws")
            drawsPath = args.value(option);
        else
            return false;
        return true;
    }
    conditions::ConditionSettings read() const { return ReadSettings(*settingsPath, poolList, fix, cool); }
};

int Search(int argc, char** argv)
{
    std::optional<std::string> scriptPath, packagePath;
    SettingsOptions with;
    long long required = -1, limit = 10, seed = -1;
    bool all = false, printScript = false, limitGiven = false;
    Arguments args(argc, argv);
    for (std::string arg; args.next(arg);) {
        auto value = [&] { return args.value(arg); };
        if (arg == "--script")
            scriptPath = value();
        else if (arg == "--package")
            packagePath = value();
        else if (with.take(arg, args))
            continue;
        else if (arg == "--required")
            required = Number("--required", value().c_str(), 0, 1000000);
        else if (arg == "--limit") {
            limit = Number("--limit", value().c_str(), 0, search::kFullTableCount);
            limitGiven = true;
        } else if (arg == "--seed")
            seed = Number("--seed", value().c_str(), 0, INT64_MAX);
        else if (arg == "--all")
            all = true;
        else if (arg == "--print-script")
            printScript = true;
        else
            throw BadInput{"unknown option '" + arg + "' (see quibrant-cli --help)"};
    }
    if (scriptPath.has_value() == with.settingsPath.has_value())
        throw BadInput{"search needs exactly one of --script FILE and --settings FILE"};
    if (all && limitGiven)
        throw BadInput{"--all and --limit exclude each other"};
    if (scriptPath && (with.poolList || !with.fix.empty() || !with.cool.empty() || printScript || with.drawsPath))
        throw BadInput{"--pool, --fix, --cool, --draws and --print-script go with --settings"};

    search::SearchRequest request;
    if (scriptPath) {
        request.script = ScriptLines(ReadWholeFile(*scriptPath, 64ll << 20));
        if (request.script.empty())
            throw BadInput{"script file '" + *scriptPath + "' has no lines"};
    } else {
        const conditions::ConditionSettings settings = with.read();
        if (printScript) {
            const conditions::ConditionScript built = conditions::PrepareConditionSearch(settings, {}).script;
            std::string out;
            for (const auto& line : built.lines)
                (out += search::ToUtf8(line)) += '\n';
            out += "ALL_FILTER_CNT " + std::to_string(built.ALL_FILTER_CNT) + "\n";
            Write(out);
            return 0;
        }
        if (conditions::ExpertSettingLacksNumbers(settings)) {
            std::cerr << "quibrant-cli: " << results::kCheckFixedAbsentText << '\n';
            return kRefused;
        }
        std::string source;
        const std::vector<draws::Draw> past = PastDrawsFrom(with.drawsPath, source);
        conditions::ConditionSearchPrelude prelude =
            conditions::PrepareConditionSearch(settings, analysis::PastDrawsOf(past));
        if (prelude.script.lines.empty()) {
            Write("found 0\n");
            return 0;
        }
        request = std::move(prelude.request);
    }
    if (required >= 0)
        request.requiredCount = static_cast<int>(required);
    const std::u16string fixNo = request.specials.fix_no, coolNo = request.specials.cool_no;
    request.rejectRefusedFormulas = true; // a formula the search would refuse is a malformed script here
    request.commitAtOnce = true;          // only the result set is kept: no copy of it beside the table

    search::SearchState s;
    if (packagePath) {
        const auto unpacked = server::UnpackPackageStream(ReadWholeFile(*packagePath, 64ll << 20));
        if (!unpacked)
            throw BadInput{"damaged package '" + *packagePath + "': " + unpacked.reason().toStdString()};
        search::LoadPackage(s, search::ByteArray(unpacked->begin(), unpacked->end()));
        s.FLAG_RECOMMEND = true;
    }
    search::SearchOutcome outcome = search::RunSearch(s, std::move(request));
    if (outcome.status == search::SearchOutcome::Status::ScriptRejected)
        throw BadInput{outcome.error};
    for (const std::u16string& text : outcome.diagnostics)
        std::cerr << "quibrant-cli: " << search::ToUtf8(text) << '\n';
    search::CommitSearch(s, outcome);
    search::TrimSearchMemory(s); // only the result set is needed from here on

    Write("found " + std::to_string(outcome.found) + "\n");
    if (outcome.found > 0) {
        if (all) {
            for (int r = 0; r < s.ALL_JOHAP_CNT; ++r)
                Write(results::CombinationText(s.ALL_JOHAP.data() + 6 * r) + "\n");
        } else {
            std::mt19937_64 random(seed >= 0 ? static_cast<std::uint64_t>(seed) : results::ClockSeed());
            const auto sample = results::DrawSample(s.ALL_JOHAP.data(), s.ALL_JOHAP_CNT, static_cast<int>(limit), fixNo,
                                                    coolNo, random);
            std::string out;
            for (const auto& row : sample.rows)
                (out += row.combination) += '\n';
            Write(out);
        }
    }
    if (std::fflush(stdout) != 0)
        throw BadInput{"cannot write the result"};
    return outcome.diagnostics.empty() ? 0 : kRefused;
}

// backtest and analyse: the settings and the draws.
struct PastDrawsRun {
    conditions::ConditionSettings settings;
    std::vector<draws::Draw> table;
    std::string source; // "built-in" or the file's path
    bool json = false;
};

PastDrawsRun ReadPastDrawsOptions(const char* command, int argc, char** argv, bool allowJson)
{
    SettingsOptions with;
    PastDrawsRun run;
    Arguments args(argc, argv);
    for (std::string arg; args.next(arg);) {
        if (with.take(arg, args))
            continue;
        if (arg == "--json" && allowJson)
            run.json = true;
        else
            throw BadInput{"unknown option '" + arg + "' (see quibrant-cli --help)"};
    }
    if (!with.settingsPath)
        throw BadInput{std::string(command) + " needs --settings FILE"};
    run.settings = with.read();
    run.table = PastDrawsFrom(with.drawsPath, run.source);
    return run;
}

// The search's refusal, or a script it cannot read: the exit status; 0 when the run went ahead.
int Refused(const analysis::Outcome& outcome)
{
    switch (outcome.status) {
    case analysis::Outcome::Status::Done:
    case analysis::Outcome::Status::Cancelled:
        return 0;
    case analysis::Outcome::Status::Refused:
        std::cerr << "quibrant-cli: " << results::kCheckFixedAbsentText << '\n';
        return kRefused;
    case analysis::Outcome::Status::Failed:
        throw BadInput{outcome.reason.toStdString()};
    }
    return 0;
}

int Backtest(int argc, char** argv)
{
    const PastDrawsRun run = ReadPastDrawsOptions("backtest", argc, argv, false);
    const analysis::BackTest test = analysis::RunBackTest(run.settings, run.table);
    if (const int status = Refused(test))
        return status;
    std::string out =
        "passed " + std::to_string(test.passed.size()) + " of " + std::to_string(test.drawCount) + " draws\n";
    for (const draws::Draw& d : test.passed)
        out += std::to_string(d.round) + " " + draws::NumbersText(d) + "\n";
    Write(out);
    if (std::fflush(stdout) != 0)
        throw BadInput{"cannot write the result"};
    return 0;
}

double Share(std::int64_t part, std::int64_t whole)
{
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

int Analyse(int argc, char** argv)
{
    const PastDrawsRun run = ReadPastDrawsOptions("analyse", argc, argv, true);
    const analysis::ConditionAnalysis a = analysis::Analyse(run.settings, run.table);
    if (const int status = Refused(a))
        return status;
    const double ratio = analysis::KeptRatio(a.combinations, a.drawsKept, a.drawCount);
    std::string out;
    if (run.json) {
        QJsonArray rows;
        for (const analysis::ConditionRow& row : a.rows)
            rows.append(
                QJsonObject{{QStringLiteral("name"), row.name},
                            {QStringLiteral("combinations"), static_cast<qint64>(row.combinations)},
                            {QStringLiteral("combinationShare"), Share(row.combinations, search::kFullTableCount)},
                            {QStringLiteral("draws"), row.draws},
                            {QStringLiteral("drawShare"), Share(row.draws, a.drawCount)}});
        QJsonObject drawsInfo{{QStringLiteral("source"), QString::fromStdString(run.source)},
                              {QStringLiteral("count"), a.drawCount}};
        if (!run.table.empty()) {
            drawsInfo.insert(QStringLiteral("first"), run.table.front().round);
            drawsInfo.insert(QStringLiteral("last"), run.table.back().round);
        }
        const QJsonObject total{{QStringLiteral("combinations"), static_cast<qint64>(a.combinations)},
                                {QStringLiteral("combinationShare"), Share(a.combinations, search::kFullTableCount)},
                                {QStringLiteral("draws"), a.drawsKept},
                                {QStringLiteral("drawShare"), Share(a.drawsKept, a.drawCount)},
                                {QStringLiteral("ratio"), ratio < 0 ? QJsonValue() : QJsonValue(ratio)}};
        const QJsonObject doc{{QStringLiteral("draws"), drawsInfo},
                              {QStringLiteral("combinationCount"), search::kFullTableCount},
                              {QStringLiteral("conditions"), rows},
                              {QStringLiteral("total"), total}};
        out = QJsonDocument(doc).toJson(QJsonDocument::Indented).toStdString();
    } else {
        auto line = [&](const QString& name, std::int64_t combinations, int kept) {
            out += name.toStdString() + '\t' + std::to_string(combinations) + '\t' +
                   analysis::PercentText(combinations, search::kFullTableCount).toStdString() + '\t' +
                   std::to_string(kept) + '\t' + analysis::PercentText(kept, a.drawCount).toStdString() + '\n';
        };
        for (const analysis::ConditionRow& row : a.rows)
            line(row.name, row.combinations, row.draws);
        line(QStringLiteral("전체 조건"), a.combinations, a.drawsKept);
        out += "우연 대비\t" + analysis::RatioText(ratio).toStdString() + '\n';
    }
    Write(out);
    if (std::fflush(stdout) != 0)
        throw BadInput{"cannot write the result"};
    return 0;
}

// The built-in draws as the CSV file they were read from: the start of a member's own draws.csv.
int Draws(int argc, char**)
{
    if (argc != 0)
        throw BadInput{std::string("draws takes no arguments\n") + kUsage};
    Write(std::string(draws::BuiltInDrawsCsv()));
    if (std::fflush(stdout) != 0)
        throw BadInput{"cannot write the result"};
    return 0;
}

void WriteOut(const std::string& path, const QByteArray& bytes)
{
    const base::Expected<void> written =
        results::WriteFileAtomically(std::filesystem::path(Local(path).toStdU16String()),
                                     std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!written)
        throw BadInput{written.reason()};
}

int Unpack(int argc, char** argv)
{
    if (argc != 2)
        throw BadInput{std::string("unpack needs PACKAGE OUT\n") + kUsage};
    const auto r = server::UnpackPackageStream(ReadWholeFile(argv[0], 64ll << 20));
    if (!r)
        throw BadInput{"damaged package '" + std::string(argv[0]) + "': " + r.reason().toStdString()};
    WriteOut(argv[1], QByteArray(reinterpret_cast<const char*>(r->data()), static_cast<qsizetype>(r->size())));
    return 0;
}

int Pack(int argc, char** argv)
{
    if (argc != 2)
        throw BadInput{std::string("pack needs RECORDS OUT\n") + kUsage};
    const QByteArray raw = ReadWholeFile(argv[0], static_cast<qint64>(server::kMaxPackageBytes));
    const std::vector<std::uint8_t> records(raw.begin(), raw.end());
    WriteOut(argv[1], server::MakePackageFile(records));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Fail(kUsage);
    const std::string command = argv[1];
    try {
        if (command == "search")
            return Search(argc - 2, argv + 2);
        if (command == "backtest")
            return Backtest(argc - 2, argv + 2);
        if (command == "analyse")
            return Analyse(argc - 2, argv + 2);
        if (command == "draws")
            return Draws(argc - 2, argv + 2);
        if (command == "check")
            return cli::Check(argc - 2, argv + 2);
        if (command == "stats")
            return cli::Stats(argc - 2, argv + 2);
        if (command == "wheel")
            return cli::Wheel(argc - 2, argv + 2);
        if (command == "unpack")
            return Unpack(argc - 2, argv + 2);
        if (command == "pack")
            return Pack(argc - 2, argv + 2);
        if (command == "--help" || command == "-h") {
            std::puts(kUsage);
            return 0;
        }
        return Fail("unknown command '" + command + "'\n" + kUsage);
    } catch (const BadInput& e) {
        return Fail(e.message);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
