// The powder pattern drawing: the profile curve or the bars of data set iset's
// reflection list, tick marks, optional peak indices, a framed 2-theta axis and
// three title lines, on the screen or any output device; and the scales it
// leaves per data set for the window's mouse read-out.
#pragma once

#include "core/statename.h"

#include <string>

class PatternCanvas;
struct Document;
struct PowderSettings;

// Scales of the last screen drawing per data set: x of 2-theta = tthmin, pixels
// per degree, y of the base line and the pixel height of full scale.
TESSARO_STATENAME inline int powx0[2];
TESSARO_STATENAME inline double powxscale[2];
TESSARO_STATENAME inline int powy0[2];
TESSARO_STATENAME inline double powyscale[2];

// Peak width: sigma = fwhm / kFwhmSigma (the drawn peak is twice as wide as the
// FWHM entered).
constexpr double kFwhmSigma = 1.1774;

// Draws the powder pattern of data set set (0 or 1) of doc, its reflection
// list and the settings s, into a box of width x height device units at dpi
// dots per inch; toDevice 0 for the screen, 1 for an output device (whose
// drawing leaves the settings and the scales as they were); yoffset is added to
// every vertical position. A screen drawing puts a 2-theta range of 0 and a
// FWHM of 0 to their defaults in s. PostScript when toDevice is 1 and the
// device is PostScript, else on dccanvas.
void powspec(const Document& doc, int set, PowderSettings& s, int width, int height, int toDevice, double dpi,
             int yoffset);
void powspec(const Document& doc, int set, PowderSettings& s, PatternCanvas& canvas, int width, int height,
             int toDevice, double dpi, int yoffset);

// The mouse read-out of the powder window of a data set at pixel (x, y), with
// the settings s: 2-theta and d-spacing (both 0 below 2-theta 0.1 or while the
// x scale is 0) and the intensity in percent of full scale (0..100; 0 while the
// y scale is 0).
struct PowderReading {
    double tth, d, intensity;
};
PowderReading powreading(const PowderSettings& s, int set, int x, int y);
// "2-theta:%7.2f  d-spacing:%8.4f  Intensity: %5.1f"
std::string powreadingtext(const PowderReading& r);
