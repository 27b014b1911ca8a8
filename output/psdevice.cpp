#include "output/psdevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/helpers.h"  // busyoff, iround
#include "core/output_state.h"
#include "core/ui.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "output/outjob.h"
#include "output/psout.h"
#include "output/raster.h"

PsBox psbox(const OutputState& o, bool frame, bool portrait, double sizex, double sizey, double offx,
            double offy) {
    if (frame) return {offx, offy, sizex, sizey};
    double w = o.pspagew - 2 * o.psmarginx;
    double h = o.pspageh - 2 * o.psmarginy;
    if (portrait) return {0, 0, w * o.psdpi, h * o.psdpi};
    return {0, 0, h * o.psdpi, w * o.psdpi};
}

namespace {

// The preview of a landscape page: the PostScript draws the picture turned a
// quarter turn clockwise on the paper (picture point (x, y) at (H - y, x), its
// top along the paper's right edge), so the preview renders the picture upright once, whole, and hands
// out the bands of that picture turned the same way.
class TurnedRenderer final : public RasterRenderer {
public:
    explicit TurnedRenderer(RasterRenderer* inner) : inner_(inner) {}
    bool open() override { return inner_->open(); }
    bool allocate(int width, int rows) override {
        // width is the page's, which is the upright picture's height.
        band_.assign(std::size_t(width) * std::size_t(rows) * 3, 255);
        bandw_ = width;
        return true;
    }
    void drawraster(OutputJob& job, int context, GraphKind kind, int widthPx, int bandRows, bool, int, int,
                    double, double heightDots, double, int firstRow, int lastRow) override {
        if (picture_.empty() && !render(job, context, kind, iround(heightDots), widthPx)) return;
        // Page pixel (x, y) shows picture pixel (y, pich - 1 - x).
        for (int y = firstRow; y <= lastRow; ++y) {
            unsigned char* out = &band_[std::size_t(bandRows - 1 - (lastRow - y)) * bandw_ * 3];
            for (int x = 0; x < widthPx && x < bandw_; ++x) {
                int py = pich_ - 1 - x;
                const unsigned char* in = y >= 0 && y < picw_ && py >= 0 && py < pich_
                                              ? &picture_[(std::size_t(py) * picw_ + y) * 3]
                                              : white_;
                out[3 * x] = in[0];
                out[3 * x + 1] = in[1];
                out[3 * x + 2] = in[2];
            }
        }
    }
    const unsigned char* row(int r) override { return &band_[std::size_t(r) * bandw_ * 3]; }
    void close() override {
        picture_.clear();
        band_.clear();
        inner_->close();
    }
    bool failed() const { return failed_; }

private:
    // The upright picture, picw x pich pixels, in one band.
    bool render(OutputJob& job, int context, GraphKind kind, int picw, int pich) {
        picw_ = std::max(1, picw);
        pich_ = std::max(1, pich);
        if (!inner_->allocate(picw_, pich_)) {
            failed_ = true;
            return false;
        }
        inner_->drawraster(job, context, kind, picw_, pich_, false, 0, 1, 0.0, pich_, picw_, 0, pich_ - 1);
        picture_.resize(std::size_t(picw_) * pich_ * 3);
        for (int r = 0; r < pich_; ++r)
            std::memcpy(&picture_[std::size_t(r) * picw_ * 3], inner_->row(r), std::size_t(picw_) * 3);
        return true;
    }

    RasterRenderer* inner_;
    std::vector<unsigned char> picture_, band_;
    int picw_ = 0, pich_ = 0, bandw_ = 0;
    bool failed_ = false;
    const unsigned char white_[3] = {255, 255, 255};
};

// The TIFF preview behind the PostScript of the open EPS file.
void preview(OutputJob& job, int graphKind, const PsBox& box) {
    OutputState& o = job.out;
    o.outactive = 4;
    o.device = DevRaster;
    int keeptype = o.rastertype, keepbits = o.rasterbits;
    double keepdpi = o.rasterdpi;
    int keeppat = o.patseries;
    // The preview takes the shape of the bounding box: the picture's own box
    // on an upright page; on a landscape page the picture turned as the
    // PostScript turns it.
    o.portrait = 1;
    const bool upright = o.psportrait != 0;
    double pw = (upright ? box.width : box.height) * o.outdpi / o.psdpi;
    double ph = (upright ? box.height : box.width) * o.outdpi / o.psdpi;
    o.rastertype = 3;
    if (o.psbw || o.previewbw || o.outbw) o.rasterbits = 1;
    else o.rasterbits = o.previewbits == 4 ? 4 : o.previewbits == 8 ? 8 : o.previewbits >= 16 ? 24 : 1;
    int error = 0;
    bool whole = false;
    pstif(job, 0, &error);
    if (error) {
        msgbox("Error in pstif before imgout", "Error");
    } else {
        o.outerror = 0;
        o.rasterdpi = o.outdpi;
        o.patseries = 0;
        o.aspect = 1;
        o.dpix = o.dpiy = o.outdpi;
        if (!is3dmode()) {
            RasterRenderer* inner = rasterrenderer();
            if (!upright && inner) {
                TurnedRenderer turned(inner);
                setrasterrenderer(&turned);
                imgout(job, graphKind, pw, ph);
                setrasterrenderer(inner);
                if (turned.failed()) o.outerror = 1;
            } else {
                imgout(job, graphKind, pw, ph);
            }
        }
        if (o.outerror) {
            msgbox("Error in imgout", "Error");
        } else {
            pstif(job, 1, &error);
            if (error) msgbox("Error in pstif after imgout", "Error");
            whole = !error;
        }
    }
    // An EPS file whose preview failed is dropped: the old file stays.
    if (!closeoutfile(job, whole) && whole) msgbox(outfailed("WriteFile error - psopt"), "Error");
    o.rastertype = keeptype;
    o.rasterbits = keepbits;
    o.epspreview = 0;
    o.rasterdpi = keepdpi;
    o.patseries = keeppat;
    busyoff();
}

}  // namespace

void psdevice(OutputJob& job, int graphKind, const PsBox& box) {
    OutputState& o = job.out;
    o.outactive = 2;
    o.device = DevPostScript;
    o.portrait = o.psportrait;
    o.outbw = o.psbw;
    if (o.ps3d && o.psdest == 1) o.epspreview = 1;
    double keepx = o.dpix, keepy = o.dpiy, keepaspect = o.aspect;
    o.aspect = 1;
    o.dpix = o.dpiy = o.psdpi;
    if (o.psportrait) psout(job, box.x0, box.y0, box.width, box.height, graphKind);
    else psout(job, box.y0, box.x0, box.height, box.width, graphKind);
    if (o.epspreview) preview(job, graphKind, box);
    o.aspect = keepaspect;
    o.dpix = keepx;
    o.dpiy = keepy;
}

void setouttitle(OutputState& o, const char* text) {
    char* out = o.outtitle;
    const std::size_t room = sizeof o.outtitle - 1;
    std::size_t n = text ? strnlen(text, room + 1) : 0;
    if (n > room) {
        // Cut before a character whose bytes would not all fit.
        n = room;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out[i] = c < 0x20 || c == 0x7F ? ' ' : text[i];
    }
    out[n] = 0;
}
