// The precession pattern into the recording canvas (800 x 600 at 96 dots per
// inch): NaCl hk0 and an oblique P 1 21/c 1 h0l layer against cctbx's lattice
// points and absences (data/precession_expected.inc), layers out of reach,
// structures that scatter nothing, the click read-out, circlin and the values
// the dialog stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/defs.h"      // degtorad
#include "core/paths.h"     // progdir, writedir
#include "core/output_state.h"
#include "core/tempfactor.h"  // reccell
#include "core/testing/hostile.h"  // FailingReads
#include "core/testing/scripted_ui.h"
#include "core/transform_settings.h"  // xfsettings
#include "diffraction/powspec.h"
#include "diffraction/prspec.h"
#include "diffraction/scatfac.h"
#include "diffraction/settings.h"
#include "diffraction/testing/recorder.h"
#include "formats/owndata.h"  // writedata
#include "powder_fixture.h"
#include "core/textutil.h"  // copytext

namespace {

#include "data/precession_expected.inc"

class PrSpec : public PowderCalc {
protected:
    Recorder rec;
    PrecessionLayout lay;  // the geometry of the last draw()
    ScatteringTable table;  // read once, as a window reads it when it opens

    void SetUp() override {
        PowderCalc::SetUp();
        diffont.size = 10;
        outstate.outbw = 0;
        std::optional<ScatteringTable> read = loadscat(programfolders(), kPrecessionScatRows);
        ASSERT_TRUE(read);
        table = std::move(*read);
    }
    // The layer: horizontal and other axis, level; mu 30, Cu 1.5418.
    static void layer(int hor, int other, int level) {
        praxis[0] = hor;
        praxis[1] = other;
        praxis[2] = 3 - hor - other;
        prlevel = level;
        prangle = 30;
        prlam = 1.5418;
    }
    void draw(int toDevice = 0) {
        rec.clear();
        lay = prspec(table, doc, iset, false, presettings, powsettings, labelsettings, outstate, rec, 800, 600, toDevice,
                     96, 0);
    }
    // Spots (black pen, any fill), absence markers (grid pen, white fill) and
    // the origin mark (grid pen, black fill), by position.
    struct Circles {
        std::vector<Recorded> spots, markers, origin;
    };
    Circles circles() const {
        Circles c;
        for (const Recorded& r : rec.of(Recorded::Circle)) {
            if (r.pen.ink == Ink::Black) c.spots.push_back(r);
            else if (r.fill == Ink::White) c.markers.push_back(r);
            else c.origin.push_back(r);
        }
        return c;
    }
    // Lattice indices (along the horizontal and the other axis) of a pixel.
    std::pair<int, int> indices(const PatternPoint& p) const {
        double X = (p.x - lay.x0) / lay.scale, Y = -(p.y - lay.y0) / lay.scale;
        double j = Y / lay.by;
        return {int(std::lround((X - j * lay.bx) / lay.ax)), int(std::lround(j))};
    }
};

TEST_F(PrSpec, NaClHk0WithExtinctions) {
    nacl();
    layer(0, 1, 0);
    prext = 1;
    draw();
    EXPECT_NEAR(std::sqrt(lay.r2), 0.64859, 1e-5);
    Circles c = circles();
    EXPECT_EQ(c.spots.size(), 8u);
    EXPECT_EQ(c.markers.size(), 36u);
    ASSERT_EQ(c.origin.size(), 1u);
    EXPECT_EQ(c.origin[0].pts[0].x, lay.x0);
    int s0 = dots(lay.ax * lay.scale * 0.2);
    for (const Recorded& m : c.markers) {
        EXPECT_EQ(m.r, s0);
        EXPECT_EQ(m.pen.ink, Ink::Red);
    }
    std::set<std::pair<int, int>> got;
    for (const Recorded& s : c.spots) {
        EXPECT_EQ(s.fill, Ink::Black);
        got.insert(indices(s.pts[0]));
    }
    EXPECT_EQ(got, (std::set<std::pair<int, int>>{{-2, -2}, {-2, 0}, {-2, 2}, {0, -2}, {0, 2}, {2, -2}, {2, 0}, {2, 2}}));
    // The grid: chords in red, and the three title lines.
    EXPECT_GT(rec.of(Recorded::Line).size(), 10u);
    for (const Recorded& l : rec.of(Recorded::Line)) EXPECT_EQ(l.pen.ink, Ink::Red);
    std::vector<std::string> t = rec.texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1], "Hor. axis: a*  Other axis: b*  Level: 0  Lambda:  1.54180  Mu angle:  30.0  Xtl-film(mm):  60.0");
    EXPECT_EQ(t[2].substr(0, 25), "Space group: F m -3 m  Di");

    // Extinctions off: absent reflections are not drawn at all.
    prext = 0;
    draw();
    EXPECT_EQ(circles().spots.size(), 8u);
    EXPECT_TRUE(circles().markers.empty());

    // Fixed factor 1, film 60 mm: the film distance in inches times the wavelength.
    prfitwin = 0;
    draw();
    EXPECT_NEAR(lay.scale, 349.64, 0.005);
}

TEST_F(PrSpec, ObliqueLayerAgainstCctbx) {
    makestructure(30, 5, 25, 90, 125, 90, "P 1 21/c 1", {{"Fe", 0, 0, 0}});
    layer(0, 2, 0);  // a* across, c* the other axis: h0l
    prext = 1;
    prlp = 0;
    reccell(xtal[iset]);
    double cosines[3] = {xtal[0].recip[3], xtal[0].recip[4], xtal[0].recip[5]};
    draw();

    std::set<std::tuple<int, int, int>> want, got;
    for (const auto& p : kObliqueH0l) want.insert({p[0], p[1], p[2]});
    Circles c = circles();
    EXPECT_EQ(c.spots.size(), 404u);
    EXPECT_EQ(c.markers.size(), 408u);
    for (const Recorded& s : c.spots) got.insert(std::tuple_cat(indices(s.pts[0]), std::tuple{0}));
    for (const Recorded& m : c.markers) got.insert(std::tuple_cat(indices(m.pts[0]), std::tuple{1}));
    EXPECT_EQ(got, want);
    for (auto hl : {std::tuple{-19, 8, 0}, {18, -12, 0}, {13, -16, 0}}) EXPECT_EQ(got.count(hl), 1u);

    // The other axis at the reciprocal angle 180 - 125 = 55 degrees to a*.
    double as = xtal[0].recip[0], cs = xtal[0].recip[2];
    EXPECT_NEAR(lay.ax, as, 1e-12);
    EXPECT_NEAR(lay.bx, std::cos(55 * M_PI / 180) * cs, 1e-6);
    EXPECT_NEAR(lay.by, std::sin(55 * M_PI / 180) * cs, 1e-6);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(xtal[0].recip[3 + i], cosines[i]) << "cosines stay cosines";
}

TEST_F(PrSpec, OutOfReachAndNothingToScatter) {
    nacl();
    for (auto [level, mu] : {std::pair{100, 30.0}, {0, 0.0}}) {
        SCOPED_TRACE(level);
        layer(0, 1, level);
        prangle = mu;
        lay.scale = 5;
        draw();
        EXPECT_EQ(rec.texts().size(), 3u);
        EXPECT_EQ(rec.calls.size(), 3u) << "titles only";
        EXPECT_EQ(lay.r2, 0);
        EXPECT_EQ(lay.scale, 0);
        PrecessionReading r;
        EXPECT_FALSE(prreading(programfolders(), doc, 0, false, lay, presettings, powsettings, 400, 300, &r));
    }

    // Every occupancy 0: F000 is 0 and no spot is drawn (markers still are).
    layer(0, 1, 1);
    prext = 1;
    for (int i = 0; i < natoms(0); ++i) inat[0][i].occ[0].sof = 0;
    draw();
    EXPECT_TRUE(circles().spots.empty());
    EXPECT_FALSE(circles().markers.empty());
}

TEST_F(PrSpec, UpperLevelBlindRegion) {
    nacl();
    layer(0, 1, 1);
    draw();
    // The white-pen disc about the origin, then spots outside it only.
    std::vector<Recorded> blind;
    for (const Recorded& r : rec.of(Recorded::Circle))
        if (r.pen.ink == Ink::White) blind.push_back(r);
    ASSERT_EQ(blind.size(), 1u);
    EXPECT_EQ(blind[0].pts[0].x, lay.x0);
    EXPECT_GT(blind[0].r, 0);
    Circles c = circles();
    EXPECT_FALSE(c.spots.empty());
    for (const Recorded& s : c.spots) {
        double dx = s.pts[0].x - lay.x0, dy = s.pts[0].y - lay.y0;
        EXPECT_GE(std::hypot(dx, dy), blind[0].r - 1);
    }
    for (const Recorded& r : rec.calls)
        for (const PatternPoint& p : r.pts) EXPECT_TRUE(p.x > -1000 && p.x < 2000 && p.y > -1000 && p.y < 2000);

    // Without Lorentz-polarisation: no disc, and inner points are drawn.
    prlp = 0;
    draw();
    for (const Recorded& r : rec.of(Recorded::Circle)) EXPECT_NE(r.pen.ink, Ink::White);
    EXPECT_GE(circles().spots.size(), c.spots.size());
}

TEST_F(PrSpec, ClickReadsTheReflection) {
    nacl();
    layer(0, 1, 0);
    draw();
    int x = lay.x0 + dots(2 * lay.ax * lay.scale), y = lay.y0;
    PrecessionReading r;
    ASSERT_TRUE(prreading(programfolders(), doc, 0, false, lay, presettings, powsettings, x, y, &r));
    EXPECT_EQ(r.hkl[0], 2);
    EXPECT_EQ(r.hkl[1], 0);
    EXPECT_EQ(r.hkl[2], 0);
    EXPECT_NEAR(r.d, 2.820100, 1e-6);
    EXPECT_NEAR(r.f, 80.1844, 1e-4);
    EXPECT_NEAR(r.inten, 60.3756, 1e-4);
    EXPECT_NEAR(r.lp, 0.75296, 1e-5);
    EXPECT_EQ(prreadingtext(r).substr(0, 35), "Indices: 2  0  0 \nd-spacing:  2.820");

    // 0.3 of a cell off, the origin, outside the circle: nothing.
    int off = dots(0.3 * lay.ax * lay.scale);
    EXPECT_FALSE(prreading(programfolders(), doc, 0, false, lay, presettings, powsettings, x + off, y, &r));
    EXPECT_FALSE(prreading(programfolders(), doc, 0, false, lay, presettings, powsettings, lay.x0, lay.y0, &r));
    EXPECT_FALSE(prreading(programfolders(), doc, 0, false, lay, presettings, powsettings, lay.x0 + 399, lay.y0, &r));
    // Without Lorentz-polarisation Lp is 1.
    prlp = 0;
    ASSERT_TRUE(prreading(programfolders(), doc, 0, false, lay, presettings, powsettings, x, y, &r));
    EXPECT_EQ(r.lp, 1);
    EXPECT_DOUBLE_EQ(r.inten, r.f);
}

// The precession pattern is an X-ray photograph: a neutron powder run before
// it changes neither its spots nor the click read-out (cctbx's X-ray |F|).
TEST_F(PrSpec, XRayFactorsWhateverThePowderRunUsed) {
    nacl();
    layer(0, 1, 0);
    draw();
    std::vector<int> xray;
    for (const Recorded& s : circles().spots) xray.push_back(s.r);
    PowderChoice c = choice(4, 4);
    c.neulam = 1.5;
    calc(c, 90);
    ASSERT_EQ(radkind, 4);
    draw();
    std::vector<int> after;
    for (const Recorded& s : circles().spots) after.push_back(s.r);
    EXPECT_EQ(after, xray);
    PrecessionReading r;
    ASSERT_TRUE(prreading(programfolders(), doc, 0, false, lay, presettings, powsettings, lay.x0 + dots(2 * lay.ax * lay.scale), lay.y0, &r));
    EXPECT_NEAR(r.f, 80.1844, 1e-4);
}

TEST_F(PrSpec, DeviceDrawingReturnsItsOwnGeometry) {
    nacl();
    layer(0, 1, 0);
    draw();
    rec.clear();
    const PrecessionLayout dev = prspec(table, doc, iset, false, presettings, powsettings, labelsettings, outstate, rec,
                                        3000, 2000, 1, 300, 0);
    EXPECT_EQ(dev.x0, 1500);  // the middle of the 3000 dots between margins of 0.1 in
    EXPECT_NE(dev.scale, lay.scale);
    EXPECT_EQ(circles().spots.size(), 8u);
}

// SCATFAC.DAT cut by a read error: the command's check says it and opens no
// window, and a click reads nothing; a drawing takes the table it is given (an
// open window keeps the one it read) and reads no file.
TEST_F(PrSpec, ScatteringFactorsCutByAReadErrorAreSaidByTheirReaders) {
    const std::string table = progfile(programfolders(), "SCATFAC.DAT");
    nacl();
    layer(0, 1, 0);
    ScriptedUi user;
    draw();
    ASSERT_EQ(circles().spots.size(), 8u);
    const PrecessionLayout shown = lay;
    const int x = shown.x0 + dots(2 * shown.ax * shown.scale), y = shown.y0;
    PrecessionReading r{};
    ASSERT_TRUE(prreading(programfolders(), doc, 0, false, shown, presettings, powsettings, x, y, &r));
    user.clear();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            FailingReads damage(table, 2000);
            EXPECT_FALSE(scatreadable(programfolders(), kPrecessionScatRows));
            for (int repaint = 0; repaint < 3; ++repaint) {
                draw();
                EXPECT_EQ(circles().spots.size(), 8u);
            }
            EXPECT_FALSE(prreading(programfolders(), doc, 0, false, shown, presettings, powsettings, x, y, &r));
        }
        // The check and the click each say it; the drawings nothing.
        ASSERT_EQ(user.messages.size(), 2u);
        for (const auto& m : user.messages) EXPECT_EQ(m.text, "File read error: " + table);
        user.clear();
        draw();
        EXPECT_EQ(circles().spots.size(), 8u);
        EXPECT_TRUE(user.messages.empty());
    }
}

// A drawing reads the document and writes nothing into it: the file saved
// after a screen drawing, a device drawing and a click read-out is byte for
// byte the one saved before (no multiplicity recounted, no operator matrices
// built, no listing flag set), and the set's reciprocal cell is as it was.
TEST_F(PrSpec, DrawingLeavesTheDocumentAsItWas) {
    makestructure(7.21, 6.13, 9.34, 90, 104.5, 90, "P 1 21/c 1",
                  {{"Fe1", 0.1123, 0.2031, 0.3187}, {"O1", 0.3512, 0.0874, 0.4411}});
    layer(0, 2, 0);
    prext = 1;
    ScriptedUi user;
    std::string tmpl = (std::filesystem::temp_directory_path() / "prsaveXXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    const std::filesystem::path dir(buf.data());
    const std::string before = (dir / "before.vxo").string(), after = (dir / "after.vxo").string();
    double recip[12];
    std::copy(std::begin(xtal[0].recip), std::end(xtal[0].recip), recip);
    ASSERT_TRUE(writedata(before.c_str(), doc, xfsettings, powsettings, presettings));

    draw();
    EXPECT_GT(circles().spots.size(), 10u);
    draw(1);
    PrecessionReading r;
    EXPECT_TRUE(prreading(programfolders(), doc, 0, false, lay, presettings, powsettings,
                          lay.x0 + dots(2 * lay.ax * lay.scale), lay.y0, &r));
    ASSERT_TRUE(writedata(after.c_str(), doc, xfsettings, powsettings, presettings));

    const std::string saved = readall(before);
    EXPECT_NE(saved.find("FLG1 2 0 "), std::string::npos);
    EXPECT_EQ(readall(after), saved);
    EXPECT_TRUE(std::equal(std::begin(recip), std::end(recip), xtal[0].recip));
    EXPECT_TRUE(user.messages.empty());
    std::filesystem::remove_all(dir);
}

TEST(Circlin, Intersections) {
    struct Case {
        const char* what;
        double R, x1, y1, x2, y2;
        int n;
        double xa, ya, xb, yb;
    };
    const Case cases[] = {
        {"horizontal chord", 1, -2, 0, 2, 0, 2, -1, 0, 1, 0},
        {"oblique chord", 5, 0, -5, 5, 0, 2, 0, -5, 5, 0},
        {"tangent", 1, -1, 1, 1, 1, 1, 0, 0, 0, 1},
        {"tangent within the tolerance", 1, -1, 1.00005, 1, 1.00005, 1, 0, 0, 0, 1.00005},
        {"miss", 1, -1, 1.01, 1, 1.01, 0, 0, 0, 0, 0},
        {"coinciding points", 1, 0.2, 0.2, 0.2003, 0.2004, 0, 0, 0, 0, 0},
        {"steep line", 1, 0.5, -3, 0.5001, 3, 2, 0.50004, -0.86600, 0.50006, 0.86599},
        {"vertical line", 2, 1, 5, 1, -5, 2, 1, -1.7321, 1, 1.7321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double R = c.R, x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, xa = 0, ya = 0, xb = 0, yb = 0;
        EXPECT_EQ(circlin(&R, &x1, &y1, &x2, &y2, &xa, &ya, &xb, &yb), c.n);
        if (c.n == 2) {
            EXPECT_NEAR(xa, c.xa, 1e-4);
            EXPECT_NEAR(ya, c.ya, 1e-4);
        }
        if (c.n >= 1) {
            EXPECT_NEAR(xb, c.xb, 1e-4);
            EXPECT_NEAR(yb, c.yb, 1e-4);
        }
    }
}

TEST_F(PrSpec, DialogValues) {
    nacl();
    ScriptedUi user;
    PrecessionChoice c = precessionchoice(doc, presettings, powsettings);
    EXPECT_EQ(c.scaling, 0);  // fit in window
    c.hor = 0;
    c.other = 2;
    c.element = 5;
    c.scaling = 1;
    c.level = 3;
    ASSERT_TRUE(setprecessionchoice(doc, presettings, powsettings, c));
    EXPECT_EQ(praxis[2], 1);
    EXPECT_EQ(prlam, 0.7107);
    EXPECT_EQ(prfitwin, 0);
    EXPECT_EQ(prlevel, 3);

    c.set = 1;
    c.level = 7;
    EXPECT_FALSE(setprecessionchoice(doc, presettings, powsettings, c));
    EXPECT_TRUE(user.said("No transformed atoms - cannot do diffraction", "Message"));
    EXPECT_EQ(prlevel, 3);
    inat[0].resize(0);
    c.set = 0;
    EXPECT_FALSE(setprecessionchoice(doc, presettings, powsettings, c));
    EXPECT_TRUE(user.said("No input atoms", "Message"));
    EXPECT_EQ(prlevel, 7) << "the settings stay stored";
}

TEST_F(PrSpec, ACellThatIsNoneIsRefusedOnOk) {
    nacl();
    ScriptedUi user;
    PrecessionChoice c = precessionchoice(doc, presettings, powsettings);
    xtal[0].cell[3] = 180 * degtorad;
    EXPECT_FALSE(setprecessionchoice(doc, presettings, powsettings, c));
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].text.find("Cell angle alpha = 180 is refused"), std::string::npos);
    xtal[0].cell[3] = 90 * degtorad;
    user.clear();
    EXPECT_TRUE(setprecessionchoice(doc, presettings, powsettings, c));
    EXPECT_TRUE(user.messages.empty());
}

}  // namespace

namespace {

// Every point and radius a drawing hands the canvas is a plain number of the
// picture's size (no NaN or runaway value reaches it).
void expectsane(const Recorder& rec) {
    for (const Recorded& r : rec.calls) {
        EXPECT_GE(r.r, 0);
        EXPECT_LE(r.r, 100000000);
        for (const PatternPoint& p : r.pts) EXPECT_TRUE(p.x > -1000000000 && p.x < 1000000000) << p.x;
    }
}

TEST_F(PrSpec, HostileSettings) {
    const struct {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"precession angle not a number", [] { prangle = std::nan(""); }},
        {"precession angle 90", [] { prangle = 90; prlevel = 1; }},
        {"negative level", [] { prlevel = -2; }},
        {"equal axes from a file", [] { praxis[0] = praxis[1] = praxis[2] = 1; }},
        {"axes out of range", [] { praxis[0] = 7; praxis[1] = -3; praxis[2] = 9; }},
        {"no wavelength", [] { prlam = 0; }},
        {"huge fixed factor", [] { prfitwin = 0; prfact = 1e300; }},
        {"huge intensity factor", [] { prifac = 1e300; }},
        {"negative line width", [] { linewid = -5; }},
        {"font size 0", [] { diffont.size = 0; }},
        {"cell edge 1e6", [] { xtal[0].cell[0] = 1e6; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nacl();
        diffont.size = 10;
        layer(0, 1, 0);
        prext = 1;
        c.set();
        draw();
        expectsane(rec);
        PrecessionReading r;
        prreading(programfolders(), doc, 0, false, lay, presettings, powsettings, 400, 300, &r);
        rec.clear();
        powspec(doc, iset, powsettings, lists[iset], labelsettings, outstate, rec, 800, 600, 0, 96, 0);
        expectsane(rec);
    }
}

TEST_F(PrSpec, ScatteringFactorsMissing) {
    nacl();
    layer(0, 1, 0);
    draw();
    int x = lay.x0 + dots(2 * lay.ax * lay.scale);
    ScriptedUi user;
    std::string keep = writedir(programfolders());
    char saved[sizeof progdir];
    std::memcpy(saved, progdir, sizeof progdir);
    copytext(progdir, (keep + "/nowhere").c_str());
    PrecessionReading r;
    EXPECT_FALSE(prreading(programfolders(), doc, 0, false, lay, presettings, powsettings, x, lay.y0, &r));
    draw();
    std::memcpy(progdir, saved, sizeof progdir);
    EXPECT_EQ(circles().spots.size(), 8u) << "the drawing takes the table it was given";
    // Said by the click; the drawing reads no file.
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(user.said("Scattering factor file open failed", "Message"));
}

}  // namespace
