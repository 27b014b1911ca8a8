// The system files the installer replaced: put back from their backups, or the
// backups thrown away.
#pragma once

namespace unin {

struct UninstallRun;   // uninstaller/run.h

inline constexpr const char* SystemBackupIndexName = "ovindex.dat";

// Puts every file of the index in SFBFolder back in its place and registers it
// again; a file that cannot be put back now is replaced at the next restart and
// registered after it. The backup is deleted only once its copy is in place.
void RestoreSystemBackups(UninstallRun& run);
// Deletes the backups (the files of FoundFileList and of SFBFolder) and the folder.
void DeleteSystemFileBackups(UninstallRun& run);

}  // namespace unin
