// Hostile file systems for the writers: one save runs in a child process under
// a size limit (a full disk), without write permission on its folder, or killed
// by the size limit in mid-write; the table check runs a writer through all of
// them and through a symbolic link as its target.
//
//   HostileSave s;
//   s.target = dir / "Bonds1.vxd";
//   s.save = [](ScriptedUi&) { bondlist(-1); };
//   s.openfailed = "File open for write failed: ...";
//   s.writefailed = "...";
//   expecthostilesafe(s);
#pragma once

#include <functional>
#include <string>
#include <vector>

class ScriptedUi;

enum class Hostile { None, FullDisk, ReadOnlyFolder, KilledMidWrite };

struct HostileRun {
    bool killed = false;                // the child ended by a signal
    bool failed = false;                // the child's test failed (an unscripted question)
    std::vector<std::string> messages;  // the message texts that the save showed
};

// Runs save in a child process under h, the file size limited to limit bytes
// for FullDisk and KilledMidWrite; ReadOnlyFolder takes the write permission
// of folder away for the run (the child runs as an unprivileged user when the
// tests run as root). The child answers through the scripted user it hands to
// save, which may script file choices and answers.
HostileRun runhostile(Hostile h, const std::string& folder, const std::function<void(ScriptedUi&)>& save,
                      long limit = 64);

struct HostileSave {
    std::string target;               // the file the save replaces
    std::function<void(ScriptedUi&)> save;  // runs the writer (in a child process)
    std::string openfailed;           // message when no temporary file can be made
    std::string writefailed;          // message when a write fails
    long limit = 64;                  // size limit; the new file must be larger
    bool linkcase = true;             // whether the writer can be given a link
};

// The table: the target holds old bytes; a full disk and a read-only folder
// keep them byte for byte and show their messages; a kill in mid-write keeps
// them and the next save removes the cut-off temporary file and writes the
// file whole; a link as the target stays a link and its target gets the new
// content. No temporary file is left anywhere.
void expecthostilesafe(const HostileSave& s);

// The bytes of the file at path (empty when it cannot be read).
std::string filebytes(const std::string& path);
// Names of the save's temporary files in folder.
std::vector<std::string> savetemps(const std::string& folder);
