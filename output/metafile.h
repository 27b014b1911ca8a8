// Windows metafiles written by our own encoder from the published record
// formats: a standard metafile (WMF, optionally behind the 22-byte placeable
// header) or an enhanced metafile (EMF). The drawing is recorded in memory, in
// the metafile's own units, and handed out as the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A colour as Windows keeps it: red in the low byte, then green, then blue.
using MetaColour = std::uint32_t;
inline MetaColour metargb(int r, int g, int b) {
    return MetaColour(r & 255) | MetaColour(g & 255) << 8 | MetaColour(b & 255) << 16;
}

struct MetaPoint {
    int x, y;
};

class MetaRecorder {
public:
    enum Kind { Wmf, Emf };
    // Pen styles and brush styles of the record formats.
    enum { PenSolid = 0, PenDash = 1, PenDot = 2, PenNull = 5 };
    enum { BrushSolid = 0, BrushNull = 1 };

    explicit MetaRecorder(Kind kind);
    Kind kind() const { return kind_; }

    // EMF header values: the picture's bounds in its units and its frame in
    // hundredths of a millimetre (right and bottom; left and top are 0), and
    // the description (the program's name).
    void emfframe(int boundsRight, int boundsBottom, int frameRight, int frameBottom,
                  const std::string& description);

    // Objects: each create answers the object's handle for select and delete.
    int pen(int style, int width, MetaColour colour);
    int brush(int style, MetaColour colour);
    // height in units (negative: character height), escapement in tenths of a
    // degree (900: the text runs upwards).
    int font(int height, int weight, bool italic, int escapement, const std::string& face);
    void select(int handle);
    void remove(int handle);

    void mapmode(int mode);                // 7 isotropic, 8 anisotropic
    void windoworg(int x, int y);
    void windowext(int w, int h);
    void clipnone();                       // SelectClipRgn(none)
    void clip(int left, int top, int right, int bottom);
    void savedc();
    void restoredc();

    void moveto(int x, int y);
    void lineto(int x, int y);
    void polyline(const std::vector<MetaPoint>& points);
    void polygon(const std::vector<MetaPoint>& points);
    void rectangle(int left, int top, int right, int bottom);
    void ellipse(int left, int top, int right, int bottom);
    void textcolour(MetaColour colour);
    void bkmode(int mode);                 // 1 transparent, 2 opaque
    void textalign(int align);             // 0: top left
    // Text at (x, y); charwidth is the advance used for each character (EMF).
    void text(int x, int y, const std::string& text, int charwidth);

    // The whole metafile: header with its counts, the records and the end
    // record. A WMF whose coordinates left 16 bits is still written; the
    // caller refuses such frames first.
    std::vector<unsigned char> finish() const;
    std::size_t records() const { return nrecords_; }

private:
    void wmfrecord(int function, std::initializer_list<int> words);
    void wmfrecord(int function, const std::vector<unsigned char>& params);
    void emfrecord(int type, const std::vector<unsigned char>& params);
    int newhandle();

    Kind kind_;
    std::vector<unsigned char> body_;
    std::size_t nrecords_ = 0;
    std::uint32_t maxrecord_ = 0;  // WMF: words of the largest record
    std::vector<bool> slots_;      // object table in use
    int boundsr_ = 0, boundsb_ = 0, framer_ = 0, frameb_ = 0;
    std::string description_;
};

// The 22-byte placeable header of a WMF file: picture box (0, 0)-(right,
// bottom) in units of unitsPerInch, with its checksum.
std::vector<unsigned char> placeableheader(int right, int bottom, int unitsPerInch);
