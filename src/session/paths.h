#pragma once
// Where the program keeps its files: the folder of its own executable. Tests point it elsewhere.

#include <QString>

namespace session {

// The program's own file (for the checksum and the date in the caption).
QString ProgramFile();
// The folder of the program's own file, with a trailing separator.
QString ProgramFolder();
// A file beside the program.
QString FileBesideProgram(const QString& name);

// Test seam: use this folder (and file) instead of the executable's. Empty restores the default.
void SetProgramFolderForTests(const QString& folder);
void SetProgramFileForTests(const QString& file);

} // namespace session
