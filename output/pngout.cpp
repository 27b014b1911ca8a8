// The PNG encoder of the raster writer, on libpng: header with pHYs and two
// text entries, the rows of each band, the end. libpng's errors jump back here
// and come out as a false answer; the file itself is closed by the raster writer.
// The libpng structures of the file being written are kept in the job's raster
// state; libpng's write callback gets the job.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "core/helpers.h"  // iround
#include "core/output_state.h"
#include "output/outfile.h"
#include "output/outjob.h"
#include "output/rasterstate.h"

namespace {

png_structp pngof(const RasterState& s) { return static_cast<png_structp>(s.png); }
png_infop infoof(const RasterState& s) { return static_cast<png_infop>(s.pnginfo); }

void writefn(png_structp p, png_bytep data, png_size_t n) {
    auto* job = static_cast<OutputJob*>(png_get_io_ptr(p));
    OutFile* f = job ? job->file : nullptr;
    if (!f || !f->write(data, n)) png_error(p, "write failed");
}
void flushfn(png_structp) {}
// Errors end in the setjmp of the caller; nothing is printed.
void errorfn(png_structp p, png_const_charp) { png_longjmp(p, 1); }
void warnfn(png_structp, png_const_charp) {}

}  // namespace

void pngabandon(RasterState& s) {
    png_structp png = pngof(s);
    png_infop info = infoof(s);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    s.png = nullptr;
    s.pnginfo = nullptr;
}

bool pngopen(OutputJob& job, int width, int height, int depth, int) {
    RasterState& s = job.raster;
    const OutputState& o = job.out;
    pngabandon(s);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, errorfn, warnfn);
    if (!png) return false;
    s.png = png;
    png_infop info = png_create_info_struct(png);
    s.pnginfo = info;
    if (!info) {
        pngabandon(s);
        return false;
    }
    // Kept alive until the info is written.
    std::string title(o.outtitle, strnlen(o.outtitle, sizeof o.outtitle));
    std::string software = o.outverstext;
    if (setjmp(png_jmpbuf(png))) {
        pngabandon(s);
        return false;
    }
    png_set_write_fn(png, &job, writefn, flushfn);
    png_uint_32 ppm = png_uint_32(iround(o.rasterdpi * 39.3700887));
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    int colourtype = s.bits == 1 ? PNG_COLOR_TYPE_GRAY : s.bits == 8 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), s.bits == 1 ? 1 : depth, colourtype,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color plte[256];
    if (s.bits == 8) {
        for (int i = 0; i < 256; ++i) plte[i] = {s.palette[i][0], s.palette[i][1], s.palette[i][2]};
        png_set_PLTE(png, info, plte, 256);
    }
    png_text text[2] = {};
    text[0].compression = PNG_TEXT_COMPRESSION_NONE;
    text[0].key = const_cast<char*>("Title");
    text[0].text = const_cast<char*>(title.c_str());
    text[1].compression = PNG_TEXT_COMPRESSION_NONE;
    text[1].key = const_cast<char*>("Software");
    text[1].text = const_cast<char*>(software.c_str());
    png_set_text(png, info, text, 2);
    png_write_info(png, info);
    if (s.bits != 1) png_set_bgr(png);
    return true;
}

bool pngrows(OutputJob& job, int) {
    RasterState& s = job.raster;
    png_structp png = pngof(s);
    if (!png) return false;
    if (setjmp(png_jmpbuf(png))) {
        pngabandon(s);
        return false;
    }
    for (int y = s.first; y <= s.last; ++y) png_write_row(png, s.rowptr(y));
    return true;
}

bool pngclose(OutputJob& job) {
    RasterState& s = job.raster;
    png_structp png = pngof(s);
    if (!png) return false;
    if (setjmp(png_jmpbuf(png))) {
        pngabandon(s);
        return false;
    }
    png_write_end(png, infoof(s));
    pngabandon(s);
    return true;
}
