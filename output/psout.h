// The PostScript and EPS writer: one page to the printer port or an EPS file,
// with the prolog of one-letter procedures, a coordinate system in device dots
// with y growing downwards, the line writer and the drawing primitives that the
// pattern drawings write through, and the binary header of an EPS file with a
// TIFF preview.
#pragma once

#include <string>

#include "output/outjob.h"  // OutputJob, EpsHeader

// Writes one page of picture kind graphKind into job. The box is in PostScript
// dots (psdpi per inch) from the top-left corner of the printable area; in
// landscape the caller passes it in the paper's upright axes (x with y, width
// with height exchanged). Failures are reported here; after a cancelled file
// choice or a failed write outerror is 1. With epspreview set the EPS file
// stays open in the job for the preview (pstif).
void psout(OutputJob& job, double x0, double y0, double width, double height, int graphKind);
// Page clip to the rounded box and, in colour with the background option, the
// background fill.
void pspage(OutputJob& job, double* height, double* width);
// The prolog dictionary "atdict" and its procedures.
void psprolog(OutputJob& job);
// Binary header of an EPS file with a TIFF preview: phase 0 before the preview
// (records where the PostScript ends and the TIFF starts), phase 1 after it
// (writes the header at the start of the file). *error 0 on success, 1 after a
// message.
void pstif(OutputJob& job, int phase, int* error);

// Writes the job's psbuf with CR LF to its file. The first failed write is
// reported ("WriteFile error - psopt"), sets outerror and closes the file;
// later lines are dropped.
void psopt(OutputJob& job);
// Formats one line into the job's psbuf and writes it.
void psline(OutputJob& job, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// text made safe inside a PostScript string "(...)": "(", ")" and "\" get a
// backslash, bytes outside 32..126 become \ooo.
std::string psstring(const std::string& text);

// Drawing primitives, one line each.
void psnewpath(OutputJob& job);                 // "n"
void psstroke(OutputJob& job);                  // "s"
void psfill(OutputJob& job);                    // "f"
void psmoveto(OutputJob& job, int x, int y);    // "%5d %5d m"
void pslineto(OutputJob& job, int x, int y);    // "%5d %5d l"
void pswidth(OutputJob& job, const double* width);  // "%5.1f w"
// "%5.3f g"; with the custom transfer function (pstransfer 1) the level is
// first mapped through transfer[].
void psgray(OutputJob& job, double level);
// "%6.3f%6.3f%6.3f q" with the job's psrgbval.
void psrgb(OutputJob& job);
// toPs 1: psrgbval = factor x the channels of curcolour / 255 (no line).
void pscolour(OutputJob& job, int toPs, double factor, int* out = nullptr);
// The grey value written for level (the transfer function of o applied).
double pstransferred(const OutputState& o, double level);

// Sets the constant fields: magic, PostScript offset 30, no checksum.
void epsheadconsts(EpsHeader& head);
