// The PostScript device's output once its dialog is confirmed: the picture box
// in PostScript dots, the page through psout and, for an EPS file with "Screen
// Preview", the TIFF preview written into the still open file.
#pragma once

struct OutputJob;    // output/outjob.h
struct OutputState;  // core/output_state.h

struct PsBox {
    double x0 = 0, y0 = 0, width = 0, height = 0;
};

// The box of the page: with frame, the frame (in dots) as it stands; otherwise
// the printable area of the page settings of o at psdpi, across and down as
// the orientation turns it.
PsBox psbox(const OutputState& o, bool frame, bool portrait, double sizex, double sizey, double offx, double offy);

// Writes the page of graphKind in box (dots) into job with the PostScript
// settings of its output state, and the preview when ps3d is set and the
// destination is a file. The resolution fields are restored afterwards.
void psdevice(OutputJob& job, int graphKind, const PsBox& box);

// The title that the graphics files carry (the EPS %%Title: line, the PNG
// title): text cut to the field of o, each control character a blank, so that
// it stays one line.
void setouttitle(OutputState& o, const char* text);
