// Searching a folder tree, folders that wait for the next restart, the
// <REMOVEPROGRAMFOLDERS> folders and two small services of the sequence's end.
#pragma once

#include <string>
#include <vector>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

inline constexpr int MaxFoundFiles = 100000;
inline constexpr int MaxDelayedFolders = 1500;

// Kinds of a search.
inline constexpr int FindFilesAndFolders = 1;
inline constexpr int FindFilesOnly = 2;
inline constexpr int FindFoldersOnly = 3;

// Lists what lies in folder: files whose lower-cased name holds the pattern
// without its first character ("*.txt" keeps "b.txt.bak"; "*.*" keeps all),
// folders by kind; depth first when recursing, each folder before its contents.
// Folders that are junctions or symbolic links are listed but never searched.
// append keeps the paths found so far; includeStart lists the start folder first.
void FindFiles(UninstallRun& run, const std::string& folder, const std::string& pattern, int kind, bool recurse,
               bool append, bool skipSpecial, bool includeStart);
void ClearFoundFiles(UninstallRun& run);

// Appends a folder; false when the table is full.
bool AddDelayedFolder(UninstallRun& run, const std::string& path);
// Schedules an existing folder for removal at the restart unless it is already a
// delayed folder.
void DeleteFolderAtRestart(UninstallRun& run, const std::string& path);
// Schedules every delayed folder that still exists; empties the table.
void RemoveDelayedFolders(UninstallRun& run);
// Removes the <REMOVEPROGRAMFOLDERS> folders; one that cannot go waits for the restart.
void RemoveProgramFolders(UninstallRun& run);
// Tells the shell that file associations changed.
void RefreshShellAssociations();
// Sleeps the given number of seconds (rounded to whole milliseconds).
void WaitSeconds(float seconds);

}  // namespace unin
