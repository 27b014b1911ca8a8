// Pen-plotter settings and the reader of their definition file PPLOT (program
// folder): five-line blocks for the plotter kinds 0 (HPGL), 1 (Apple 410) and
// 2 (Comrex). No command of the program plots; the settings are kept for the
// pen-plot device dialog.
#pragma once

#include <string>

struct PenPlotState {
    char name[32] = "None";   // plotter name
    int kind = 4;             // 0 HPGL, 1 Apple 410, 2 Comrex, 3 other, 4 none
    int type = 0;             // 0 none, 1 single-pen, 2 multiple-pen
    double border = 0;        // blank border
    int pen = 1, speed = 0;   // single-pen number, speed number
    int penmode = 0;          // 0 automatic, 1 manual, 2 single pen
    char port[16] = "";
    // Commands, each cut to its width.
    char changepen[7] = "", movedown[7] = "", startplot[13] = "", moveup[7] = "";
    char raisepen[7] = "", endplot[13] = "", terminator[3] = "", penspeed[7] = "";
    double centrex = 0, centrey = 0, finishx = 0, finishy = 0;
    double unitspercm = 250;
    // Pen-plot device: frame (inches), destination, orientation and output type.
    double sizex = 0, sizey = 0, offx = 0, offy = 0;
    int tofile = 0, portrait = 1, frame = 0;
};

// The settings of the pen-plot device dialog, handed to the reader.
inline PenPlotState penplot;

// The kind named by a plotter name: "HP7475A" or "HPGL" 0, "APPLE410" 1,
// "COMREX" 2, any other 3.
int plotterkind(const char* name);

// Reads block kind (0..2) of the file path into p. "Error opening PPLOT"
// when the file cannot be opened or is not a plain file; "Error reading PPLOT"
// for a short or unreadable block or kind 3, "File read error: " and the path
// for a read that failed (caption "Error"); the settings then keep what was
// taken before the failure (nothing, after a read that failed). Each word
// is read whole and cut to its field.
bool pprdplot(PenPlotState& p, int kind, const std::string& path);

// The empty draw hook of the pen-plot device.
void penplotdraw();
