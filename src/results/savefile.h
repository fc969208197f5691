#pragma once
// The saved result file: one combination text a line, an empty line after every fifth, CR LF
// everywhere, plain ASCII.

#include <filesystem>
#include <string>
#include <vector>

namespace results {

std::string SavedFileText(const std::vector<std::string>& combinationLines);

// Writes `bytes` to `path` through a temporary file in the same folder that is renamed over the
// target, so a failed write never leaves a half-written file in place of a good one. Returns false
// with `error` set on failure; the target is then unchanged.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string* error);

} // namespace results
