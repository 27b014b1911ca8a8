// The raster file writer, judged by outside readers: every type and depth in
// one band and in many, decoded pixel by pixel against the renderer; the band
// plan and header figures; the encoders' byte rules; the hostile sizes, paths,
// memory refusals and write failures.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "core/testing/hostile.h"
#include "core/testing/scripted_ui.h"
#include "output/testing/gsjudge.h"
#include "output/outfile.h"
#include "output/outjob.h"
#include "output/psout.h"
#include "output/prbox.h"
#include "output/raster.h"
#include "output/rasterstate.h"
#include "output/testing/pixelrenderer.h"

namespace fs = std::filesystem;

namespace {

// Five colours in diagonal stripes: black, red, white, yellow, a dark blue.
Rgb3 stripes(int x, int y) {
    static const Rgb3 c[5] = {{0, 0, 0}, {255, 0, 0}, {255, 255, 255}, {255, 255, 0}, {51, 102, 153}};
    return c[(x * 3 + y * 5) / 4 % 5];
}

// Pixels that compress badly.
Rgb3 noise(int x, int y) {
    unsigned h = unsigned(x) * 2654435761u ^ unsigned(y) * 40503u;
    h ^= h >> 13;
    h *= 2246822519u;
    return Rgb3{(unsigned char)h, (unsigned char)(h >> 8), (unsigned char)(h >> 16)};
}

// The colour a pixel of depth bits should read back as.
Rgb3 expected(Rgb3 c, int bits) {
    if (bits == 1) return whitepixel(c.r, c.g, c.b) ? Rgb3{255, 255, 255} : Rgb3{0, 0, 0};
    if (bits == 8) {
        const PaletteEntry& e = rasterpalette()[nearestentry(c.r, c.g, c.b)];
        return {e.r, e.g, e.b};
    }
    if (bits == 16) {
        auto five = [](int v) { return (unsigned char)((v >> 3) * 255 / 31); };
        return {five(c.r), five(c.g), five(c.b)};
    }
    return c;
}

struct Decoded {
    bool ok = false;
    int w = 0, h = 0;
    std::string rgb;
};

// Pixels of a file as 8-bit RGB: ImageMagick, or netpbm for 1-bit PCX (which
// ImageMagick 6 reads inverted).
Decoded decode(const std::string& file, bool pcx1) {
    Decoded d;
    std::string out;
    std::string cmd = pcx1 ? "pcxtoppm " + quote(file) + " 2>/dev/null"
                           : "convert " + quote(file) + " -depth 8 ppm:- 2>/dev/null";
    if (runcmd(cmd, out) != 0) {
        ADD_FAILURE() << "cannot decode " << file << " with: " << cmd;
        return d;
    }
    std::istringstream in(out);
    std::string magic;
    int maxval = 0;
    in >> magic >> d.w >> d.h >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255) {
        ADD_FAILURE() << "not a P6 picture: " << magic << " " << maxval;
        return d;
    }
    d.rgb = out.substr(std::size_t(in.tellg()));
    d.ok = d.rgb.size() == std::size_t(3) * d.w * d.h;
    return d;
}

// Pixels that differ from the renderer's (beyond tol per channel).
int mismatches(const Decoded& d, int bits, int tol = 0) {
    int bad = 0;
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            Rgb3 e = expected(stripes(x, y), bits);
            const unsigned char* p = reinterpret_cast<const unsigned char*>(&d.rgb[(std::size_t(y) * d.w + x) * 3]);
            if (std::abs(p[0] - e.r) > tol || std::abs(p[1] - e.g) > tol || std::abs(p[2] - e.b) > tol) ++bad;
        }
    return bad;
}

std::string identify(const std::string& file, const std::string& format) {
    std::string out;
    EXPECT_EQ(runcmd("identify -format " + quote(format) + " " + quote(file) + " 2>&1", out), 0) << out;
    return out;
}

std::uint32_t le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | (unsigned char)s.at(at + i);
    return v;
}
unsigned le16(const std::string& s, std::size_t at) {
    return unsigned((unsigned char)s.at(at)) | unsigned((unsigned char)s.at(at + 1)) << 8;
}

// A TIFF directory entry's count and value by tag (first directory at 10).
bool tiffentry(const std::string& t, int tag, std::uint32_t* count, std::uint32_t* value) {
    unsigned n = le16(t, 10);
    for (unsigned i = 0; i < n; ++i) {
        std::size_t e = 12 + 12 * i;
        if (int(le16(t, e)) == tag) {
            *count = le32(t, e + 4);
            *value = le16(t, e + 2) == 3 && *count == 1 ? le16(t, e + 8) : le32(t, e + 8);
            return true;
        }
    }
    return false;
}

class Raster : public ::testing::Test {
protected:
    ScriptedUi user;
    TempDir dir;
    PixelRenderer pix{stripes};
    OutputJob job{outstate};

    void SetUp() override {
        closeoutfile(job);
        outstate = OutputState{};
        outstate.rasterdpi = 72;
        outstate.rastertype = 1;
        outstate.outverstext = "TESSARO V2.0.3 ";
    }
    void TearDown() override {
        EXPECT_EQ(job.file, nullptr) << "the file is closed";
        closeoutfile(job);
        EXPECT_EQ(user.pending(), 0u);
    }
    // Writes a picture w x h of type/bits into name; true when outerror stays 0.
    bool write(const std::string& name, int type, int bits, int w, int h, int memkb = 0, bool compress = false) {
        outstate.rastertype = type;
        outstate.rasterbits = bits;
        outstate.maxmemkb = memkb;
        outstate.compress = compress;
        outstate.outerror = 0;
        user.expect_file(dir / name);
        BandPlan p = bandplan(type, stridefor(bits == 16 && type != 1 ? 24 : bits, w), h,
                              memkb ? memkb * 1024LL : 1LL << 40);
        if (p.bands > 1) user.expect_question("Writing raster file - ", Answer::Ok);
        imgout(job, 1, w, h);
        return outstate.outerror == 0;
    }
    static long long stridefor(int bits, int w) {
        int rb = bits == 1 ? (w + 7) / 8 : bits == 8 ? w : bits == 16 ? 2 * w : 3 * w;
        return (rb + 3) / 4 * 4;
    }
};

struct Case {
    int type, bits;
    bool compress;
    const char* ext;
    const char* klass;  // ImageMagick's class
    int depth;
};

TEST_F(Raster, EveryTypeAndDepthDecodesToTheRenderersPixels) {
    const Case cases[] = {
        {1, 1, false, "bmp", "PseudoClass", 1},  {1, 8, false, "bmp", "PseudoClass", 8},
        {1, 8, true, "bmp", "PseudoClass", 8},   {1, 16, false, "bmp", "DirectClass", 8},
        {1, 24, false, "bmp", "DirectClass", 8}, {2, 1, false, "pcx", "PseudoClass", 1},
        {2, 8, false, "pcx", "PseudoClass", 8},  {2, 24, false, "pcx", "DirectClass", 8},
        {3, 1, false, "tif", "", 1},             {3, 8, false, "tif", "PseudoClass", 8},
        {3, 24, false, "tif", "DirectClass", 8}, {3, 1, true, "tif", "", 1},
        {3, 8, true, "tif", "PseudoClass", 8},   {3, 24, true, "tif", "DirectClass", 8},
        {4, 1, false, "png", "PseudoClass", 8},  {4, 8, false, "png", "PseudoClass", 8},
        {4, 24, false, "png", "DirectClass", 8},
    };
    const int W = 103, H = 77;
    for (const Case& c : cases) {
        for (int memkb : {0, 1}) {
            std::string name = std::to_string(c.bits) + (c.compress ? "c" : "") + "-" + std::to_string(memkb) + "." + c.ext;
            SCOPED_TRACE(name);
            pix.bandrows.clear();
            ASSERT_TRUE(write(name, c.type, c.bits, W, H, memkb, c.compress));
            if (memkb && c.type != 3) {  // these TIFFs are one strip: one band
                EXPECT_LT(pix.bandrows.back(), H) << "written in bands";
            } else if (!memkb) {
                EXPECT_EQ(pix.bandrows.back(), H);
            }
            std::string f = dir / name;
            std::string id = identify(f, "%w %h %z %r");
            EXPECT_EQ(id.substr(0, id.find(' ', id.find(' ') + 1)), "103 77");
            if (c.klass[0]) {
                EXPECT_NE(id.find(c.klass), std::string::npos) << id;
            }
            EXPECT_EQ(std::atoi(id.substr(id.find(' ', id.find(' ') + 1)).c_str()), c.depth) << id;
            Decoded d = decode(f, c.type == 2 && c.bits == 1);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(d.w, W);
            EXPECT_EQ(d.h, H);
            EXPECT_EQ(mismatches(d, c.bits, c.bits == 16 ? 4 : 0), 0);
        }
    }
    EXPECT_EQ(outstate.device, 4);
    EXPECT_EQ(outstate.outactive, 1);
}

TEST_F(Raster, ResolutionAndTextsAsTheReadersShowThem) {
    ASSERT_TRUE(write("r.bmp", 1, 24, 20, 10));
    std::string res = identify(dir / "r.bmp", "%x %U");
    EXPECT_NEAR(std::atof(res.c_str()), 28.35, 1e-9) << res;
    EXPECT_NE(res.find(" PixelsPerCentimeter"), std::string::npos) << res;
    ASSERT_TRUE(write("r.tif", 3, 8, 20, 10));
    EXPECT_EQ(identify(dir / "r.tif", "%x %U"), "72 PixelsPerInch");
    struct TiffCase {
        int bits;
        const char* photometric;
    } tiffs[] = {{1, "min-is-white"}, {8, "palette color (RGB from colormap)"}, {24, "RGB color"}};
    for (const TiffCase& c : tiffs) {
        ASSERT_TRUE(write("p.tif", 3, c.bits, 20, 10));
        std::string out;
        EXPECT_EQ(runcmd("tiffinfo -D " + quote(dir / "p.tif") + " 2>&1", out), 0) << out;
        EXPECT_NE(out.find(std::string("Photometric Interpretation: ") + c.photometric), std::string::npos) << out;
    }
    ASSERT_TRUE(write("r.pcx", 2, 8, 20, 10));
    EXPECT_EQ(identify(dir / "r.pcx", "%x"), "72");

    struct PngCase {
        int bits;
        const char* kind;
    } pngs[] = {{1, "1-bit grayscale"}, {8, "8-bit palette"}, {24, "24-bit RGB"}};
    for (const PngCase& c : pngs) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(write("r.png", 4, c.bits, 20, 10));
        std::string out;
        EXPECT_EQ(runcmd("pngcheck -vt " + quote(dir / "r.png") + " 2>&1", out), 0) << out;
        EXPECT_NE(out.find(c.kind), std::string::npos) << out;
        EXPECT_NE(out.find("2835x2835 pixels/meter (72 dpi)"), std::string::npos) << out;
        EXPECT_NE(out.find("chunk tEXt"), std::string::npos) << out;
        EXPECT_EQ(out.find("zTXt"), std::string::npos) << out;
        EXPECT_NE(out.find("keyword: Title\n\n"), std::string::npos) << out;
        EXPECT_NE(out.find("keyword: Software\n    TESSARO V2.0.3 \n"), std::string::npos) << out;
    }
    outstate.rasterdpi = 150;
    ASSERT_TRUE(write("r.png", 4, 24, 20, 10));
    std::string out;
    runcmd("pngcheck -v " + quote(dir / "r.png") + " 2>&1", out);
    EXPECT_NE(out.find("5906x5906 pixels/meter (150 dpi)"), std::string::npos) << out;
}

TEST_F(Raster, HeaderFiguresOfSmallPictures) {
    // 1-bit BMP 100 x 100: rows of 13 bytes padded to 16.
    ASSERT_TRUE(write("a.bmp", 1, 1, 100, 100));
    std::string b = readfile(dir / "a.bmp");
    EXPECT_EQ(b.size(), 1662u);
    EXPECT_EQ(le32(b, 2), 1662u);
    EXPECT_EQ(le32(b, 10), 62u);
    EXPECT_EQ(le32(b, 38), 2835u);
    EXPECT_EQ(b.substr(54, 8), std::string("\0\0\0\0\xFF\xFF\xFF\xFF", 8));

    // 24-bit PCX 7 pixels wide: 8 bytes per line and plane.
    ASSERT_TRUE(write("a.pcx", 2, 24, 7, 3));
    std::string p = readfile(dir / "a.pcx");
    EXPECT_EQ(le16(p, 66), 8u);
    EXPECT_EQ(p[65], 3);
    EXPECT_EQ(p[1], 5);
    ASSERT_TRUE(write("b.pcx", 2, 8, 7, 3));
    p = readfile(dir / "b.pcx");
    EXPECT_EQ((unsigned char)p[p.size() - 769], 12);

    // A single-strip TIFF: StripOffsets 220, no tables; the pixels start at 220.
    ASSERT_TRUE(write("a.tif", 3, 24, 10, 6));
    std::string t = readfile(dir / "a.tif");
    std::uint32_t n = 0, v = 0;
    ASSERT_TRUE(tiffentry(t, 273, &n, &v));
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(v, 220u);
    ASSERT_TRUE(tiffentry(t, 279, &n, &v));
    EXPECT_EQ(v, 180u);
    EXPECT_EQ(t.size(), 400u);
    EXPECT_EQ(t.substr(0, 8), std::string("II*\0\x0a\0\0\0", 8));
}

TEST_F(Raster, WideTiffStripsOfEightRowsWithTablesAfterThePixels) {
    ASSERT_TRUE(write("w.tif", 3, 24, 1000, 30));
    std::string t = readfile(dir / "w.tif");
    std::uint32_t n = 0, v = 0;
    ASSERT_TRUE(tiffentry(t, 278, &n, &v));
    EXPECT_EQ(v, 8u);
    ASSERT_TRUE(tiffentry(t, 273, &n, &v));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(v, 220u + 3000u * 30u) << "the offset table follows the pixels";
    EXPECT_EQ(le32(t, v), 220u);
    EXPECT_EQ(le32(t, v + 4), 220u + 24000u);
    std::string out;
    EXPECT_EQ(runcmd("tiffinfo -D " + quote(dir / "w.tif") + " 2>&1", out), 0) << out;
    EXPECT_NE(out.find("RGB color"), std::string::npos) << out;
}

TEST_F(Raster, BandPlanFigures) {
    struct Plan {
        int type;
        long long stride;
        int rows;
        long long avail;
        BandPlan want;  // bandrows, bands, rps, strips (rps and strips: TIFF only)
    } plans[] = {
        {1, 3000, 1000, 100 * 1024, {32, 32, 0, 0}},  // 34 rows fit: bands of 32
        {1, 100, 33, 32 * 100, {32, 2, 0, 0}},
        {3, 3000, 1000, 3000000, {1000, 1, 8, 125}},
        // Fewer than 8 rows in the allowance: bands of 8 rows, never 0.
        {2, 3000, 100, 1024, {8, 13, 0, 0}},
        {3, 1028, 8200, 1024, {8, 1025, 8, 1025}},
        // A TIFF of few rows is one strip whatever the allowance.
        {3, 3000, 6, 1024, {6, 1, 6, 1}},
        // Bands hold whole strips.
        {3, 400, 1000, 100000, {240, 5, 80, 13}},
    };
    for (const Plan& c : plans) {
        BandPlan p = bandplan(c.type, c.stride, c.rows, c.avail);
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.stride) + " " + std::to_string(c.rows));
        EXPECT_EQ(p.bandrows, c.want.bandrows);
        EXPECT_EQ(p.bands, c.want.bands);
        EXPECT_EQ(p.rps, c.want.rps);
        EXPECT_EQ(p.strips, c.want.strips);
    }
}

TEST_F(Raster, RunLengthRulesOfThePcxAndPackBitsEncoders) {
    std::vector<unsigned char> out;
    unsigned char one = 0x40;
    pcxencode(&one, 1, out);
    EXPECT_EQ(out, (std::vector<unsigned char>{0xC1, 0x40}));
    out.clear();
    std::vector<unsigned char> run(70, 0x12);
    pcxencode(run.data(), 70, out);
    EXPECT_EQ(out, (std::vector<unsigned char>{0xFF, 0x12, 0xC7, 0x12}));
    out.clear();
    unsigned char plain[] = {1, 2, 2, 3};
    pcxencode(plain, 4, out);
    EXPECT_EQ(out, (std::vector<unsigned char>{1, 0xC2, 2, 3}));

    // PackBits decodes back to its input; no group is longer than 63 bytes.
    std::mt19937 rng(7);
    for (int len : {1, 2, 63, 64, 200, 1000}) {
        std::vector<unsigned char> in(static_cast<std::size_t>(len));
        for (auto& b : in) b = (unsigned char)(rng() % 3 == 0 ? 5 : rng());
        out.clear();
        packbits(in.data(), len, out);
        std::vector<unsigned char> back;
        for (std::size_t i = 0; i < out.size();) {
            int h = (signed char)out[i++];
            if (h >= 0) {
                ASSERT_LE(h + 1, 63);
                back.insert(back.end(), out.begin() + long(i), out.begin() + long(i) + h + 1);
                i += std::size_t(h) + 1;
            } else {
                ASSERT_LE(1 - h, 63);
                back.insert(back.end(), std::size_t(1 - h), out[i++]);
            }
        }
        EXPECT_EQ(back, in) << len;
    }
}

TEST_F(Raster, PaletteAndDepthRules) {
    const PaletteEntry* pal = rasterpalette();
    EXPECT_EQ(pal[0].r + pal[0].g + pal[0].b, 0);
    EXPECT_EQ(pal[215].r + pal[215].g + pal[215].b, 765);
    EXPECT_EQ(pal[180].r, 255);  // red: 5 x 36
    EXPECT_EQ(pal[180].g + pal[180].b, 0);
    EXPECT_EQ(pal[255].r, 255);
    EXPECT_EQ(nearestentry(255, 0, 0), 180);
    EXPECT_EQ(nearestentry(52, 101, 150), 1 * 36 + 2 * 6 + 3);
    // (200, 200, 200): the ramp's 203 is nearer than the cube's 204... and 196.
    EXPECT_EQ(pal[nearestentry(200, 200, 200)].r, 203);
    EXPECT_FALSE(whitepixel(255, 0, 0));
    EXPECT_TRUE(whitepixel(255, 255, 0));
    EXPECT_TRUE(whitepixel(128, 128, 128));
    EXPECT_FALSE(whitepixel(127, 127, 127));
}

// Bands that overran the old fixed tables and buffers.
TEST_F(Raster, LargeStripCountsWideRowsAndJoinedRunLengthBands) {
    ASSERT_TRUE(write("m.tif", 3, 24, 342, 8200, 1));
    EXPECT_EQ(pix.bandrows.back(), 8);
    std::string t = readfile(dir / "m.tif");
    std::uint32_t n = 0, v = 0;
    ASSERT_TRUE(tiffentry(t, 273, &n, &v));
    EXPECT_EQ(n, 1025u);
    std::string out;
    EXPECT_EQ(runcmd("tiffinfo -D " + quote(dir / "m.tif") + " >/dev/null 2>&1", out), 0);
    Decoded d = decode(dir / "m.tif", false);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(mismatches(d, 24), 0);

    // Landscape A4 width at 300 dpi, uncompressed: strips wider than 32 KB.
    ASSERT_TRUE(write("a4.tif", 3, 24, 3508, 40));
    EXPECT_EQ(runcmd("tiffinfo -D " + quote(dir / "a4.tif") + " >/dev/null 2>&1", out), 0);
    d = decode(dir / "a4.tif", false);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(mismatches(d, 24), 0);

    // PackBits rows of noise longer than 32 KB.
    PixelRenderer noisy(noise);
    ASSERT_TRUE(write("noise.tif", 3, 24, 11000, 16, 0, true));
    EXPECT_EQ(runcmd("tiffinfo -D " + quote(dir / "noise.tif") + " >/dev/null 2>&1", out), 0);
    ASSERT_TRUE(write("noise.png", 4, 24, 11000, 16));
    EXPECT_EQ(runcmd("compare -metric AE " + quote(dir / "noise.tif") + " " + quote(dir / "noise.png") +
                         " null: 2>&1",
                     out),
              0)
        << out;
    EXPECT_EQ(out, "0");
    setrasterrenderer(&pix);

    // 8-bit run-length BMP in three bands reads as the uncompressed one.
    ASSERT_TRUE(write("plain.bmp", 1, 8, 300, 40));
    pix.draws = 0;
    ASSERT_TRUE(write("rle.bmp", 1, 8, 300, 40, 5, true));  // 5 KB: 16 rows, 3 bands
    EXPECT_EQ(pix.draws, 3);
    std::string rle = readfile(dir / "rle.bmp");
    EXPECT_EQ(le32(rle, 30), 1u);
    EXPECT_EQ(le32(rle, 2), rle.size());
    EXPECT_EQ(le32(rle, 34), rle.size() - 1078);
    EXPECT_EQ(rle.substr(rle.size() - 2), std::string("\0\1", 2));
    EXPECT_EQ(runcmd("compare -metric AE " + quote(dir / "plain.bmp") + " " + quote(dir / "rle.bmp") +
                         " null: 2>&1",
                     out),
              0)
        << out;
    EXPECT_EQ(out, "0");
}

TEST_F(Raster, SizesOutOfRangeWriteNothing) {
    for (auto [w, h] : {std::pair{0.0, 3.0}, {3.0, 0.0}, {-5.0, 3.0}, {65536.0, 1.0}, {1.0, 70000.0}}) {
        outstate.outerror = 0;
        user.clear();
        imgout(job, 1, w, h);
        EXPECT_TRUE(user.said("Raster picture size out of range - raster file aborted", "Error")) << w << "x" << h;
        EXPECT_EQ(outstate.outerror, 1);
    }
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST_F(Raster, CancelsAndRefusalsLeaveNoFile) {
    // Cancel in the file chooser.
    user.expect_file("");
    imgout(job, 1, 10, 10);
    EXPECT_EQ(outstate.outerror, 1);
    EXPECT_TRUE(user.messages.empty());

    // Cancel at the band question.
    outstate.maxmemkb = 1;
    outstate.rasterbits = 24;
    outstate.outerror = 0;
    user.expect_file(dir / "c.bmp");
    user.expect_question("Writing raster file - 30000 bytes required, 1024 bytes available - will use 13 bands",
                         Answer::Cancel);
    imgout(job, 1, 100, 100);
    EXPECT_EQ(outstate.outerror, 1);
    EXPECT_FALSE(fs::exists(dir / "c.bmp"));

    // No memory device.
    pix.failopen = true;
    outstate.outerror = 0;
    user.expect_file(dir / "c.bmp");
    imgout(job, 1, 10, 10);
    EXPECT_TRUE(user.said("DIB DC creation failed", "Error"));
    EXPECT_EQ(outstate.outerror, 1);
    pix.failopen = false;

    // Memory refused: the allowance drops until a band is granted, or below 1 KB.
    outstate.maxmemkb = 0;
    pix.refuseover = 100 * 3 * 30;
    outstate.outerror = 0;
    user.expect_file(dir / "m.bmp");
    user.expect_question("30000 bytes required, 7508 bytes available - will use 5 bands", Answer::Ok);
    imgout(job, 1, 100, 100);
    EXPECT_EQ(outstate.outerror, 0);
    EXPECT_EQ(pix.bandrows.back(), 24) << "a quarter of the picture, in rows of 8";
    EXPECT_EQ(mismatches(decode(dir / "m.bmp", false), 24), 0);
    pix.refuseover = 0;
    user.clear();
    user.expect_file(dir / "n.bmp");
    imgout(job, 1, 100, 100);
    EXPECT_TRUE(user.said("Less than 1K of memory available - raster file aborted", "Error"));
    EXPECT_EQ(outstate.outerror, 1);
    EXPECT_FALSE(fs::exists(dir / "n.bmp"));
}

TEST_F(Raster, HostileDestinations) {
    fs::create_directory(dir / "folder.bmp");
    ::mkfifo((dir / "fifo.bmp").c_str(), 0600);
    writefile(dir / "target", "keep");
    fs::create_symlink(dir / "target", dir / "link.bmp");
    writefile(dir / "old.png", "old contents");
    struct Dest {
        const char* name;
        int type;
        bool written;
        const char* reason;  // why it was not
    } dests[] = {{"folder.bmp", 1, false, "a folder"},
                 {"fifo.bmp", 1, false, "not a regular file"},
                 {"folder.bmp", 4, false, "a folder"},
                 {"link.bmp", 1, true, ""},
                 {"old.png", 4, true, ""},
                 {"missing/x.tif", 3, false, "No such file or directory"}};
    for (const Dest& d : dests) {
        SCOPED_TRACE(d.name);
        user.clear();
        bool ok = write(d.name, d.type, 24, 10, 10);
        EXPECT_EQ(ok, d.written);
        if (!d.written) {
            EXPECT_TRUE(user.said(std::string(d.type == 4 ? "Error in fopen" : "Error in CreateFile") + ": " + d.reason,
                                  "Error"));
        } else {
            EXPECT_EQ(identify(dir / d.name, "%w %h"), "10 10");
        }
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.bmp")) << "the link stays and its target is replaced";
    EXPECT_EQ(identify(dir / "target", "%w %h"), "10 10");
    EXPECT_TRUE(fs::is_directory(dir / "folder.bmp"));
}

// Every hostile file system keeps an old file of each type byte for byte.
TEST_F(Raster, HostileFileSystemsKeepTheOldFile) {
    PixelRenderer noisy(noise);
    const char* names[] = {"h.bmp", "h.pcx", "h.tif", "h.png"};
    for (int type : {1, 2, 3, 4}) {
        SCOPED_TRACE(names[type - 1]);
        HostileSave s;
        s.target = dir / names[type - 1];
        s.save = [&](ScriptedUi& child) {
            outstate.rastertype = type;
            outstate.rasterbits = 24;
            child.expect_file(s.target);
            imgout(job, 1, 100, 100);
        };
        s.openfailed = type == 4 ? "Error in fopen" : "Error in CreateFile";
        s.writefailed = "Error - writing bitmap data";
        s.writereason = true;
        s.reasons = true;
        s.limit = 4000;
        expecthostilesafe(s);
    }
}

// A file size limit makes the disk refuse the rows.
TEST_F(Raster, WriteFailuresReportOnceAndCloseTheFile) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    PixelRenderer noisy(noise);
    for (int type : {1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        user.clear();
        struct rlimit small = old;
        small.rlim_cur = 4000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        bool ok = write("big" + std::to_string(type), type, 24, 300, 300);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
        EXPECT_FALSE(ok);
        int n = 0;
        for (const auto& m : user.messages)
            n += m.text == "Error - writing bitmap data: File too large" && m.caption == "Error";
        EXPECT_EQ(n, 1);
        EXPECT_EQ(job.file, nullptr);
    }
}

}  // namespace

namespace {

// The printed page's box: the printable area less its margins, or the frame,
// every inch converted with the horizontal resolution.
TEST(PrintedPage, BoxOfThePage) {
    PrBox full = prbox(false, 5100, 6600, 600, 1.0, 1.0, 3, 2, 1, 1);
    EXPECT_EQ(full.iw, 4500);
    EXPECT_EQ(full.ih, 6000);
    EXPECT_EQ(full.ix0 + full.iy0, 0);
    PrBox frame = prbox(true, 5100, 6600, 600, 1.0, 1.0, 3, 2, 1, 1);
    EXPECT_EQ(frame.iw, 1800);
    EXPECT_EQ(frame.ih, 1200);
    EXPECT_EQ(frame.ix0, 600);
    EXPECT_EQ(frame.iy0, 600);
}

}  // namespace
