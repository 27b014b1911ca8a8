// The output file of the graphics writers: an EPS or raster file, a printer
// port, or the pipe into the print spooler `lp`. Writes are whole or fail;
// closing the spooler's pipe waits for it and reports how it ended.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

class OutFile {
public:
    // Takes over fd; child is the spooler reading the other end of a pipe (or -1).
    explicit OutFile(int fd, pid_t child = -1) : fd_(fd), child_(child) {}
    ~OutFile() { close(); }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    // Writes all n bytes; false when the file refuses any of them.
    bool write(const void* data, std::size_t n);
    // Current position, -1 when it cannot be read (a pipe, a closed file).
    long long tell() const;
    // Moves to pos; false when the file cannot seek.
    bool seek(long long pos);
    // Closes the file (once). False when closing failed or the spooler ended
    // with an error.
    bool close();
    bool isopen() const { return fd_ >= 0; }

private:
    int fd_;
    pid_t child_;
};

// Opens the printer port named port: the device file <devdir>/<port> when it
// exists, opened for writing without creating or truncating it (a FIFO that
// nobody reads fails at once instead of blocking). A port name that is empty
// or holds anything but letters and digits is never opened as a file. Without
// such a device the page goes to the default printer through `lp` (found in
// PATH), fed by a pipe. Null when neither can be opened.
OutFile* openport(const char* port, const std::string& devdir);

// Creates the file path anew for writing. An existing regular file or symbolic
// link is deleted first (a link, not what it points to); anything else that
// exists there (folder, device, FIFO, socket) is left alone and the result is
// null, as it is when the file cannot be created.
OutFile* createfile(const char* path);

// Closes and forgets outstate.outfile; false when closing reported a failure.
bool closeoutfile();
