// The raster file writer: renders the picture of an output in memory-limited
// horizontal bands and writes it as a BMP, PCX, TIFF or PNG file, or as the TIFF
// preview inside an open EPS file. The pixels come from a renderer (the program's
// draws the pattern on a 24-bit bitmap; tests compute them); the band plan, the
// depth conversion and the BMP encoding are here, PCX and TIFF in rasterenc.cpp,
// PNG in pngout.cpp.
#pragma once

#include <cstdint>

#include "core/output_state.h"  // GraphKind

struct OutputJob;  // output/outjob.h

// How a picture of `rows` rows is cut into bands.
struct BandPlan {
    int bandrows = 0;  // rows of the band bitmap
    int bands = 0;
    int rps = 0;       // TIFF rows per strip
    int strips = 0;    // TIFF strips
};
// rastertype 3 plans TIFF strips too; stride is the band bitmap's row pitch and
// avail the bytes one band may take. A band is never less than 8 rows.
BandPlan bandplan(int rastertype, long long stride, int rows, long long avail);

// Where the pixels of a raster output come from. The band bitmap holds the
// band's picture rows first..last in its bottom rows, row last at the bottom.
class RasterRenderer {
public:
    virtual ~RasterRenderer() = default;
    // Prepares the memory device (dibdc); false when it cannot be had.
    virtual bool open() = 0;
    // A band bitmap of width x rows pixels; false when the memory is refused.
    virtual bool allocate(int width, int rows) = 0;
    // The host's drawraster for job: white background, then the picture shifted
    // up by lastRow - bandRows + 1 rows so that the bitmap holds rows
    // firstRow..lastRow.
    virtual void drawraster(OutputJob& job, int context, GraphKind kind, int widthPx, int bandRows,
                            bool wantBandCalls, int bandIndex, int bandCount, double zero,
                            double heightDots, double widthDots, int firstRow, int lastRow) = 0;
    // Row r of the band bitmap (0 the top) as widthPx red, green, blue triples.
    virtual const unsigned char* row(int r) = 0;
    // Releases the bitmap and the memory device.
    virtual void close() = 0;
};
// The renderer that imgout uses (the program installs its own; null: none).
void setrasterrenderer(RasterRenderer* renderer);
RasterRenderer* rasterrenderer();

// Writes the picture of graphKind, width x height pixels, into job as set by
// rastertype, rasterbits, rasterdpi, compress and maxmemkb of its settings;
// asks for the file unless epspreview is set (then the job's open EPS file
// takes the preview). Failures and Cancel are reported here and leave outerror 1.
void imgout(OutputJob& job, int graphKind, double width, double height);

// The output palette of 8-bit pictures: entries 0-215 the 6 x 6 x 6 cube of the
// levels 0, 51, ... 255 (red slowest), 216-255 a grey ramp from black to white.
struct PaletteEntry {
    unsigned char r, g, b;
};
const PaletteEntry* rasterpalette();
// Index of the palette entry nearest to a colour (least squared distance).
int nearestentry(int r, int g, int b);
// 1-bit rule: white (true) when the luminance is at least half.
bool whitepixel(int r, int g, int b);
