// Hostile file systems for the writers: one save runs in a child process under
// a size limit (a full disk), without write permission on its folder, killed by
// the size limit in mid-write, over a file of its own made read-only, or over
// another user's private file in a folder it shares with that user's group;
// the table check runs a writer through all of them, through a symbolic link
// as its target and over a file with an access list and an extended attribute.
//
//   HostileSave s;
//   s.target = dir / "Bonds1.vxd";
//   s.save = [](ScriptedUi&) { bondlist(doc, iset, -1, bondsettings); };
//   s.openfailed = "File open for write failed: ...";
//   s.writefailed = "...";
//   expecthostilesafe(s);
#pragma once

#include <functional>
#include <string>
#include <vector>

class ScriptedUi;

enum class Hostile { None, FullDisk, ReadOnlyFolder, KilledMidWrite, ReadOnlyFile, ForeignFile };

// The users and the group of the permission cases: the saver runs as nobody
// (when the tests run as root), the foreign file belongs to another user, and
// the shared folder to a group of which both are members.
inline constexpr unsigned kNobody = 65534;
inline constexpr unsigned kOtherUser = 4243;
inline constexpr unsigned kSharedGroup = 4242;

struct HostileRun {
    bool killed = false;                // the child ended by a signal
    bool failed = false;                // the child's test failed (an unscripted question)
    std::vector<std::string> messages;  // the message texts that the save showed
};

// Runs save in a child process under h, the file size limited to limit bytes
// for FullDisk and KilledMidWrite; ReadOnlyFolder takes the write permission
// of folder away for the run (the child runs as an unprivileged user when the
// tests run as root); ReadOnlyFile runs it as nobody too, ForeignFile as
// nobody in the shared group (the files are arranged by the caller, see
// arrangepermissions). The child answers through the scripted user it hands
// to save, which may script file choices and answers.
HostileRun runhostile(Hostile h, const std::string& folder, const std::function<void(ScriptedUi&)>& save,
                      long limit = 64);

struct HostileSave {
    std::string target;               // the file the save replaces
    std::function<void(ScriptedUi&)> save;  // runs the writer (in a child process)
    std::string openfailed;           // message when no temporary file can be made
    std::string writefailed;          // message when a write fails
    long limit = 64;                  // size limit; the new file must be larger
    bool linkcase = true;             // whether the writer can be given a link
    // Whether openfailed is followed by ": " and the reason (savefailed): "the
    // file is read-only" for the saver's own 0444 file, "Permission denied"
    // for the other user's, any reason for the read-only folder.
    bool reasons = false;
    // Whether writefailed is followed by ": " and the system's words for the
    // failed write ("File too large" under the size limit of a full disk).
    bool writereason = false;
};

// The table: the target holds old bytes; a full disk, a read-only folder, a
// file of the saver's own set to 0444 and another user's 0600 file in a folder
// of the group they share keep them byte for byte and show the open message;
// a kill in mid-write keeps them and the next save removes the cut-off
// temporary file and writes the file whole; a link as the target stays a link
// and its target gets the new content; a file with an access list giving
// another user write access and an extended attribute keeps both; a file
// without an access list in a folder with a default one stays without; a file
// with a second name (a hard link) is written under both, and no copy of the
// content is left beside it. No temporary file is left anywhere.
void expecthostilesafe(const HostileSave& s);

// Sets target and its folder up for a permission case while it lives and puts
// them back afterwards: for ReadOnlyFile the file (0444) and the folder belong
// to the saver; for ForeignFile the file is the other user's (0600, in the
// shared group) and the folder root's, writable by the shared group. The
// folders from the temporary folder down to the target's are opened to others
// for passing through. ForeignFile needs root (ok() false without).
class PermissionSetup {
public:
    PermissionSetup(Hostile h, const std::string& target);
    ~PermissionSetup();
    PermissionSetup(const PermissionSetup&) = delete;
    PermissionSetup& operator=(const PermissionSetup&) = delete;
    bool ok() const { return ok_; }

private:
    struct Saved {
        std::string path;
        unsigned uid, gid, mode;
    };
    std::vector<Saved> saved_;
    bool ok_ = false;
    void keep(const std::string& path);
};

// Saves text into the file at path in a child process that is killed in the
// middle of writing it into the file (the size limit meets it after limit
// bytes): the file must be one that is written into (with a second name, say)
// and at least as long as text (so that no room is taken first), and text
// longer than limit. True when the child ended so, leaving the file part new.
bool killmidcopy(const std::string& path, const std::string& text, long limit = 8192);

// Runs check in a child process on a fresh ext4 file system of kb kilobytes
// (no blocks reserved for root), mounted at a folder that check is handed, in
// a mount namespace of the child's own, so that nothing outside the child ever
// sees it. check returns what went wrong (empty when nothing). The result is
// check's, or why the file system could not be made (it needs root, a loop
// device and mkfs.ext4).
std::string onsmallext4(long kb, const std::function<std::string(const std::string& folder)>& check);

// Fills the file system of folder with a file named name until at most kb
// kilobytes are left free; the free room left, in bytes (-1 on failure).
long long fillupto(const std::string& folder, const std::string& name, long kb);

// Every extended attribute of the file at path (the access list among them),
// each as "name=value" in the order of the names.
std::vector<std::string> fileattrs(const std::string& path);

// The bytes of the file at path (empty when it cannot be read).
std::string filebytes(const std::string& path);
// Names of the save's temporary files in folder.
std::vector<std::string> savetemps(const std::string& folder);

// A damaged disk under the text opener while it lives: the reads of the file
// at path fail with EIO once after bytes of it have been read (the read that
// would pass that offset is cut short there); other files read as usual.
class FailingReads {
public:
    FailingReads(const std::string& path, long long after);
    ~FailingReads();
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;
    // Reads that failed so far.
    int failures() const;
};

// Watches a FIFO while it lives: a thread opens it for writing without
// blocking, again and again, which succeeds only while someone has it open
// for reading (or waits in the open). When that happens the thread notes it
// and closes its end at once, so that the reader meets the end of the file
// instead of hanging. Nobody opening the FIFO to read it is the rule.
class FifoWatch {
public:
    explicit FifoWatch(const std::string& path);
    ~FifoWatch();
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;
    // True when someone opened the FIFO for reading while it was watched.
    bool opened() const;

private:
    struct State;
    State* state_;
};
