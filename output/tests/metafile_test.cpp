// The metafile encoder judged by libwmf's wmf2svg and emf2svg-conv: a 4 x 3 inch
// picture in 2540 units per inch as EMF, placeable WMF and standard WMF, the
// header figures, and the size word against the file length.
#include <gtest/gtest.h>

#include <string>

#include "output/metafile.h"
#include "output/testing/gsjudge.h"

namespace {

// The test picture's layout in 2540 units per inch: frame line, black and red
// squares, the text and an upward label.
void draw(MetaRecorder& m, int W, int H) {
    int frame = m.pen(MetaRecorder::PenSolid, 10, metargb(0, 0, 0));
    // The null brush keeps the frame rectangle hollow.
    int hollow = m.brush(MetaRecorder::BrushNull, 0);
    m.select(frame);
    m.select(hollow);
    // 254 units is 0.1 inch at 2540 per inch, the test picture's frame inset.
    m.rectangle(254, 254, W - 254, H - 254);
    int black = m.brush(MetaRecorder::BrushSolid, metargb(0, 0, 0));
    m.select(black);
    m.polygon({{W / 8, W / 8}, {3 * W / 8, W / 8}, {3 * W / 8, 3 * W / 8}, {W / 8, 3 * W / 8}});
    int red = m.brush(MetaRecorder::BrushSolid, metargb(255, 0, 0));
    m.select(red);
    m.rectangle(5 * W / 8, H / 8, 7 * W / 8, 3 * H / 8);
    // The hollow brush is selected again before black and red are removed, so neither deleted
    // brush stays selected.
    m.select(hollow);
    m.remove(black);
    m.remove(red);
    m.moveto(0, 0);
    m.lineto(W, H);
    m.polyline({{0, H}, {W / 2, H / 2}, {W, H}});
    m.ellipse(W / 2, H / 2, W / 2 + 200, H / 2 + 200);
    m.bkmode(1);
    m.textcolour(metargb(0, 0, 0));
    // A height of -353 units is 0.139 inch, about 10 points. The second font's escapement of 900
    // tenths of a degree turns "up" by 90 degrees.
    int f = m.font(-353, 400, false, 0, "Times New Roman");
    m.select(f);
    m.text(W / 8, 3 * H / 4, "Test (a) \\ b", 180);
    int up = m.font(-353, 400, false, 900, "Arial");
    m.select(up);
    m.text(W / 2, 3 * H / 4, "up", 180);
    m.select(f);
    m.remove(up);
}

// Little-endian reads through at(), so an offset past the end throws std::out_of_range instead of
// reading outside the string.
std::uint32_t u32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | (unsigned char)s.at(at + i);
    return v;
}
unsigned u16(const std::string& s, std::size_t at) {
    return unsigned((unsigned char)s.at(at)) | unsigned((unsigned char)s.at(at + 1)) << 8;
}

std::string bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

TEST(Metafile, EnhancedFileOfTheTestPicture) {
    TempDir dir;
    MetaRecorder m(MetaRecorder::Emf);
    m.emfframe(10160, 7620, 10160, 7620, "TESSARO");
    draw(m, 10160, 7620);
    std::string f = bytes(m.finish());
    writefile(dir / "p.emf", f);
    // EMR_HEADER is record type 1, and the " EMF" signature sits at byte 40.
    EXPECT_EQ(u32(f, 0), 1u);
    EXPECT_EQ(f.substr(40, 4), " EMF");
    // The frame is in hundredths of a millimetre, so 10160 x 7620 is 4 x 3 inches. From byte 72
    // come the reference device size in pixels, then in millimetres.
    const std::uint32_t frame[] = {0, 0, 10160, 7620}, device[] = {100000, 100000, 1000, 1000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(u32(f, 24 + 4 * i), frame[i]);
        EXPECT_EQ(u32(f, 72 + 4 * i), device[i]);
    }
    EXPECT_EQ(u32(f, 48), f.size()) << "byte count";
    // Bytes 48 and 52 hold the file size and the record count. The count covers the recorded
    // records plus the header and EOF records.
    EXPECT_EQ(u32(f, 52), m.records() + 2) << "record count";
    // EMR_EOF is type 14 and, without a palette, 20 bytes long, so it starts 20 bytes before the
    // end.
    EXPECT_EQ(u32(f, f.size() - 20), 14u) << "ends with EMR_EOF";
    std::string out;
    ASSERT_EQ(runcmd("emf2svg-conv -i " + quote(dir / "p.emf") + " -o " + quote(dir / "p.svg"), out), 0) << out;
    std::string svg = readfile(dir / "p.svg");
    EXPECT_NE(svg.find("Test (a) \\ b"), std::string::npos) << svg.substr(0, 2000);
    EXPECT_NE(svg.find("#FF0000"), std::string::npos) << "the red square";
    // A cut file is refused.
    writefile(dir / "cut.emf", f.substr(0, f.size() / 2));
    EXPECT_NE(runcmd("emf2svg-conv -i " + quote(dir / "cut.emf") + " -o " + quote(dir / "c.svg") + " 2>&1", out), 0);
}

TEST(Metafile, PlaceableAndStandardWmf) {
    TempDir dir;
    // Placeable header layout: key at 0, right and bottom at 10 and 12, units per inch at 14,
    // checksum word at 20.
    std::vector<unsigned char> head = placeableheader(384, 288, 96);
    ASSERT_EQ(head.size(), 22u);
    std::string h = bytes(head);
    EXPECT_EQ(u32(h, 0), 0x9AC6CDD7u);
    EXPECT_EQ(u16(h, 10), 384u);
    EXPECT_EQ(u16(h, 12), 288u);
    EXPECT_EQ(u16(h, 14), 96u);
    EXPECT_EQ(u16(h, 20), 0x57D1u);

    for (bool placeable : {true, false}) {
        SCOPED_TRACE(placeable ? "placeable" : "standard");
        MetaRecorder m(MetaRecorder::Wmf);
        m.mapmode(8);
        m.windoworg(0, 0);
        m.windowext(10160, 7620);
        m.clipnone();
        draw(m, 10160, 7620);
        std::string body = bytes(m.finish());
        // Byte 6 of the WMF header gives the file size in 16-bit words, so it is doubled to
        // compare with the byte length.
        EXPECT_EQ(u32(body, 6) * 2, body.size()) << "size word";
        // The standard header is 18 bytes, and each record's function word follows its 4-byte
        // size. So byte 22 holds SetMapMode (0x0103), and byte 24 holds its mode 8.
        EXPECT_EQ(u16(body, 18 + 4), 0x0103u) << "first record SetMapMode";
        EXPECT_EQ(u16(body, 18 + 6), 8u);
        // The file must end with the end record: size 3 words, function 0.
        EXPECT_EQ(body.substr(body.size() - 6), std::string("\3\0\0\0\0\0", 6));
        std::string file = placeable ? h + body : body;
        writefile(dir / "p.wmf", file);
        std::string out;
        ASSERT_EQ(runcmd("wmf2svg -o " + quote(dir / "p.svg") + " " + quote(dir / "p.wmf") + " 2>&1", out), 0) << out;
        std::string svg = readfile(dir / "p.svg");
        EXPECT_NE(svg.find("Test (a) \\ b"), std::string::npos) << svg.substr(0, 3000);
        EXPECT_NE(svg.find("fill:red"), std::string::npos) << svg.substr(0, 3000);
        if (placeable) {
            // At 96 units per inch, 10160 units is 384 px, and W/8 = 1270 units is 48 px.
            EXPECT_NE(svg.find("<polygon points=\"48.1"), std::string::npos) << "the black square near x 48";
            EXPECT_NE(svg.find("width=\"384\""), std::string::npos) << svg.substr(0, 500);
            EXPECT_NE(svg.find("height=\"288\""), std::string::npos) << svg.substr(0, 500);
        }
    }
}

// Handles: WMF slots from 0, EMF handles from 1, freed ones taken again.
TEST(Metafile, ObjectSlotsAreReused) {
    for (auto kind : {MetaRecorder::Wmf, MetaRecorder::Emf}) {
        MetaRecorder m(kind);
        int first = kind == MetaRecorder::Wmf ? 0 : 1;
        int a = m.pen(0, 1, 0), b = m.brush(0, 0);
        EXPECT_EQ(a, first);
        EXPECT_EQ(b, first + 1);
        m.remove(a);
        // Removing a frees its slot, so the font takes that slot again.
        EXPECT_EQ(m.font(10, 400, false, 0, "Arial"), first);
        std::string f = bytes(m.finish());
        // The WMF object count at byte 10 is 2. The EMF handle count at 56 is 3, because it counts
        // the reserved handle 0 as well.
        if (kind == MetaRecorder::Wmf) EXPECT_EQ(u16(f, 10), 2u);
        else EXPECT_EQ(u16(f, 56), 3u);
    }
}

}  // namespace
