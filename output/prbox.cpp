/*
 * Builds the print box in device pixels: frame size and offset scaled by dpix, or else the page
 * less its margins with the offset left at zero; then rounds each value.
 */
#include "output/prbox.h"

#include "core/helpers.h"  // iround

PrBox prbox(bool frame, int pageW, int pageH, double dpix, double marginsX, double marginsY, double sizex,
            double sizey, double offx, double offy) {
    PrBox b;
    if (frame) {
        b.width = sizex * dpix;
        b.height = sizey * dpix;
        b.offx = offx * dpix;
        b.offy = offy * dpix;
    } else {
        b.width = pageW - marginsX * dpix;
        b.height = pageH - marginsY * dpix;
    }
    b.ix0 = iround(b.offx);
    b.iy0 = iround(b.offy);
    b.iw = iround(b.width);
    b.ih = iround(b.height);
    return b;
}
