// The PNG loader of the uninstaller's glyphs: reads the chunks of a PNG image
// held as a resource, inflates and unfilters its rows with a decoder of its own,
// blends transparent pixels over what the picture box already shows and hands
// the result to the box as a Windows DIB.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace unin {

// A Windows DIB row: (width x bits + 31) \ 32 x 4 bytes.
std::uint64_t DibRowBytes(std::uint64_t width, std::uint64_t bits);

// A bitmap for a picture box: blue-green-red (and alpha for 32 bits) pixels in
// rows of DibRowBytes(width, bits) bytes, bottom row first.
struct DibImage {
    int width = 0, height = 0;
    int bits = 0;   // 24 or 32
    std::vector<std::uint8_t> pixels;
};

// The window part that shows a glyph (a picture box), as the loader sees it.
class PngPictureBox {
public:
    virtual ~PngPictureBox() = default;
    // The box's pixels from (x, y) over width x height pixels as bottom-up 24-bit
    // DIB rows; the box is made at least that large first.
    virtual std::vector<std::uint8_t> capture(int x, int y, int width, int height) = 0;
    // Sizes the box to width x height pixels and draws the bitmap at (x, y); no
    // bitmap: the box is only sized.
    virtual void draw(int width, int height, const DibImage* image, int x, int y) = 0;
};

// Raw DEFLATE data (RFC 1951) inflated into out, which holds at most limit bytes.
// Returns false when the data is damaged (out keeps what was decoded before);
// treeError tells that a code table could not be built.
bool Inflate(const std::uint8_t* data, std::size_t size, std::size_t limit, std::vector<std::uint8_t>& out,
             bool& treeError);

class LoadPNG {
public:
    // Header fields and what the chunks held.
    std::int32_t Width = 0, Height = 0, Bitdepht = 0;
    std::int32_t ColorType = 0, Compression = 0, Filter = 0, Interlacing = 0;
    // 0 none, 1 no PNG signature, 3 a chunk runs past the end of the data, 4 no
    // image data (also a zero size or one too large to decode).
    std::int32_t ErrorNumber = 0;
    bool HaveTransparence = false;
    bool HaveAlpha = false;
    bool HasBKGDChunk = false;
    std::uint32_t BkgdColor = 0;   // Windows RGB value
    double gama = 0;
    std::string Text;      // every tEXt chunk followed by a NUL character
    std::string zText;     // zTXt chunks are skipped: always empty
    std::string ModiTime;  // tIME as "dd.mm.yyyy hh:mm:ss"

    PngPictureBox* PicBox = nullptr;
    PngPictureBox* BackgroundPicture = nullptr;
    bool SetAlpha = false;   // blend images with alpha over the background
    bool SetTrans = false;   // apply tRNS transparency by blending

    // Loads the custom resource (type name, numeric id) and draws it into PicBox.
    void OpenPNGfromRes(int id, const std::string& resType);
    // The same for PNG bytes at hand.
    void OpenPNG(const std::string& bytes);
    void SetOwnBkgndColor(bool ownBkgndOn, std::uint32_t backColor);
    void SetToBkgrnd(bool setToBG, int x, int y);

    // The bitmap of the last image drawn (width 0 when none was made).
    const DibImage& LastImage() const { return image_; }

private:
    void decodeImage();
    bool convert(std::vector<std::uint8_t>& rows, std::uint64_t rowBytes);
    void blend(std::vector<std::uint8_t>& bgraBottomUp);
    std::uint32_t bitsPerPixel() const;

    std::string palette_, trns_, bkgd_;
    std::vector<std::uint8_t> idat_;
    std::uint32_t gamaValue_ = 0;
    int x_ = 0, y_ = 0;
    bool setToBackground_ = false;
    bool ownBackgroundOn_ = false;
    std::uint32_t ownBackground_ = 0;
    DibImage image_;
};

}  // namespace unin
