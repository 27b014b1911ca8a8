// The box of a printed page: where the picture goes on the printable area, in
// device pixels, for the full page or for the frame of the print settings.
#pragma once

struct PrBox {
    double width = 0, height = 0, offx = 0, offy = 0;  // pixels, unrounded
    int ix0 = 0, iy0 = 0, iw = 0, ih = 0;               // rounded
};

// pageW x pageH device pixels at dpix pixels per inch (every inch value,
// vertical ones too, is converted with dpix); margins in inches. With frame,
// size and offset (inches) give the box; otherwise the page less its margins,
// from the corner of the printable area.
PrBox prbox(bool frame, int pageW, int pageH, double dpix, double marginsX, double marginsY, double sizex,
            double sizey, double offx, double offy);
