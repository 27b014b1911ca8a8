#include "output/gui/rasterdc.h"

#include <wx/brush.h>

#include "core/helpers.h"  // iround
#include "core/output_state.h"
#include "output/hooks.h"  // drawkind
#include "output/outjob.h"

bool BitmapRenderer::open() {
    // A memory DC is usable once a bitmap is selected into it (allocate).
    dc_ = std::make_unique<wxMemoryDC>();
    outstate.dibdc = outstate.outhdc = static_cast<wxDC*>(dc_.get());
    return true;
}

bool BitmapRenderer::allocate(int width, int rows) {
    if (!dc_) return false;
    dc_->SelectObject(wxNullBitmap);
    bitmap_ = wxBitmap();
    if (!bitmap_.Create(width, rows, 24) || !bitmap_.IsOk()) return false;
    dc_->SelectObject(bitmap_);
    return dc_->IsOk();
}

void BitmapRenderer::drawraster(OutputJob& job, int, GraphKind kind, int widthPx, int bandRows, bool, int, int,
                                double, double heightDots, double, int, int lastRow) {
    wxMemoryDC& dc = *dc_;
    outstate.dibdc = outstate.outhdc = static_cast<wxDC*>(&dc);
    dc.SetDeviceOrigin(0, 0);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    int shift = lastRow - bandRows + 1;
    dc.SetDeviceOrigin(0, -shift);
    drawkind(kind, job, widthPx, iround(heightDots), job.out.outdpi);
    dc.SetDeviceOrigin(0, 0);
    dc.SelectObject(wxNullBitmap);
    image_ = bitmap_.ConvertToImage();
    dc.SelectObject(bitmap_);
}

const unsigned char* BitmapRenderer::row(int r) {
    return image_.GetData() + std::size_t(r) * std::size_t(image_.GetWidth()) * 3;
}

void BitmapRenderer::close() {
    if (dc_) dc_->SelectObject(wxNullBitmap);
    dc_.reset();
    bitmap_ = wxBitmap();
    image_ = wxImage();
    outstate.dibdc = nullptr;
    outstate.outhdc = nullptr;
}

void usebitmaprenderer() {
    static BitmapRenderer renderer;
    if (!rasterrenderer()) setrasterrenderer(&renderer);
}
