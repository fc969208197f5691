#pragma once
// The saved result file: one combination text a line, an empty line after every fifth, CR LF
// everywhere, plain ASCII.

#include "expected.h"

#include <filesystem>

#include <string>
#include <vector>

namespace results {

std::string SavedFileText(const std::vector<std::string>& combinationLines);

// Saving over an existing file, for the saved result file and every other save, through
// files::WriteFileAtomically (see atomicfile.h: on failure the target keeps its old content). Fails
// with one line naming the file and the system's reason, as the error report shows it.
base::Expected<void> WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

} // namespace results
