// The output file of the graphics writers: an EPS or raster file, a printer
// port, or the pipe into the print spooler `lp`. Writes are whole or fail; a
// file replaces the old one only when it was written whole; closing the
// spooler's pipe waits for it and reports how it ended.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/savefile.h"

class OutFile {
public:
    // Takes over fd; child is the spooler reading the other end of a pipe (or -1).
    explicit OutFile(int fd, pid_t child = -1);
    // A file written through save, which replaces the old file when it closes.
    explicit OutFile(std::unique_ptr<SaveFile> save);
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    // Writes all n bytes; false when the file refuses any of them.
    bool write(const void* data, std::size_t n);
    // Current position, -1 when it cannot be read (a pipe, a closed file).
    long long tell() const;
    // Moves to pos; false when the file cannot seek.
    bool seek(long long pos);
    // Closes the file (once). A file that replaces another is put in place
    // when keep is set and every write succeeded, else dropped with the old
    // file left as it was. False when closing failed, the file was dropped or
    // the spooler ended with an error.
    bool close(bool keep = true);
    bool isopen() const;

private:
    int fd_ = -1;
    pid_t child_ = -1;
    std::unique_ptr<SaveFile> save_;
};

// message with the system's words for the last failed write or close of an
// output file after ": " ("WriteFile error - psopt: No space left on device");
// message alone when none failed since the last output file was opened.
std::string outfailed(const std::string& message);

struct DocumentState;  // core/document.h
struct OutputJob;      // output/outjob.h
struct OutputState;    // core/output_state.h

// Whether st is a printer device: a parallel port printer or one of the USB
// printer class, or a device of standins (OutputState::printerstandins).
bool printerdevice(const struct stat& st, const std::vector<dev_t>& standins);

// Opens the printer port named port: the device file <devdir>/<port> when it
// exists and is a printer device, opened for writing without creating or
// truncating it and without following a link (a device that nobody reads
// fails at once instead of blocking). Anything else that exists under that
// name, a link to a printer included, is refused. A port name that is empty
// or holds anything but letters and digits is never opened as a file. Without
// such a node the page goes to the default printer through `lp` (found in
// PATH), fed by a pipe. Null when neither can be opened, with failure saying
// why. standins are the further devices that count as printers.
enum class PortFailure { None, NotPrinter, OpenFailed, NoSpooler };
OutFile* openport(const char* port, const std::string& devdir, const std::vector<dev_t>& standins,
                  PortFailure* failure = nullptr);

// The file path for writing, replacing the old file whole when it is closed
// (a link's target when path is a symbolic link). Null when path names
// anything but a regular file (folder, device, FIFO, socket) or the file
// cannot be made.
OutFile* createfile(const char* path);

// Closes and forgets the job's file; a file is put in place only when keep
// is set and it was written whole. False when closing reported a failure.
bool closeoutfile(OutputJob& job, bool keep = true);

// The file chooser of an output (getfname for writing, core/getfname.h) that
// keeps the device description of o as it was before the dialog when a file
// was chosen: a window repainted while the dialog is open draws with the
// screen's resolution and colours. After a cancel they stay as the dialog run
// left them.
bool outputfname(OutputState& o, DocumentState& state, const char* title, const char* ext, const char* typname,
                 char* path);
