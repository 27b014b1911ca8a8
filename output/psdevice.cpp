#include "output/psdevice.h"

#include "core/helpers.h"  // busyoff
#include "core/output_state.h"
#include "core/ui.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "output/psout.h"
#include "output/raster.h"

PsBox psbox(bool frame, bool portrait, double sizex, double sizey, double offx, double offy) {
    const OutputState& o = outstate;
    if (frame) return {offx, offy, sizex, sizey};
    double w = o.pspagew - 2 * o.psmarginx;
    double h = o.pspageh - 2 * o.psmarginy;
    if (portrait) return {0, 0, w * o.psdpi, h * o.psdpi};
    return {0, 0, h * o.psdpi, w * o.psdpi};
}

namespace {

// The TIFF preview behind the PostScript of the open EPS file.
void preview(int graphKind, const PsBox& box) {
    OutputState& o = outstate;
    o.outactive = 4;
    o.device = DevRaster;
    int keeptype = o.rastertype, keepbits = o.rasterbits;
    double keepdpi = o.rasterdpi;
    int keeppat = o.patseries;
    // The preview takes the shape of the bounding box: the picture's own box
    // on an upright page, its box turned on a landscape page.
    o.portrait = 1;
    const bool upright = o.psportrait != 0;
    double pw = (upright ? box.width : box.height) * o.outdpi / o.psdpi;
    double ph = (upright ? box.height : box.width) * o.outdpi / o.psdpi;
    o.rastertype = 3;
    if (o.psbw || o.previewbw || o.outbw) o.rasterbits = 1;
    else o.rasterbits = o.previewbits == 4 ? 4 : o.previewbits == 8 ? 8 : o.previewbits >= 16 ? 24 : 1;
    int error = 0;
    bool whole = false;
    pstif(0, &error);
    if (error) {
        msgbox("Error in pstif before imgout", "Error");
    } else {
        o.outerror = 0;
        o.rasterdpi = o.outdpi;
        o.patseries = 0;
        o.aspect = 1;
        o.dpix = o.dpiy = o.outdpi;
        if (!is3dmode()) imgout(graphKind, pw, ph);
        if (o.outerror) {
            msgbox("Error in imgout", "Error");
        } else {
            pstif(1, &error);
            if (error) msgbox("Error in pstif after imgout", "Error");
            whole = !error;
        }
    }
    // An EPS file whose preview failed is dropped: the old file stays.
    if (!closeoutfile(whole) && whole) msgbox("WriteFile error - psopt", "Error");
    o.rastertype = keeptype;
    o.rasterbits = keepbits;
    o.epspreview = 0;
    o.rasterdpi = keepdpi;
    o.patseries = keeppat;
    busyoff();
}

}  // namespace

void psdevice(int graphKind, const PsBox& box) {
    OutputState& o = outstate;
    o.outactive = 2;
    o.device = DevPostScript;
    o.portrait = o.psportrait;
    o.outbw = o.psbw;
    if (o.ps3d && o.psdest == 1) o.epspreview = 1;
    double keepx = o.dpix, keepy = o.dpiy, keepaspect = o.aspect;
    o.aspect = 1;
    o.dpix = o.dpiy = o.psdpi;
    if (o.psportrait) psout(box.x0, box.y0, box.width, box.height, graphKind);
    else psout(box.y0, box.x0, box.height, box.width, graphKind);
    if (o.epspreview) preview(graphKind, box);
    o.aspect = keepaspect;
    o.dpix = keepx;
    o.dpiy = keepy;
}
