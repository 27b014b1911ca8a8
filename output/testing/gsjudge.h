// Ghostscript as the judge of the PostScript written: renders a file at 72 dots
// per inch into pixels, or extracts its text. A missing Ghostscript or a
// PostScript error fails the test that asked.
#pragma once

#include <string>
#include <vector>

struct Render {
    bool ok = false;      // gs ran, exited 0 and printed no "Error:"
    std::string log;      // what gs printed besides the picture
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* px(int x, int y) const { return &rgb[(std::size_t(y) * w + x) * 3]; }
    bool white(int x, int y) const { const unsigned char* p = px(x, y); return p[0] > 240 && p[1] > 240 && p[2] > 240; }
    bool black(int x, int y) const { const unsigned char* p = px(x, y); return p[0] < 60 && p[1] < 60 && p[2] < 60; }
    bool red(int x, int y) const { const unsigned char* p = px(x, y); return p[0] > 200 && p[1] < 60 && p[2] < 60; }
    // Pixels in the rectangle [x0, x1) x [y0, y1) that are not white.
    int ink(int x0, int y0, int x1, int y1) const;
    // Ink outside the rectangle [x0, x1) x [y0, y1).
    int inkoutside(int x0, int y0, int x1, int y1) const;
};

// Renders file: cropped to its bounding box (epscrop) or on a letter page.
Render gsrender(const std::string& file, bool epscrop);
// The box of what file marks on a letter page, in points, as Ghostscript's
// bbox device measures it; ok false (after a test failure) when gs fails.
struct InkBox {
    bool ok = false;
    int llx = 0, lly = 0, urx = 0, ury = 0;
};
InkBox gsbbox(const std::string& file);
// What keeps text from being the EPS file its first line may claim: empty for
// a file that claims nothing more than PostScript; for one that claims EPS, the
// faults of its header (no %%BoundingBox with four numbers among the comments
// that open it, or a box that does not hold ink, the box gs measures).
std::string epsfaults(const std::string& text, const InkBox& ink);

// The text gs extracts from file (letter page); ok false on failure.
std::string gstext(const std::string& file, bool* ok);

// A fresh temporary folder, removed with everything in it at the end of scope.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Runs a shell command: its standard output into out, its exit status back
// (-1 when it did not end normally).
int runcmd(const std::string& cmd, std::string& out);
// s quoted for the shell.
std::string quote(const std::string& s);

// Cuts the TIFF preview out of a previewed EPS file into tif: false (after a
// test failure) when the header's TIFF offset is odd or the TIFF does not end
// the file.
bool cutpreview(const std::string& eps, const std::string& tif);

std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& text);
// The lines of text, split at CR LF; crlf is false when some line end is not CR LF.
std::vector<std::string> pslines(const std::string& text, bool* crlf = nullptr);
