// The host hooks: the one way the output code reaches the program that owns the
// pictures. The output code knows no pattern; the program registers one drawer
// per picture kind at start-up (1 powder, 2 precession) and the hooks call it on
// the prepared device. A few start-up decisions of the shell go through here too.
#pragma once

#include <functional>
#include <string>

#include "core/output_state.h"  // GraphKind

struct OutputJob;  // output/outjob.h

// Draws a picture for the output job job into a box of width x height device
// dots at dpi dots per inch; toDevice is 0 for the screen and 1 for an output
// device; yoffset is added to every vertical position. A job whose device is
// PostScript takes the picture as PostScript lines; any other draws on the
// device context of its settings (outhdc). A drawer holds what it draws (the
// program's drawers hold the document whose pattern they draw).
using PatternDrawer =
    std::function<void(OutputJob& job, int width, int height, int toDevice, double dpi, int yoffset)>;

// Registers the drawer of kind 1 or 2 (null removes it); other kinds are ignored.
void setdrawer(GraphKind kind, PatternDrawer drawer);
PatternDrawer getdrawer(GraphKind kind);
// Draws kind 1 or 2 for job on the output device (toDevice 1, yoffset 0). Any
// other kind, or a kind without a drawer, draws nothing.
void drawkind(GraphKind kind, OutputJob& job, int width, int height, double dpi);

// PostScript page: rounds the size, clips the page to it (pspage) and draws the
// kind at psdpi into the job's PostScript stream.
void drawpostscript(OutputJob& job, GraphKind kind, double x0, double y0, double width, double height);
// After the picture, on PostScript and printed pages: nothing to add.
void drawoverlay(double x0, double y0, double width, double height);
// Lets the host adjust the PostScript box before the page is drawn: kept as computed.
void pspagebox(double* x0, double* y0, double* width, double* height, int* widthDots,
               int* heightDots, int* x0Dots, int* y0Dots);
// Background colour of a PostScript page with the background option: white.
int bgcolour();
// The host's additions to the PostScript prolog: none.
void psprologdefs();
void psprologend();

// Raster writer: no band calls are wanted (returns 0 and sets nothing).
int rasterbegin(GraphKind kind, bool* wantBandCalls, int* bandCookie, double* size);
void rastercentre();
void rasterband(int bandCookie);
void rasterdone();
// Metafile device: before (0) and after (1) the drawing.
void metafilephase(int after);

// Hourglass on (nonzero) or off.
void busycursor(int on);
// The host never renders a 3-D picture that must go out as a bitmap.
bool is3dmode();

// Start-up and closing decisions of the shell.
std::string progname();              // "TESSARO": application and configuration name
bool opendata(const char* path);     // false: a data file named at start is not opened here
bool quitatstart();                  // false: start-up goes on
void freehostdata();                 // nothing of the host to release
bool vetoclose();                    // false: the start-up window may close
void startclosing();                 // nothing to do before it closes
