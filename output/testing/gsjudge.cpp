/*
 * Drives Ghostscript from the tests: each judge builds a gs command with quoted paths, runs it
 * through runcmd and fails the calling test through ADD_FAILURE when gs exits non-zero or prints
 * "Error:". gsrender has gs write a raw PPM into a TempDir, then parses the PPM header and copies
 * the pixels into a Render. gstext and gsbbox read what gs prints; 2>&1 merges its messages into
 * the same text. epsfaults splits an EPS file with pslines and checks its %%BoundingBox against
 * the box gsbbox measured. cutpreview reads a little-endian offset and length from a binary EPS
 * header and writes those bytes out as the TIFF.
 */
#include "output/testing/gsjudge.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

// Reads the pipe in 64 KiB chunks until fread returns 0, then pclose waits for the shell. A failed
// popen and a command ended by a signal both give -1, which no exit code (0 to 255) can give.
int runcmd(const std::string& cmd, std::string& out) {
    out.clear();
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Turns each embedded quote into '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'
// and the shell passes every byte literally, spaces and $ included.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Clamps the rectangle to the picture, so only the pixels of a box that lie on the render are
// counted; an empty, inverted or wholly outside box gives 0.
int Render::ink(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) n += !white(x, y);
    return n;
}

// Because ink clamps both boxes, a box that reaches past the picture still gives the ink outside
// its on-picture part.
int Render::inkoutside(int x0, int y0, int x1, int y1) const {
    return ink(0, 0, w, h) - ink(x0, y0, x1, y1);
}

Render gsrender(const std::string& file, bool epscrop) {
    Render r;
    TempDir dir;
    std::string out = dir / "out.ppm";
    // At -r72 one pixel is one point. -dEPSCrop sizes the page to the file's bounding box;
    // otherwise the page is letter, 612 x 792 pixels.
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 " +
                      std::string(epscrop ? "-dEPSCrop " : "-sPAPERSIZE=letter ") +
                      "-sOutputFile=" + quote(out) + " " + quote(file) + " 2>&1";
    int rc = runcmd(cmd, r.log);
    // An "Error:" in the output counts as failure even when gs exits 0; r.ok stays false and r.log
    // keeps the output.
    if (rc != 0 || r.log.find("Error:") != std::string::npos) {
        ADD_FAILURE() << "gs exit " << rc << ":\n" << r.log;
        return r;
    }
    // P6 header: four words, "#" starting a comment to the end of its line.
    std::string ppm = readfile(out);
    std::vector<std::string> words;
    std::size_t at = 0;
    // Stops after four words (magic, width, height, maxval). A '#' skips to its newline, which the
    // white-space branch then consumes.
    while (words.size() < 4 && at < ppm.size()) {
        char c = ppm[at];
        if (c == '#') {
            while (at < ppm.size() && ppm[at] != '\n') ++at;
        } else if (std::isspace((unsigned char)c)) {
            ++at;
        } else {
            std::size_t start = at;
            while (at < ppm.size() && !std::isspace((unsigned char)ppm[at])) ++at;
            words.push_back(ppm.substr(start, at - start));
        }
    }
    // After the loop, at rests on the single white-space byte after maxval. Skipping further would
    // swallow a first pixel byte that looks like white space.
    ++at;  // the one white-space byte before the pixels
    if (words.size() == 4) {
        r.w = std::atoi(words[1].c_str());
        r.h = std::atoi(words[2].c_str());
    }
    if (words.size() != 4 || words[0] != "P6" || words[3] != "255" ||
        ppm.size() < at + std::size_t(r.w) * r.h * 3) {
        ADD_FAILURE() << "unreadable render of " << file;
        return r;
    }
    r.rgb.assign(ppm.begin() + at, ppm.begin() + at + std::size_t(r.w) * r.h * 3);
    r.ok = true;
    return r;
}

std::string gstext(const std::string& file, bool* ok) {
    std::string out;
    // With -sOutputFile=- the text goes to standard output, mixed with any gs messages.
    int rc = runcmd("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sPAPERSIZE=letter "
                 "-sOutputFile=- " + quote(file) + " 2>&1", out);
    *ok = rc == 0 && out.find("Error:") == std::string::npos;
    if (!*ok) ADD_FAILURE() << "gs txtwrite exit " << rc << ":\n" << out;
    return out;
}

TempDir::TempDir() {
    // Uses TMPDIR only when it is set and non-empty. mkdtemp rewrites the trailing XXXXXX in
    // place, so it gets a writable, NUL-terminated copy.
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tessaro-out-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) ADD_FAILURE() << "mkdtemp failed";
    path = buf.data();
}

TempDir::~TempDir() {
    // The error_code overload keeps remove_all from throwing in a destructor; a failed removal is
    // ignored.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string readfile(const std::string& path) {
    // Binary mode keeps CR LF pairs as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writefile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Example: "a\r\nb\n" gives {"a", "b"} with crlf false, and "a\r\n" gives {"a"} with crlf true.
// Empty text gives no lines and crlf true; a last line without LF sets it false.
std::vector<std::string> pslines(const std::string& text, bool* crlf) {
    std::vector<std::string> lines;
    bool all = true;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lf = text.find('\n', at);
        if (lf == std::string::npos) {
            lines.push_back(text.substr(at));
            all = false;
            break;
        }
        // Testing lf == at first keeps the CR check from looking at the previous line's LF, or
        // before the text when at is 0.
        if (lf == at || text[lf - 1] != '\r') {
            all = false;
            lines.push_back(text.substr(at, lf - at));
        } else {
            lines.push_back(text.substr(at, lf - 1 - at));
        }
        at = lf + 1;
    }
    if (crlf) *crlf = all;
    return lines;
}

bool cutpreview(const std::string& eps, const std::string& tif) {
    std::string file = readfile(eps);
    // The binary EPS header is 30 bytes, and u32 reads up to byte 27.
    if (file.size() < 30) {
        ADD_FAILURE() << eps << " has no binary header";
        return false;
    }
    // Little-endian: the bytes 00 10 00 00 give 4096.
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | (unsigned char)file[at + i];
        return v;
    };
    std::uint32_t off = u32(20), len = u32(24);
    // The TIFF must end exactly at the last byte of the file. The sum is taken in size_t so that
    // it cannot wrap at 32 bits.
    if (off % 2 != 0 || std::size_t(off) + len != file.size()) {
        ADD_FAILURE() << "TIFF at " << off << " of " << len << " bytes in a file of " << file.size();
        return false;
    }
    writefile(tif, file.substr(off, len));
    return true;
}

InkBox gsbbox(const std::string& file) {
    InkBox b;
    std::string out;
    int rc = runcmd("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -sPAPERSIZE=letter " +
                        quote(file) + " 2>&1",
                    out);
    std::size_t at = out.find("%%BoundingBox:");
    // The %%%% in the format matches a literal "%%". Fewer than four numbers, or no box line at
    // all, fails the test and leaves ok false.
    if (rc != 0 || out.find("Error:") != std::string::npos || at == std::string::npos ||
        std::sscanf(out.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &b.llx, &b.lly, &b.urx,
                    &b.ury) != 4) {
        ADD_FAILURE() << "gs bbox exit " << rc << ":\n" << out;
        return b;
    }
    b.ok = true;
    return b;
}

std::string epsfaults(const std::string& text, const InkBox& ink) {
    std::vector<std::string> lines = pslines(text);
    // rfind(prefix, 0) tests whether the line starts with prefix.
    if (lines.empty() || lines[0].rfind("%!PS-Adobe-", 0) != 0) return "no PostScript header";
    if (lines[0].find("EPSF") == std::string::npos) return {};
    // The header comments: the lines after the first that start with "%%",
    // up to the first other line or %%EndComments.
    for (std::size_t i = 1; i < lines.size() && lines[i].rfind("%%", 0) == 0; ++i) {
        if (lines[i] == "%%EndComments") break;
        int llx, lly, urx, ury;
        char end;
        // A fifth match on %c means trailing text after the numbers; such a line, like "(atend)",
        // does not count as a box.
        if (std::sscanf(lines[i].c_str(), "%%%%BoundingBox: %d %d %d %d %c", &llx, &lly, &urx, &ury,
                        &end) != 4)
            continue;
        // gs rounds the ink outwards to whole points: one point of slack.
        if (llx > ink.llx + 1 || lly > ink.lly + 1 || urx < ink.urx - 1 || ury < ink.ury - 1)
            return "the ink (" + std::to_string(ink.llx) + " " + std::to_string(ink.lly) + " " +
                   std::to_string(ink.urx) + " " + std::to_string(ink.ury) +
                   ") lies outside the %%BoundingBox";
        // The first well-formed box decides, and later ones are ignored.
        return {};
    }
    // Also reached when the comments end at a non-%% line or at %%EndComments before any box.
    return "an EPS header without %%BoundingBox";
}
