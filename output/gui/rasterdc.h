// The program's raster renderer: each band is a 24-bit bitmap in a memory DC
// (dibdc, also outhdc while the band is drawn) on which the picture kind's
// drawer draws, shifted so that the band holds its rows.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <memory>

#include "output/raster.h"

class BitmapRenderer : public RasterRenderer {
public:
    bool open() override;
    bool allocate(int width, int rows) override;
    void drawraster(OutputJob& job, int context, GraphKind kind, int widthPx, int bandRows, bool wantBandCalls,
                    int bandIndex, int bandCount, double zero, double heightDots, double widthDots,
                    int firstRow, int lastRow) override;
    const unsigned char* row(int r) override;
    void close() override;

private:
    std::unique_ptr<wxMemoryDC> dc_;
    wxBitmap bitmap_;
    wxImage image_;  // the band's pixels after it is drawn
};

// Installs the program's renderer unless one is installed already.
void usebitmaprenderer();
