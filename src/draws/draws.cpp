#include "draws.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace draws {

// The built-in file's bytes, generated from data/draws.csv at build time.
extern const unsigned char kBuiltInDrawsBytes[];
extern const std::size_t kBuiltInDrawsSize;

namespace {

constexpr const char* kFieldNames[8] = {"draw", "n1", "n2", "n3", "n4", "n5", "n6", "bonus"};

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// At most 20 characters, anything but printable ASCII shown as "?", so that a message stays one line.
std::string Shown(std::string_view s)
{
    std::string out;
    for (char c : s.substr(0, 20))
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (s.size() > 20)
        out += "...";
    return out;
}

// A decimal integer: an optional minus sign and one to nine digits.
bool Decimal(std::string_view s, long long& value)
{
    bool minus = false;
    if (!s.empty() && s.front() == '-') {
        minus = true;
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 9)
        return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = minus ? -v : v;
    return true;
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(
            Trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

bool IsBlank(std::string_view line)
{
    return Trim(line).empty();
}

bool IsHeader(std::string_view line)
{
    std::string first(Trim(line.substr(0, line.find(','))));
    std::transform(first.begin(), first.end(), first.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return first == "draw";
}

DrawsRead Refuse(DrawsFault fault)
{
    DrawsRead read;
    read.fault = std::move(fault);
    return read;
}

DrawsFault Fault(DrawsFault::Kind kind, int line)
{
    DrawsFault f;
    f.kind = kind;
    f.line = line;
    return f;
}

std::string LinePrefix(int line)
{
    return line > 0 ? "line " + std::to_string(line) + ": " : std::string();
}

std::string KoreanLinePrefix(int line)
{
    return line > 0 ? std::to_string(line) + "번째 줄: " : std::string();
}

} // namespace

std::string DrawsFault::Message() const
{
    const std::string at = LinePrefix(line);
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::FieldCount:
        return at + "8 fields expected (draw,n1,n2,n3,n4,n5,n6,bonus), found " + std::to_string(wanted);
    case Kind::EmptyField:
        return at + "field " + field + " is empty";
    case Kind::NotANumber:
        return at + "field " + field + " is not a whole number: '" + text + "'";
    case Kind::OutOfRange:
        return at + "number " + std::to_string(value) + " in field " + field + " is outside 1..45";
    case Kind::Repeated:
        return at + "number " + std::to_string(value) + " appears twice (field " + field + ")";
    case Kind::BadRound:
        return at + "draw number " + std::to_string(value) + " is below 1";
    case Kind::OutOfOrder:
        return at + "draw " + std::to_string(value) + " is out of order: draw " + std::to_string(wanted) + " expected";
    case Kind::NoDraws:
        return "no draws in the file";
    case Kind::TooLarge:
        return "the file is larger than " + std::to_string(kMaxDrawsFileBytes) + " bytes";
    case Kind::Unreadable:
        return "the file cannot be read" + (text.empty() ? std::string() : ": " + text);
    }
    return {};
}

std::string DrawsFault::KoreanMessage() const
{
    const std::string at = KoreanLinePrefix(line);
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::FieldCount:
        return at + "칸이 8개(회차, 번호 6개, 보너스) 있어야 하는데 " + std::to_string(wanted) + "개입니다.";
    case Kind::EmptyField:
        return at + field + " 칸이 비어 있습니다.";
    case Kind::NotANumber:
        return at + field + " 칸의 '" + text + "'은(는) 숫자가 아닙니다.";
    case Kind::OutOfRange:
        return at + field + " 칸의 번호 " + std::to_string(value) + "은(는) 1~45 밖의 번호입니다.";
    case Kind::Repeated:
        return at + "번호 " + std::to_string(value) + "이(가) 두 번 있습니다(" + field + " 칸).";
    case Kind::BadRound:
        return at + "회차 " + std::to_string(value) + "은(는) 1보다 작습니다.";
    case Kind::OutOfOrder:
        return at + std::to_string(value) + "회가 순서에 맞지 않습니다. " + std::to_string(wanted) +
               "회가 와야 합니다.";
    case Kind::NoDraws:
        return "당첨번호가 한 줄도 없습니다.";
    case Kind::TooLarge:
        return "파일이 너무 큽니다(" + std::to_string(kMaxDrawsFileBytes / 1024) + " KB 초과).";
    case Kind::Unreadable:
        return "파일을 읽을 수 없습니다.";
    }
    return {};
}

DrawsRead ReadDrawsCsv(std::string_view text)
{
    using Kind = DrawsFault::Kind;
    if (text.size() > kMaxDrawsFileBytes)
        return Refuse(Fault(Kind::TooLarge, 0));
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    DrawsRead read;
    int lineNo = 0;
    bool first = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (IsBlank(line))
            continue;
        const bool header = first && IsHeader(line);
        first = false;
        if (header)
            continue;

        const std::vector<std::string_view> fields = SplitFields(line);
        if (fields.size() != 8) {
            DrawsFault f = Fault(Kind::FieldCount, lineNo);
            f.wanted = static_cast<long long>(fields.size());
            return Refuse(std::move(f));
        }
        long long values[8] = {};
        for (int i = 0; i < 8; ++i) {
            if (fields[static_cast<std::size_t>(i)].empty()) {
                DrawsFault f = Fault(Kind::EmptyField, lineNo);
                f.field = kFieldNames[i];
                return Refuse(std::move(f));
            }
            if (!Decimal(fields[static_cast<std::size_t>(i)], values[i])) {
                DrawsFault f = Fault(Kind::NotANumber, lineNo);
                f.field = kFieldNames[i];
                f.text = Shown(fields[static_cast<std::size_t>(i)]);
                return Refuse(std::move(f));
            }
        }
        if (values[0] < 1) {
            DrawsFault f = Fault(Kind::BadRound, lineNo);
            f.value = values[0];
            return Refuse(std::move(f));
        }
        bool seen[46] = {};
        for (int i = 1; i < 8; ++i) {
            const long long n = values[i];
            if (n < 1 || n > 45) {
                DrawsFault f = Fault(Kind::OutOfRange, lineNo);
                f.field = kFieldNames[i];
                f.value = n;
                return Refuse(std::move(f));
            }
            if (seen[n]) {
                DrawsFault f = Fault(Kind::Repeated, lineNo);
                f.field = kFieldNames[i];
                f.value = n;
                return Refuse(std::move(f));
            }
            seen[n] = true;
        }
        if (!read.draws.empty() && values[0] != read.draws.back().round + 1LL) {
            DrawsFault f = Fault(Kind::OutOfOrder, lineNo);
            f.value = values[0];
            f.wanted = read.draws.back().round + 1LL;
            return Refuse(std::move(f));
        }
        Draw d;
        d.round = static_cast<int>(values[0]);
        for (int i = 0; i < 6; ++i)
            d.numbers[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(values[i + 1]);
        std::sort(d.numbers.begin(), d.numbers.end());
        d.bonus = static_cast<std::uint8_t>(values[7]);
        read.draws.push_back(d);
    }
    if (read.draws.empty())
        return Refuse(Fault(Kind::NoDraws, 0));
    return read;
}

std::string_view BuiltInDrawsCsv()
{
    return {reinterpret_cast<const char*>(kBuiltInDrawsBytes), kBuiltInDrawsSize};
}

const std::vector<Draw>& BuiltInDraws()
{
    static const std::vector<Draw> table = [] {
        DrawsRead read = ReadDrawsCsv(BuiltInDrawsCsv());
        if (!read.ok())
            throw std::logic_error("the built-in draws are malformed: " + read.fault.Message());
        return std::move(read.draws);
    }();
    return table;
}

DrawsFile LoadDrawsFile(const std::filesystem::path& path)
{
    DrawsFile file;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found)
        return file; // Missing
    file.status = DrawsFile::Status::Refused;
    DrawsFault fault;
    fault.kind = DrawsFault::Kind::Unreadable;
    if (!std::filesystem::is_regular_file(status)) {
        fault.text = "not a regular file";
        file.read = Refuse(fault);
        return file;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        file.read = Refuse(fault);
        return file;
    }
    std::string bytes(kMaxDrawsFileBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        file.read = Refuse(fault);
        return file;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    file.read = ReadDrawsCsv(bytes);
    if (file.read.ok())
        file.status = DrawsFile::Status::Loaded;
    return file;
}

std::vector<std::uint8_t> DrawRecords(const std::vector<Draw>& draws)
{
    std::vector<std::uint8_t> records;
    records.reserve(draws.size() * 6);
    for (const Draw& d : draws)
        records.insert(records.end(), d.numbers.begin(), d.numbers.end());
    return records;
}

std::string NumbersText(const Draw& draw)
{
    std::string text;
    for (std::size_t i = 0; i < 6; ++i) {
        if (i > 0)
            text += ',';
        text += static_cast<char>('0' + draw.numbers[i] / 10);
        text += static_cast<char>('0' + draw.numbers[i] % 10);
    }
    return text;
}

} // namespace draws
