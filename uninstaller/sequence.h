// The uninstall sequence behind the Yes button (or run at once by a silent
// uninstall): every removal step in its fixed order, the overwritten files put
// back, the system-file question, the patch list, the leftover step, and the end
// of the run: the completion window, an optional restart, or the error ending.
#pragma once

#include <string>
#include <vector>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// The overwritten-file backups' index and the patch list of the installation folder.
inline constexpr const char* OverwriteIndexName = "ovindex.dat";
inline constexpr const char* PatchListName = "qvlpatch.dat";
// Where a silent run writes the notices nobody is there to answer (in TempFolderPath).
inline constexpr const char* SilentLogName = "qvlunsilent.log";

// The whole sequence. Returns only in a silent run that did its work (Main
// then ends the program); an interactive run ends through the completion
// window, and an error through the error ending. A run that leaves a listed
// file neither removed nor waiting for the restart says so in the log and ends
// with exit code 2.
void RunUninstallSequence(UninstallRun& run);

// Steps of the sequence, usable on their own.
// The installation folder of a definition file's path as the system resolves it;
// false when the path has no folder or cannot be read.
bool InstallFolderOf(const std::string& definitionFile, std::string& folder);
// Ends the run with exit code 2, nothing removed, and a notice (the log line of a
// silent run) when the installation folder is no product's own: protected (a
// drive root, the Windows, system or Program Files folder, the profiles, a
// profile, a shell folder or one holding such a folder) or a link; returns otherwise.
void RefuseForeignProductFolder(UninstallRun& run);
void RestoreOverwrittenFiles(UninstallRun& run);
void HandleSystemFileBackups(UninstallRun& run);
// Drops this patch's own line from the installation folder's patch list (the list
// goes when nothing is left).
void RewritePatchList(UninstallRun& run);
// The sequence's error ending: text 17, the delayed folders, exit code 2 in a
// silent run (0 after the notice in an interactive one).
[[noreturn]] void SequenceErrorEnding(UninstallRun& run);
// The completion window's OK: a restart when "Restart now" is checked, else the
// product's web page when it names one (only when online); then the end.
[[noreturn]] void UninstallCompleteOk(UninstallRun& run, bool restartChecked);

// The log: SilentLogName in the temporary folder, or in the Windows folder's
// Temp folder when the temporary folder is missing.
std::string SilentLogPath(UninstallRun& run);
// A notice of a silent run, or why a run did not do its work: caption and text
// appended as one line to the log.
void LogSilentNotice(UninstallRun& run, const std::string& caption, const std::string& text);

// Fills the seams of Main with the checks, the patch order and the sequence.
void InstallSequence();

}  // namespace unin
