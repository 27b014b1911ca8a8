// The raster writer's private state, shared with its PCX, TIFF and PNG encoders:
// picture geometry, the current band in the output depth, the headers and the
// TIFF strip bookkeeping. Prepared afresh by every imgout.
#pragma once

#include "core/statename.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct RasterState {
    int width = 0, rows = 0;
    int bits = 24;        // output depth: 1, 8, 16 (BMP only) or 24
    int type = 1;         // 1 BMP, 2 PCX, 3 TIFF, 4 PNG
    int rowbytes = 0;     // bytes of one row as written
    int stride = 0;       // row pitch of the band, a multiple of 4
    int bandrows = 0;
    // The band in the output depth, laid out as a bottom-up bitmap: memory row
    // 0 is the band's bottom row, which holds picture row `last`. 1-bit rows
    // hold 1 for white, 8-bit palette indices, 16-bit 5-5-5 words, 24-bit blue,
    // green, red.
    std::vector<unsigned char> band;
    int first = 0, last = -1;  // picture rows of the current band
    unsigned char palette[256][3] = {};

    // TIFF: the start of the TIFF in the file, bytes written from that start,
    // the strips.
    long long tiffstart = 0;
    long long tiffpos = 0;
    int rps = 0, strips = 0, stripcount = 0;
    std::vector<std::uint32_t> stripoffsets, stripbytes;
    std::uint32_t onestripbytes = 0;
    std::vector<unsigned char> encbuf;  // one encoded strip or row

    // Picture row y of the current band.
    unsigned char* rowptr(int y) { return band.data() + std::size_t(last - y) * std::size_t(stride); }
};

TESSARO_STATENAME inline RasterState rstate;

// Little-endian stores into header blocks.
inline void put16(unsigned char* p, unsigned v) {
    p[0] = (unsigned char)(v & 0xff);
    p[1] = (unsigned char)((v >> 8) & 0xff);
}
inline void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

// Writes n bytes to the output file; false after showing `failure` (rasterenc.cpp).
bool writeout(const void* p, std::size_t n, const char* failure);
// PCX (rasterenc.cpp). Each answers false after its message.
bool pcxhead();
bool pcxline();
bool pcxpal();
// TIFF (rasterenc.cpp).
bool tifhead();
bool tifrow();
bool tifend();
// PNG (pngout.cpp): start, the band's rows, the end.
bool pngopen(int width, int height, int depth, int fromTable);
bool pngrows(int fromBottom);
bool pngclose();
// Releases the libpng structures without finishing the file (after a failure).
void pngabandon();
// PackBits encoding of n bytes (runs and literal groups of at most 63 bytes)
// appended to out.
void packbits(const unsigned char* p, int n, std::vector<unsigned char>& out);
// PCX run-length encoding of one row's bytes appended to out.
void pcxencode(const unsigned char* p, int n, std::vector<unsigned char>& out);
