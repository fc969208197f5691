#pragma once
// Where the program keeps its files. A copy run from its own folder (a build, an unpacked copy)
// keeps the member's files beside itself; an installed program keeps them in the member's own data
// folder, which it creates owner-only. Nothing is ever written into the working directory.

#include <QString>

namespace session {

// The program's own file (for the checksum and the date in the caption), as an absolute path.
QString ProgramFile();
// The folder of the program's own file, with a trailing separator.
QString ProgramFolder();

// True when folder (a program's folder) belongs to an installed program: it lies under /usr, or it
// is the "bin" folder of an install tree, a prefix whose share/applications holds quibrant.desktop.
// Decided from the layout, not from permissions, so that it holds for root too.
bool IsInstalledProgramFolder(const QString& folder);

// Whether a program in programFolder keeps the member's files beside itself: only when it may write
// there (folderWritable, as access(W_OK) tells) and it is not installed.
bool KeepsFilesBesideProgram(const QString& programFolder, bool folderWritable);

// The member's own data folder, with a trailing separator: $XDG_DATA_HOME/quibrant/ (by default
// ~/.local/share/quibrant/), the application data location of an application named "quibrant".
// The name is fixed so that the folder does not change with the executable's name or with the
// application title set after the login. Empty when the system names no data location.
QString MemberDataLocation();

// Creates folder (and its missing parents) with the folder itself readable, writable and
// searchable by its owner only. An existing folder is left as it is. True when it exists afterwards.
bool MakeOwnerOnlyFolder(const QString& folder);

// The folder that holds the member's files (userinfo.ini, config.ini, error.log, the scratch files
// temp.tmp, temp.mst and get.tmp, a member's draws.csv), with a trailing separator: the program's
// folder or the member's data folder, chosen once per run by KeepsFilesBesideProgram. The member's
// data folder is created owner-only whenever it is found missing (a failure shows when a file is
// written there); only when the system names no data location is the program's folder used.
// Safe to call from any thread.
QString MemberFolder();
// A member's file in MemberFolder().
QString MemberFile(const QString& name);

// A data file that ships with the program: <prefix>/share/quibrant/<name> for an installed program
// in <prefix>/bin, beside the program otherwise.
QString ShippedDataFile(const QString& name);

// Test seam: use this folder (and file) instead of the executable's. A folder set here also holds
// the member's files, without the choice above. Empty restores the default.
void SetProgramFolderForTests(const QString& folder);
void SetProgramFileForTests(const QString& file);

} // namespace session
