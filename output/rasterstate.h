// The raster writer's state, shared with its PCX, TIFF and PNG encoders:
// picture geometry, the current band in the output depth, the headers and the
// TIFF strip bookkeeping. Part of the output job (output/outjob.h), prepared
// afresh by every imgout.
#pragma once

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

    // The encoders' headers and buffers: BMP, PCX and TIFF headers, one PCX
    // line, and the libpng write and info structures of a PNG file (void: no
    // libpng header here).
    unsigned char bmphead[54] = {};
    unsigned char pcxheader[128] = {};
    unsigned char tifheader[194] = {};
    std::vector<unsigned char> pcxbuf;
    void* png = nullptr;
    void* pnginfo = nullptr;

    // Picture row y of the current band.
    unsigned char* rowptr(int y) { return band.data() + std::size_t(last - y) * std::size_t(stride); }
};

struct OutputJob;  // output/outjob.h

// Little-endian stores into header blocks.
inline void put16(unsigned char* p, unsigned v) {
    p[0] = (unsigned char)(v & 0xff);
    p[1] = (unsigned char)((v >> 8) & 0xff);
}
inline void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

// Writes n bytes to the job's file; false after showing `failure` (rasterenc.cpp).
bool writeout(OutputJob& job, const void* p, std::size_t n, const char* failure);
// PCX (rasterenc.cpp), on the job's raster state and file. Each answers false
// after its message.
bool pcxhead(OutputJob& job);
bool pcxline(OutputJob& job);
bool pcxpal(OutputJob& job);
// TIFF (rasterenc.cpp).
bool tifhead(OutputJob& job);
bool tifrow(OutputJob& job);
bool tifend(OutputJob& job);
// PNG (pngout.cpp): start, the band's rows, the end. The libpng structures of
// the file being written live in the job's raster state.
bool pngopen(OutputJob& job, int width, int height, int depth, int fromTable);
bool pngrows(OutputJob& job, int fromBottom);
bool pngclose(OutputJob& job);
// Releases the libpng structures without finishing the file (after a failure).
void pngabandon(RasterState& s);
// PackBits encoding of n bytes (runs and literal groups of at most 63 bytes)
// appended to out.
void packbits(const unsigned char* p, int n, std::vector<unsigned char>& out);
// PCX run-length encoding of one row's bytes appended to out.
void pcxencode(const unsigned char* p, int n, std::vector<unsigned char>& out);
