// The graphics output state: settings of the output devices and the description
// of the device an output draws on. One value (`outstate`), zero at start and
// reset as a whole (`outstate = OutputState{}`); the start-up sets the defaults
// (outputdefaults) before the settings archive is read. The windows and the
// commands that start an output hold it; the output routines take it as a
// parameter (through the output job of output/outjob.h).
#pragma once

#include <sys/types.h>  // dev_t

#include <string>
#include <vector>

// Device codes kept in OutputState::device.
enum OutputDevice { DevScreen = 0, DevPrinter = 1, DevPostScript = 2, DevPlotter = 3,
                    DevRaster = 4, DevMetafile = 5 };
// Picture codes: 1 powder pattern, 2 precession pattern.
using GraphKind = int;

struct OutputState {
    // The device an output draws on: set by the command that runs the output,
    // read by the drawings and the writers (a window's repaint draws with a
    // copy of its own).
    int device;
    int printkind;
    double outdpi;
    double dpix, dpiy;
    double aspect;
    int portrait;
    int outbw;
    bool outbusy;
    int outactive;
    void* outhdc;
    void* outdc;
    void* dibdc;
    int linedots;
    double centrex, centrey;
    // Shared by the device dialogs.
    int frameunit;
    int maxmemkb;
    int patseries;
    int ownpatterns;
    // Printed page.
    int prframe;
    double prsizex, prsizey;
    double proffx, proffy;
    int prcolour;
    int prbackground;
    int prorient;
    int praltmode, prbitmapmode;
    int prhidden;
    // Metafile.
    int mfclipboard;
    int mftype;
    int mfbw;
    int mfaniso;
    int mfpalette, mfbackground;
    double mfdpi;
    double mfsizex, mfsizey;
    int mfscalemode;  // 2: the metafile output sizes the picture by its frame
    // PostScript and EPS.
    int psdest;
    int psframe;
    int psportrait;
    int psbw;
    int psbackground;
    int ps3d;
    double psdpi;
    double pssizex, pssizey;
    double psoffx, psoffy;
    double pspagew, pspageh;
    double psmarginx, psmarginy;
    char psport[5];
    // Folder holding the printer ports; tests point it at a folder of their own.
    std::string psportdir = "/dev";
    // Device numbers that also count as printers (tests let a pseudo-terminal
    // stand in for one); empty in the program.
    std::vector<dev_t> printerstandins;
    int pstransfer;
    double transfer[11];
    int previewbw;
    int previewbits;
    int epspreview;
    int outerror;
    char outtitle[128];
    // Version text and release date of the program (the EPS Creator comment),
    // and the version text alone with its trailing blank (the PNG Software text).
    std::string outversion;
    std::string outverstext;
    // Raster files.
    int rastertype;
    int rasterbits;
    double rasterdpi;
    double rastersizex, rastersizey;
    int compress;
    int greycolour;
    // Constants and labels.
    double cmperinch;
    char unitnames[2][4];
    int unitindex;
    double unitfactor;
    int outreserved1, outreserved2;

    bool operator==(const OutputState&) const = default;
};

// The one record of the program; the windows and the commands hand it on.
inline OutputState outstate;
