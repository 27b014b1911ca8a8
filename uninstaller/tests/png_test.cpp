// The glyph loader: its pixels against libpng's on fixtures of every block kind,
// filter and colour type the glyphs may use, blended by the loader's rule; the
// chunk fields; its refusals; damaged input.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/png.h"

using namespace unin;

namespace {

// Reads the whole file in binary mode. A missing file gives an empty string, which the tests catch
// with ASSERT_FALSE(bytes.empty()) or a size check rather than failing here.
std::string readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
// Test-only PNGs live under tests/data and the shipped glyphs come from resources through glyph().
// Both paths are rooted at TESSARO_SOURCE_DIR.
std::string fixture(const std::string& name) {
    return readBytes(std::string(TESSARO_SOURCE_DIR) + "/uninstaller/tests/data/" + name);
}
std::string glyph(const std::string& name) {
    return readBytes(std::string(TESSARO_SOURCE_DIR) + "/uninstaller/resources/" + name);
}

using Rgb = std::array<int, 3>;

// A picture box whose pixels are a pattern; it records what was drawn.
struct Box : PngPictureBox {
    // When false, every pixel is colour, which lets a test predict the blend exactly.
    bool gradient = true;   // else one colour
    Rgb colour{255, 255, 255};
    int draws = 0, drawnWidth = 0, drawnHeight = 0;
    bool drawnBitmap = false;

    // Each channel is masked to a byte, so the pattern wraps. At (0,0) it is (40,7,100); at (20,0)
    // red is (20*13+40)&0xFF = 44.
    Rgb at(int x, int y) const {   // y from the top
        if (!gradient) return colour;
        return {(x * 13 + 40) & 0xFF, (y * 29 + 7) & 0xFF, (x * y + 100) & 0xFF};
    }
    // Builds a bottom-up 24-bit DIB in blue, green, red order, the layout pixelOf reads back. Row
    // r of the buffer holds screen row y0+h-1-r, so row 0 is the bottom of the captured rectangle.
    std::vector<std::uint8_t> capture(int x0, int y0, int w, int h) override {
        std::size_t row = std::size_t(DibRowBytes(std::uint64_t(w), 24));
        std::vector<std::uint8_t> dib(row * std::size_t(h), 0);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) {
                Rgb c = at(x0 + x, y0 + h - 1 - r);
                std::uint8_t* p = &dib[std::size_t(r) * row + std::size_t(x) * 3];
                p[0] = std::uint8_t(c[2]);
                p[1] = std::uint8_t(c[1]);
                p[2] = std::uint8_t(c[0]);
            }
        return dib;
    }
    // Only counts and records the call. A null image means the loader sized the box without
    // handing it a bitmap.
    void draw(int w, int h, const DibImage* image, int, int) override {
        ++draws;
        drawnWidth = w;
        drawnHeight = h;
        drawnBitmap = image != nullptr;
    }
};

// A pixel of the loader's bitmap, y from the top: red, green, blue (and alpha).
std::array<int, 4> pixelOf(const DibImage& img, int x, int y) {
    // The stride comes from DibRowBytes, as the loader's own buffer does. Rows are stored
    // bottom-up, so y is flipped before indexing.
    std::size_t row = std::size_t(DibRowBytes(std::uint64_t(img.width), std::uint64_t(img.bits)));
    const std::uint8_t* p =
        &img.pixels[std::size_t(img.height - 1 - y) * row + std::size_t(x) * std::size_t(img.bits / 8)];
    // 24-bit images have no alpha byte, so they report 255 and compare equal to an opaque
    // reference.
    return {p[2], p[1], p[0], img.bits == 32 ? p[3] : 255};
}

// libpng's reading, expanded to 8-bit RGBA (16-bit samples keep their high bytes).
struct Reference {
    int width = 0, height = 0;
    // Row-major from the top with four channels per pixel, so at(x,y) is index y*width+x.
    std::vector<std::array<int, 4>> px;   // top-down
    const std::array<int, 4>& at(int x, int y) const { return px[std::size_t(y * width + x)]; }
};
// Serves as ground truth. Its transforms turn every colour type and depth into 8-bit RGBA, so the
// loader can be compared channel by channel.
Reference libpngRead(const std::string& bytes) {
    Reference ref;
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    struct Source {
        const std::string* bytes;
        std::size_t pos;
    } src{&bytes, 0};
    std::vector<std::vector<png_byte>> rows;
    // libpng reports errors by longjmp to this point, including the read callback's png_error on
    // short data. The test then records a failure and returns an empty reference, so the size
    // checks that follow fail too.
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        ADD_FAILURE() << "libpng refused the fixture";
        return ref;
    }
    // Serves bytes from the in-memory string. A request past its end becomes a libpng error rather
    // than a short copy.
    png_set_read_fn(p, &src, [](png_structp pp, png_bytep out, png_size_t n) {
        auto* s = static_cast<Source*>(png_get_io_ptr(pp));
        if (s->pos + n > s->bytes->size()) png_error(pp, "end of data");
        std::memcpy(out, s->bytes->data() + s->pos, n);
        s->pos += n;
    });
    png_read_info(p, info);
    // The transforms must be set before png_read_update_info, so that png_get_rowbytes reports the
    // expanded four bytes per pixel the loop below indexes by.
    png_set_strip_16(p);
    png_set_packing(p);
    png_set_palette_to_rgb(p);
    png_set_tRNS_to_alpha(p);
    png_set_gray_to_rgb(p);
    // PNG_FILLER_AFTER puts an opaque 0xFF after the colour channels, so images without alpha read
    // as fully opaque.
    png_set_add_alpha(p, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(p, info);
    ref.width = int(png_get_image_width(p, info));
    ref.height = int(png_get_image_height(p, info));
    rows.assign(std::size_t(ref.height), std::vector<png_byte>(png_get_rowbytes(p, info)));
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_read_image(p, pointers.data());
    png_destroy_read_struct(&p, &info, nullptr);
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            const png_byte* q = &rows[std::size_t(y)][std::size_t(x) * 4];
            ref.px.push_back({q[0], q[1], q[2], q[3]});
        }
    return ref;
}

// The loader's blending rule.
int mix(int image, int back, int alpha) {
    if (alpha == 255) return image;
    if (alpha == 0) return back;
    return (image * alpha + back * (255 - alpha) + 255) / 256;
}

// A PNG of raw (unfiltered-type-0) rows in one stored DEFLATE block.
std::string chunk(const std::string& type, const std::string& data) {
    std::string c;
    // The four length bytes are big-endian, as PNG requires, and the CRC is written as four zero
    // bytes.
    for (int s : {24, 16, 8, 0}) c += char((data.size() >> s) & 0xFF);
    return c + type + data + std::string(4, '\0');
}
std::string be32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string ihdr(std::uint32_t w, std::uint32_t h, int depth, int colour) {
    return chunk("IHDR", be32(w) + be32(h) + char(depth) + char(colour) + std::string(3, '\0'));
}
// Wraps raw in a zlib stream holding a single final stored block. After the two header bytes come
// the block header byte, then the 16-bit length and its complement, both little-endian, then the
// data. Only 16 bits of length are written, so raw must stay under 65536 bytes.
std::string storedZlib(const std::string& raw) {
    std::string z = "\x78\x01";
    z += '\x01';
    z += char(raw.size() & 0xFF);
    z += char(raw.size() >> 8);
    z += char(~raw.size() & 0xFF);
    z += char((~raw.size() >> 8) & 0xFF);
    return z + raw + std::string(4, '\0');
}
const std::string Signature("\x89PNG\r\n\x1a\n", 8);

class PngTest : public ::testing::Test {
protected:
    FakeMachine machine;
    Platform* previous = nullptr;
    // setplatform returns the platform in force. TearDown puts it back, so the fake machine never
    // outlives this test.
    void SetUp() override { previous = setplatform(&machine); }
    void TearDown() override { setplatform(previous); }
};

TEST_F(PngTest, PixelsEqualLibpngsBlendedOverTheBoxesPixels) {
    const char* fixtures[] = {"stored.png",  "fixed.png",    "dynamic.png",       "two_idat.png",
                              "filters.png", "rgba16.png",   "rgb_trns.png",      "palette2_trns.png",
                              "grey_alpha.png"};
    std::vector<std::pair<std::string, std::string>> cases;
    for (const char* f : fixtures) cases.push_back({f, fixture(f)});
    // Adds the four shipped glyphs, so the loader is checked on the files it actually draws as
    // well as on the fixtures.
    for (const char* g : {"win7question.png", "win7info.png", "xpquestion.png", "xpinfo.png"})
        cases.push_back({g, glyph(g)});
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        Reference ref = libpngRead(bytes);
        Box box;
        LoadPNG png;
        // The same Box is both the picture drawn on and the background the loader captures for
        // blending.
        png.PicBox = png.BackgroundPicture = &box;
        png.SetAlpha = png.SetTrans = true;
        png.OpenPNG(bytes);
        EXPECT_EQ(png.ErrorNumber, 0);
        ASSERT_EQ(png.Width, ref.width);
        ASSERT_EQ(png.Height, ref.height);
        const DibImage& img = png.LastImage();
        // With SetAlpha and a background picture, alpha is blended away, so even RGBA fixtures
        // must come out as a 24-bit bitmap.
        ASSERT_EQ(img.bits, 24);
        EXPECT_EQ(box.draws, 1);
        EXPECT_EQ(box.drawnWidth, ref.width);
        // Counts mismatched channels instead of asserting each one, so a wrong image gives a
        // single failure carrying the count.
        int wrong = 0;
        for (int y = 0; y < ref.height; ++y)
            for (int x = 0; x < ref.width; ++x) {
                auto want = ref.at(x, y);
                // The background is predicted from the Box pattern at the same coordinates. The
                // comparison therefore expects the loader to capture from the box's origin.
                Rgb back = box.at(x, y);
                auto got = pixelOf(img, x, y);
                for (int c = 0; c < 3; ++c)
                    if (got[std::size_t(c)] != mix(want[std::size_t(c)], back[std::size_t(c)], want[3])) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PngTest, GlyphsAreSoftEdgedAndTransparentInTheCorners) {
    for (const char* g : {"win7question.png", "win7info.png", "xpquestion.png", "xpinfo.png"}) {
        SCOPED_TRACE(g);
        // Checks the glyph files themselves through libpng: 48 by 48, clear corners, an opaque
        // centre and more than twenty partly transparent pixels. This ensures the blending path in
        // the first test really runs.
        Reference ref = libpngRead(glyph(g));
        EXPECT_EQ(ref.width, 48);
        EXPECT_EQ(ref.height, 48);
        EXPECT_EQ(ref.at(0, 0)[3], 0);
        EXPECT_EQ(ref.at(47, 0)[3], 0);
        EXPECT_EQ(ref.at(24, 24)[3], 255);
        int soft = 0;
        for (const auto& p : ref.px) soft += p[3] > 0 && p[3] < 255;
        EXPECT_GT(soft, 20);
    }
}

TEST_F(PngTest, UnblendedImagesKeepTheirPixels) {
    // RGB without tRNS: a 24-bit bitmap of the image's colours.
    Reference rgb = libpngRead(fixture("rgb.png"));
    LoadPNG a;
    a.SetAlpha = a.SetTrans = true;
    a.OpenPNG(fixture("rgb.png"));
    ASSERT_EQ(a.LastImage().bits, 24);
    for (int y = 0; y < rgb.height; ++y)
        for (int x = 0; x < rgb.width; ++x) {
            auto got = pixelOf(a.LastImage(), x, y);
            EXPECT_EQ((Rgb{got[0], got[1], got[2]}), (Rgb{rgb.at(x, y)[0], rgb.at(x, y)[1], rgb.at(x, y)[2]}));
        }
    // RGBA with SetAlpha off: a 32-bit bitmap with its alpha, nothing blended.
    Reference rgba = libpngRead(fixture("filters.png"));
    LoadPNG b;
    b.OpenPNG(fixture("filters.png"));
    EXPECT_TRUE(b.HaveAlpha);
    ASSERT_EQ(b.LastImage().bits, 32);
    for (int y = 0; y < rgba.height; ++y)
        for (int x = 0; x < rgba.width; ++x) EXPECT_EQ(pixelOf(b.LastImage(), x, y), rgba.at(x, y));
}

TEST_F(PngTest, HalfTransparentPixelsMixByTheRule) {
    // (0,120,215) at alpha 128 over white, and at alpha 64 over (240,240,240).
    std::string raw = std::string("\0", 1) + std::string("\x00\x78\xd7\x80", 4);
    // IHDR colour type 6 is RGBA at depth 8. The raw row is filter byte 0 followed by one pixel.
    std::string bytes = Signature + ihdr(1, 1, 8, 6) + chunk("IDAT", storedZlib(raw)) + chunk("IEND", "");
    Box white;
    white.gradient = false;
    LoadPNG png;
    png.PicBox = png.BackgroundPicture = &white;
    png.SetAlpha = true;
    png.OpenPNG(bytes);
    // By mix: red (0 + 255*127 + 255)/256 = 127, green (120*128 + 32640)/256 = 187, blue (215*128
    // + 32640)/256 = 235.
    EXPECT_EQ(pixelOf(png.LastImage(), 0, 0), (std::array<int, 4>{127, 187, 235, 255}));

    // Index 4 is the alpha byte, after the filter byte and three colour bytes. The second image is
    // the same pixel at alpha 64.
    raw[4] = 64;
    bytes = Signature + ihdr(1, 1, 8, 6) + chunk("IDAT", storedZlib(raw)) + chunk("IEND", "");
    Box grey;
    grey.gradient = false;
    grey.colour = {240, 240, 240};
    png.PicBox = png.BackgroundPicture = &grey;
    png.OpenPNG(bytes);
    // Over 240: red (240*191 + 255)/256 = 180, green (120*64 + 45840 + 255)/256 = 210, blue
    // (215*64 + 45840 + 255)/256 = 233.
    EXPECT_EQ(pixelOf(png.LastImage(), 0, 0), (std::array<int, 4>{180, 210, 233, 255}));
}

TEST_F(PngTest, ChunkFields) {
    LoadPNG png;
    png.OpenPNG(fixture("text_time.png"));
    // Text holds keyword and value pairs separated by NUL bytes, so the expected string is given
    // its length of 40 explicitly.
    EXPECT_EQ(png.Text, std::string("Software\0QVL glyph maker\0Title\0Question\0", 40));
    // ModiTime is formatted as day.month.year hour:minute:second.
    EXPECT_EQ(png.ModiTime, "02.03.2011 14:05:09");
    EXPECT_EQ(png.zText, "");
    EXPECT_FALSE(png.HasBKGDChunk);

    // bKGD of an RGB image; without a background picture its colour shows where
    // the tRNS colour was.
    LoadPNG keyed;
    keyed.SetTrans = true;
    keyed.OpenPNG(fixture("rgb_trns.png"));
    EXPECT_TRUE(keyed.HasBKGDChunk);
    EXPECT_TRUE(keyed.HaveTransparence);
    EXPECT_EQ(keyed.BkgdColor, 0x8000FFu);   // red 255, green 0, blue 128
    EXPECT_EQ(pixelOf(keyed.LastImage(), 0, 0), (std::array<int, 4>{255, 0, 128, 255}));
    EXPECT_EQ(pixelOf(keyed.LastImage(), 1, 0), (std::array<int, 4>{30, 0, 200, 255}));
    // ColorType and Bitdepht are the IHDR fields as read; type 2 is RGB.
    EXPECT_EQ(keyed.ColorType, 2);
    EXPECT_EQ(keyed.Bitdepht, 8);
}

TEST_F(PngTest, PaletteIndicesBeyondThePaletteDrawBlack) {
    Box white;
    white.gradient = false;
    LoadPNG png;
    png.PicBox = png.BackgroundPicture = &white;
    png.SetTrans = png.SetAlpha = true;
    png.OpenPNG(fixture("palette_beyond.png"));
    // Out-of-range palette indices are accepted rather than refused, so the error stays 0.
    ASSERT_EQ(png.ErrorNumber, 0);
    // Row 0: indices 0, 1, 2, 200; tRNS covers index 0 only (opaque).
    EXPECT_EQ(pixelOf(png.LastImage(), 0, 0), (std::array<int, 4>{200, 100, 50, 255}));
    EXPECT_EQ(pixelOf(png.LastImage(), 1, 0), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(pixelOf(png.LastImage(), 2, 0), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixelOf(png.LastImage(), 3, 0), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixelOf(png.LastImage(), 2, 1), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(PngTest, RefusedDataIsReportedAndNothingIsDrawn) {
    // A valid stored stream of five zero bytes: one filter byte and one RGBA pixel for the 1x1
    // images.
    std::string idat = chunk("IDAT", storedZlib(std::string(5, '\0')));
    // Expected codes are 1 for an empty or wrong signature, 3 for a chunk running past the data or
    // a missing IEND, and 4 for no IDAT or an unusable size. The truncated case keeps the length,
    // the type and six of ten declared data bytes. "beyond 32 bits" asks for 0x40000000*0x40 =
    // 2^36 pixels. The last width does not fit a signed 32-bit int.
    struct Case {
        const char* what;
        std::string bytes;
        int error;
    } cases[] = {
        {"no signature", "GIF89a" + ihdr(1, 1, 8, 6) + idat, 1},
        {"empty", "", 1},
        {"chunk past the end", Signature + ihdr(1, 1, 8, 6) + chunk("IDAT", "0123456789").substr(0, 14), 3},
        {"no IEND", Signature + ihdr(1, 1, 8, 6) + idat, 3},
        {"no image data", Signature + ihdr(1, 1, 8, 6) + chunk("IEND", ""), 4},
        {"zero width", Signature + ihdr(0, 1, 8, 6) + idat + chunk("IEND", ""), 4},
        {"zero height", Signature + ihdr(1, 0, 8, 6) + idat + chunk("IEND", ""), 4},
        {"beyond 32 bits", Signature + ihdr(0x40000000u, 0x40u, 8, 6) + idat + chunk("IEND", ""), 4},
        {"width beyond 31 bits", Signature + ihdr(0x80000010u, 1, 8, 6) + idat + chunk("IEND", ""), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box box;
        LoadPNG png;
        png.PicBox = png.BackgroundPicture = &box;
        png.SetAlpha = png.SetTrans = true;
        png.OpenPNG(c.bytes);
        EXPECT_EQ(png.ErrorNumber, c.error);
        EXPECT_EQ(box.draws, 0);
        // A refused file leaves no bitmap: LastImage reports width 0.
        EXPECT_EQ(png.LastImage().width, 0);
    }
    // Refusals are reported only through ErrorNumber, never by a message box.
    EXPECT_TRUE(machine.messageBoxes.empty());
}

TEST_F(PngTest, ABrokenCodeTableIsReportedOnceAndNothingIsDrawn) {
    // A dynamic block whose code-length code has no codes at all.
    std::string idat = chunk("IDAT", std::string("\x78\x01\x05\x00\x00\x00", 6));
    Box box;
    LoadPNG png;
    png.PicBox = &box;
    // Neither SetAlpha nor a background is set, so the failure comes from decoding alone. It must
    // raise exactly one message box with this text.
    png.OpenPNG(Signature + ihdr(2, 2, 8, 6) + idat + chunk("IEND", ""));
    ASSERT_EQ(machine.messageBoxes.size(), 1u);
    EXPECT_EQ(machine.messageBoxes[0].text, "Error in tree creation (Static)");
    EXPECT_EQ(box.draws, 0);
}

TEST_F(PngTest, AShortStreamLeavesTheRestBlackAndGreyImagesOnlySizeTheBox) {
    // Half of the rows arrive: the rest of the image is black.
    std::string raw = std::string("\0\x10\x20\x30\xff", 5);
    std::string bytes = Signature + ihdr(1, 2, 8, 6) + chunk("IDAT", storedZlib(raw)) + chunk("IEND", "");
    LoadPNG png;
    png.OpenPNG(bytes);
    EXPECT_EQ(pixelOf(png.LastImage(), 0, 0), (std::array<int, 4>{0x10, 0x20, 0x30, 255}));
    // The missing row is zero in every channel, alpha included. SetAlpha is off, so the 32-bit
    // bitmap keeps that alpha of 0.
    EXPECT_EQ(pixelOf(png.LastImage(), 0, 1), (std::array<int, 4>{0, 0, 0, 0}));

    Box box;
    LoadPNG grey;
    grey.PicBox = &box;
    // Colour type 0 is greyscale. Eight zero bytes cover two rows, each a filter byte and three
    // samples.
    grey.OpenPNG(Signature + ihdr(3, 2, 8, 0) + chunk("IDAT", storedZlib(std::string(8, '\0'))) + chunk("IEND", ""));
    EXPECT_EQ(box.draws, 1);
    EXPECT_EQ(box.drawnWidth, 3);
    // Draw is called once with the image's width but a null bitmap.
    EXPECT_FALSE(box.drawnBitmap);
}

TEST_F(PngTest, ResourcesAreLoadedByTypeNameAndId) {
    // The fake machine serves resources by type name and numeric id; only id 3 is stored.
    machine.namedResources[{"WIN7INFO", 3}] = glyph("win7info.png");
    Box box;
    LoadPNG png;
    png.PicBox = png.BackgroundPicture = &box;
    png.SetAlpha = png.SetTrans = true;
    png.OpenPNGfromRes(3, "WIN7INFO");
    EXPECT_EQ(png.ErrorNumber, 0);
    EXPECT_EQ(box.drawnWidth, 48);
    png.OpenPNGfromRes(2, "WIN7INFO");
    // A missing resource gives code 1, the same code as data without a signature.
    EXPECT_EQ(png.ErrorNumber, 1);
}

// Damaged glyphs: every truncation and seeded bit flips decode without a fault.
// The eight bytes of width and height stay whole: a flipped high bit there asks
// for gigabytes, which the size cases above cover.
TEST_F(PngTest, DamagedGlyphsDecodeWithoutAFault) {
    const std::string good = glyph("win7question.png");
    ASSERT_GT(good.size(), 100u);
    // Accepts any code seen in the refusal tests. When a bitmap exists, its buffer must be exactly
    // stride times height, so a damaged file never leaves a short or oversized pixel array.
    auto decode = [&](const std::string& bytes) {
        Box box;
        LoadPNG png;
        png.PicBox = png.BackgroundPicture = &box;
        png.SetAlpha = png.SetTrans = true;
        png.OpenPNG(bytes);
        EXPECT_TRUE(png.ErrorNumber == 0 || png.ErrorNumber == 1 || png.ErrorNumber == 3 || png.ErrorNumber == 4);
        if (png.LastImage().width) {
            EXPECT_EQ(png.LastImage().pixels.size(),
                      DibRowBytes(std::uint64_t(png.Width), std::uint64_t(png.LastImage().bits)) *
                          std::uint64_t(png.Height));
        }
    };
    // Every prefix, from empty to one byte short of the whole file.
    for (std::size_t n = 0; n < good.size(); ++n) decode(good.substr(0, n));
    // A fixed seed makes the 2000 damaged copies the same on each run.
    std::mt19937 rng(29);
    for (int i = 0; i < 2000; ++i) {
        std::string bad = good;
        // One to four single-bit flips per copy.
        int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f) {
            std::size_t at = 0;
            do {
                at = rng() % bad.size();
            } while (at >= 16 && at < 24);
            bad[at] = char(bad[at] ^ (1 << (rng() % 8)));
        }
        decode(bad);
    }
}

}  // namespace
