#include "savefile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace results {

std::string SavedFileText(const std::vector<std::string>& lines)
{
    std::string out;
    size_t taken = 0;
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
        ++taken;
        if (taken % 5 == 0)
            out += "\r\n";
    }
    return out;
}

namespace {
std::string PathText(const std::filesystem::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}
} // namespace

bool WriteFileAtomically(const std::filesystem::path& target, const std::string& bytes, std::string* error)
{
    namespace fs = std::filesystem;
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::random_device rd;
    const fs::path temp = folder / fs::path("." + PathText(target.filename()) + ".tmp" + std::to_string(rd()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error)
                *error = "cannot create " + PathText(temp) + ": " + std::strerror(errno);
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (out.fail()) {
            if (error)
                *error = "cannot write " + PathText(temp) + ": " + std::strerror(errno);
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        if (error)
            *error = "cannot replace " + PathText(target) + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace results
