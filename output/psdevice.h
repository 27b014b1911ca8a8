// The PostScript device's output once its dialog is confirmed: the picture box
// in PostScript dots, the page through psout and, for an EPS file with "Screen
// Preview", the TIFF preview written into the still open file.
#pragma once

struct PsBox {
    double x0 = 0, y0 = 0, width = 0, height = 0;
};

// The box of the page: with frame, the frame (in dots) as it stands; otherwise
// the printable area of the page settings at psdpi, across and down as the
// orientation turns it.
PsBox psbox(bool frame, bool portrait, double sizex, double sizey, double offx, double offy);

// Writes the page of graphKind in box (dots) with the PostScript settings of the
// output state, and the preview when ps3d is set and the destination is a file.
// The resolution fields are restored afterwards.
void psdevice(int graphKind, const PsBox& box);

// The title that the graphics files carry (the EPS %%Title: line, the PNG
// title): text cut to the output state's field, each control character a
// blank, so that it stays one line.
void setouttitle(const char* text);
