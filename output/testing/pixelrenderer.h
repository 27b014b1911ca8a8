// A raster renderer for the tests: every pixel is computed from its picture row
// and column, so a band shows exactly the rows it should whatever the band plan.
// It counts its draw calls and can refuse band bitmaps over a size.
#pragma once

#include <functional>
#include <vector>

#include "output/raster.h"

struct Rgb3 {
    unsigned char r, g, b;
};

class PixelRenderer : public RasterRenderer {
public:
    using Pixel = std::function<Rgb3(int x, int y)>;
    explicit PixelRenderer(Pixel pixel) : pixel_(std::move(pixel)) { setrasterrenderer(this); }
    ~PixelRenderer() override { setrasterrenderer(nullptr); }

    bool failopen = false;
    long long refuseover = -1;  // bitmaps of more bytes (3 per pixel) are refused
    int draws = 0;
    std::vector<int> bandrows;  // rows of each bitmap granted

    bool open() override { return !failopen; }
    bool allocate(int width, int rows) override {
        if (refuseover >= 0 && 3LL * width * rows > refuseover) return false;
        w_ = width;
        rows_ = rows;
        bits_.assign(std::size_t(3) * width * rows, 0);
        bandrows.push_back(rows);
        return true;
    }
    void drawraster(OutputJob&, int, GraphKind, int widthPx, int bandRows, bool, int, int, double, double heightDots,
                    double, int, int lastRow) override {
        ++draws;
        int shift = lastRow - bandRows + 1;
        int height = int(heightDots + 0.5);
        for (int r = 0; r < bandRows; ++r) {
            int y = r + shift;
            for (int x = 0; x < widthPx; ++x) {
                Rgb3 c = y >= 0 && y < height ? pixel_(x, y) : Rgb3{255, 255, 255};
                unsigned char* p = &bits_[(std::size_t(r) * w_ + x) * 3];
                p[0] = c.r, p[1] = c.g, p[2] = c.b;
            }
        }
    }
    const unsigned char* row(int r) override { return &bits_[std::size_t(r) * w_ * 3]; }
    void close() override { bits_.clear(); }

private:
    Pixel pixel_;
    int w_ = 0, rows_ = 0;
    std::vector<unsigned char> bits_;
};
