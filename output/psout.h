// The PostScript and EPS writer: one page to the printer port or an EPS file,
// with the prolog of one-letter procedures, a coordinate system in device dots
// with y growing downwards, the line writer and the drawing primitives that the
// pattern drawings write through, and the binary header of an EPS file with a
// TIFF preview.
#pragma once

#include "core/statename.h"

#include <cstdint>
#include <string>

// The line being written; it grows to whatever a line needs.
TESSARO_STATENAME inline std::string psbuf;
// Folder holding the printer ports ("/dev"); tests point it at a folder of their own.
TESSARO_STATENAME inline std::string psportdir = "/dev";
// Version text and release date of the program (Creator comment, PNG Software text).
TESSARO_STATENAME inline std::string outversion;
// Version text alone, with its trailing blank (PNG Software text).
TESSARO_STATENAME inline std::string outverstext;

// Writes one page of picture kind graphKind. The box is in PostScript dots
// (psdpi per inch) from the top-left corner of the printable area; in landscape
// the caller passes it in the paper's upright axes (x with y, width with height
// exchanged). Failures are reported here; after a cancelled file choice or a
// failed write outerror is 1. With epspreview set the EPS file stays open for
// the preview (pstif).
void psout(double x0, double y0, double width, double height, int graphKind);
// Page clip to the rounded box and, in colour with the background option, the
// background fill.
void pspage(double* height, double* width);
// The prolog dictionary "atdict" and its procedures.
void psprolog();
// Binary header of an EPS file with a TIFF preview: phase 0 before the preview
// (records where the PostScript ends and the TIFF starts), phase 1 after it
// (writes the header at the start of the file). *error 0 on success, 1 after a
// message.
void pstif(int phase, int* error);

// Writes psbuf with CR LF to the output file. The first failed write is
// reported ("WriteFile error - psopt"), sets outerror and closes the file;
// later lines are dropped.
void psopt();
// Formats one line into psbuf and writes it.
void psline(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// text made safe inside a PostScript string "(...)": "(", ")" and "\" get a
// backslash, bytes outside 32..126 become \ooo.
std::string psstring(const std::string& text);

// Drawing primitives, one line each.
void psnewpath();                 // "n"
void psstroke();                  // "s"
void psfill();                    // "f"
void psmoveto(int x, int y);      // "%5d %5d m"
void pslineto(int x, int y);      // "%5d %5d l"
void pswidth(const double* width);  // "%5.1f w"
// "%5.3f g"; with the custom transfer function (pstransfer 1) the level is
// first mapped through transfer[].
void psgray(double level);
// "%6.3f%6.3f%6.3f q" with psrgbval.
void psrgb();
// toPs 1: psrgbval = factor x the channels of curcolour / 255 (no line).
void pscolour(int toPs, double factor, int* out = nullptr);
// The grey value written for level (transfer function applied).
double pstransferred(double level);

// The 30-byte binary header of an EPS file with a TIFF preview.
struct EpsHeader {
    std::uint32_t magic;      // C5 D0 D3 C6 in the file
    std::uint32_t psoffset;   // 30
    std::uint32_t pslength;   // end of the PostScript - 30
    std::uint32_t mfoffset, mflength;  // 0: no metafile
    std::uint32_t tiffoffset; // end of the PostScript, rounded up to even
    std::uint32_t tifflength; // set by the TIFF encoder
    std::uint16_t checksum;   // FFFF: none
    // The header as it is written (little-endian).
    void bytes(unsigned char out[30]) const;
};
TESSARO_STATENAME inline EpsHeader epshead;
// Sets the constant fields: magic, PostScript offset 30, no checksum.
void epsheadconsts();
