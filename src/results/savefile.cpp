#include "savefile.h"

#include "atomicfile.h"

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

base::Expected<void> WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    std::string error;
    if (!files::WriteFileAtomically(path, bytes, &error))
        return base::Because(std::move(error));
    return {};
}

} // namespace results
