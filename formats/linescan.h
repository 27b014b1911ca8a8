// The lines of an import file read block by block, for readers that look at
// only the first columns of each line of a large file: memory stays one block
// however large the file, where TextLines holds the whole file and its lines.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class LineScanner {
public:
    // Reads f from its position on; each line is cut to its first `width`
    // characters (at most a quarter of the block). LF, CR, CR LF and LF CR
    // each end one line, a NUL byte reads as a blank, and a last line without
    // an ending counts when it holds a character: the lines TextLines gives.
    LineScanner(std::FILE* f, std::size_t width);
    // The next line, valid until the next call; false at the end of the file
    // (or at a read error, which the stream keeps).
    bool next(std::string_view& line);
    // Back to where the scanner started; false when the stream cannot seek.
    bool rewind();

private:
    static constexpr std::size_t kBlock = 1 << 16;
    std::FILE* f_;
    std::size_t width_;
    long start_;
    std::unique_ptr<char[]> buf_;
    std::size_t pos_ = 0, end_ = 0;
    std::size_t lf_ = kBlock + 1;  // the next LF at or after pos_ (end_: none); beyond: not looked for
    char ending_ = 0;       // the character that ended the last line, for its pair
    bool skipping_ = false; // in a line longer than width whose head is in head_
    std::string head_;
};
