// One output run as a value: the PostScript page, the raster file or the EPS
// preview being written. The command that starts the output makes it on the
// output settings it runs with and hands it to the routines that write into
// it: it holds the open file, the line being written, the EPS header, the
// raster writer's state and the current PostScript colour.
#pragma once

#include <cstdint>
#include <string>

#include "core/output_state.h"    // OutputState
#include "output/rasterstate.h"   // RasterState

class OutFile;  // output/outfile.h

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

struct OutputJob {
    // A job on the settings out; they and the device description in them
    // (device, resolution, colours, outerror) are read and set by the run.
    explicit OutputJob(OutputState& settings) : out(settings) {}
    // An open file is dropped: the old file stays as it was.
    ~OutputJob();
    OutputJob(const OutputJob&) = delete;
    OutputJob& operator=(const OutputJob&) = delete;

    OutputState& out;
    OutFile* file = nullptr;   // open file of the PostScript and raster writers, or null
    std::string psbuf;         // the PostScript line being written; it grows to whatever a line needs
    EpsHeader epshead{};       // of an EPS file with a TIFF preview
    RasterState raster;        // the raster writer's, prepared afresh by every imgout
    double psrgbval[3] = {};   // the PostScript colour of psrgb
    int curcolour = 0;         // packed colour that pscolour turns into psrgbval
};
