// Symbol lookup, Hall-symbol parsing and the completion of a group record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/sginfo.h"
#include "core/xtal.h"

namespace {

// Matches the number as well as the Hall symbol, because one Hall symbol can occur in more than
// one row. Returns null when no row matches.
const TabSgNameRow* RowOf(const char* hall, int number) {
    for (const TabSgNameRow* r = TabSgName; r->HallSymbol[0]; ++r)
        if (std::strcmp(r->HallSymbol, hall) == 0 && r->SgNumber == number) return r;
    return nullptr;
}

// A group record that releases its lists.
struct Group {
    SgInfo sg;
    int rc = 0;
    // Judging by the error cases, kind 0 reads a table symbol, 1 a Hall symbol and 2 a number
    // text. With reduced 0 the list keeps every operation.
    Group(const char* symbol, int kind, int volchoice = 0, int reduced = 1) {
        rc = MakeSgInfo(&sg, symbol, kind, volchoice, reduced);
    }
    ~Group() { FreeSgInfo(&sg); }
};

// Exact search for one operation: its rotation and its translation in twelfths.
bool Lists(const SgInfo& sg, const int rot[9], const int tr[3]) {
    for (int i = 0; i < sg.ListCount; ++i)
        if (std::memcmp(sg.ListSeitzMx[i].Rot, rot, 9 * sizeof(int)) == 0 &&
            std::memcmp(sg.ListSeitzMx[i].Tr, tr, 3 * sizeof(int)) == 0)
            return true;
    return false;
}

}  // namespace

// Counts the rows, then the labels that carry one or two '=' signs.
TEST(SgTable, HoldsTheTellingRowsAndLabelCounts) {
    int rows = 0, one = 0, two = 0;
    for (const TabSgNameRow* r = TabSgName; r->HallSymbol[0]; ++r, ++rows) {
        int eq = 0;
        for (const char* p = r->SgLabels; *p; ++p) eq += *p == '=';
        one += eq == 1;
        two += eq == 2;
    }
    EXPECT_EQ(rows, 530);
    EXPECT_EQ(one, 97);
    EXPECT_EQ(two, 8);
    EXPECT_NE(RowOf(" B 2", 5), nullptr);
    EXPECT_STREQ(RowOf(" P 3*", 146)->Extension, "R");
    // SchoenfliesTab is indexed by number minus one, so entry 13 is number 14.
    EXPECT_STREQ(SchoenfliesTab[0], "C1^1");
    EXPECT_STREQ(SchoenfliesTab[13], "C2h^5");
    EXPECT_STREQ(SchoenfliesTab[229], "Oh^10");
}

// The choice letter picks a default setting. For 14, 'I' gives the c-unique row and 'A' the
// b-unique row. For R-3, 'A' gives hexagonal axes and 'I' rhombohedral ones. An explicit extension
// overrides the choice.
TEST(SgLookup, FindsTheRowOfEachSpelling) {
    struct Case {
        const char* symbol;
        int choice;
        const char* hall;
        int number;
    } cases[] = {
        {"P 21/c", 'A', "-P 2ybc", 14},
        {"P21/c", 'A', "-P 2ybc", 14},
        {"P 1 21/c 1", 'A', "-P 2ybc", 14},
        {"C2h^5", 'A', "-P 2ybc", 14},
        {"c2h-5", 'A', "-P 2ybc", 14},
        {"14", 'I', "-P 2bc", 14},
        {"14", 'A', "-P 2ybc", 14},
        {"14:c1", 'A', "-P 2ac", 14},
        {"R-3", 'A', "-R 3", 148},
        {"R-3", 'I', "-P 3*", 148},
        {"R-3:R", 'A', "-P 3*", 148},
        {"R-3R", 'A', "-P 3*", 148},
        {"R-3R", 'I', "-P 3*", 148},
        {"R-3:H", 'I', "-R 3", 148},
        {"Pnnn", 'A', "-P 2ab 2bc", 48},
        {"Pnnn:1", 'A', " P 2 2 -1n", 48},
        {"PnnnS", 'A', " P 2 2 -1n", 48},
        {"Pnnn:2", 'A', "-P 2ab 2bc", 48},
        {"Fm3m", 'A', "-F 4 2 3", 225},
        {"Pm3m", 'A', "-P 4 2 3", 221},
        {"F m -3 m", 'A', "-F 4 2 3", 225},
        {"P-1", 'A', "-P 1", 2},
        {"PB1", 'A', "-P 1", 2},
        {"P4-2m", 'A', " P -4 2", 111},
        {"P4B2m", 'A', " P -4 2", 111},
        {"P2", 'A', " P 2y", 3},
        {"P2", 'I', " P 2", 3},
        {"P 1 1 2", 'A', " P 2", 3},
        {"P2:a", 'A', " P 2x", 3},
        {"C2", 'I', " C 2y", 5},  // a row with a cell choice wants axis b
        {"P 2 21 21", 'A', " P 2bc 2", 18},
        {"18:cab", 'A', " P 2bc 2", 18},
        {"18:abc", 'A', " P 2 2ab", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const TabSgNameRow* row = LookupTabSgName(c.symbol, c.choice);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row, RowOf(c.hall, c.number)) << row->HallSymbol << " " << row->Extension;
    }
    // Table choice spellings.
    EXPECT_EQ(LookupTabSgName("14", '1'), RowOf("-P 2bc", 14));
    // Lowercase 'i' acts like 'I', and a blank acts like 'A'.
    EXPECT_EQ(LookupTabSgName("14", 'i'), RowOf("-P 2bc", 14));
    EXPECT_EQ(LookupTabSgName("14", ' '), RowOf("-P 2ybc", 14));
    // Rejected inputs include an empty text, an extension alone, numbers outside 1..230, trailing
    // letters, unknown extensions, overlong text and an unknown Schoenflies index.
    for (const char* bad : {"", ":b", "231", "0", "12a", "Q 9", "P 21/c:xyz", "Pnnn:1H",
                            "P123456789012345678901", "C2h^99"})
        EXPECT_EQ(LookupTabSgName(bad, 'A'), nullptr) << bad;
    // 'X' is not a valid choice letter, so even a valid number fails.
    EXPECT_EQ(LookupTabSgName("14", 'X'), nullptr);
}

TEST(SgLookup, SplitsSettingCodes) {
    char o, c, h, axis[8];
    // An extension splits into origin, cell and axis parts. "cba" comes back with a leading minus,
    // "b-3" gives axis "-b" with cell '3' and a blank origin, and an unknown code returns -1.
    ASSERT_EQ(SplitSgExtension("1cab", &o, &c, &h, axis), 0);
    EXPECT_EQ(o, '1');
    EXPECT_STREQ(axis, "cab");
    ASSERT_EQ(SplitSgExtension("cba", &o, &c, &h, axis), 0);
    EXPECT_STREQ(axis, "-cba");
    ASSERT_EQ(SplitSgExtension("b-3", &o, &c, &h, axis), 0);
    EXPECT_STREQ(axis, "-b");
    EXPECT_EQ(c, '3');
    EXPECT_EQ(o, ' ');
    ASSERT_EQ(SplitSgExtension("R", &o, &c, &h, axis), 0);
    EXPECT_EQ(h, 'R');
    EXPECT_EQ(SplitSgExtension("b1x", &o, &c, &h, axis), -1);
    EXPECT_EQ(SplitSgExtension("12", &o, &c, &h, axis), -1);
}

TEST(SgHall, ParsesTranslationsAndOriginShiftAndWritesNoDataSet) {
    iset = 0;
    {
        // Unreduced, the group has four operations times inversion, 8 in all. Its second
        // generator, the twofold along x carrying n, translates by (½,½,½) = (6,6,6).
        Group g("-P 2ac 2n", 1, 0, 0);
        ASSERT_EQ(g.rc, 0) << g.sg.Error.text;
        const int twox[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
        const int n[3] = {6, 6, 6};
        EXPECT_TRUE(Lists(g.sg, twox, n));
        EXPECT_EQ(g.sg.ListCount, 8);
    }
    {
        SgInfo sg;
        ASSERT_EQ(AllocSgInfoLists(&sg, SgMaxList), 0);
        ClearSgInfo(&sg);
        // The return value 13 equals the length of the whole text. The shift keeps its given
        // integers.
        EXPECT_EQ(ReadHallSymbol("P 2 2 (0 0 1)", &sg), 13);
        EXPECT_EQ(sg.ShiftVec[0], 0);
        EXPECT_EQ(sg.ShiftVec[1], 0);
        EXPECT_EQ(sg.ShiftVec[2], 1);
        FreeSgInfo(&sg);
    }
    // The origin-shift rows of the table are rebuilt with their own shift.
    {
        // A table row with an origin shift reads back as itself. A different Hall spelling of the
        // same group also finds that row.
        Group g(" P 31 2 (0 0 4)", 1);
        ASSERT_EQ(g.rc, 0) << g.sg.Error.text;
        EXPECT_STREQ(g.sg.HallSymbol, " P 31 2 (0 0 4)");
        EXPECT_EQ(g.sg.TableRow, RowOf(" P 31 2 (0 0 4)", 151));
        Group same("P 31 2c (0 0 1)", 1);
        ASSERT_EQ(same.rc, 0) << same.sg.Error.text;
        EXPECT_EQ(same.sg.TableRow, RowOf(" P 31 2 (0 0 4)", 151));
    }
    // A lookup returns its result and writes nothing into the current data
    // set, whether it succeeds or fails part-way.
    iset = 0;
    // Known values are planted in data set 0 so that any write by a lookup would show.
    std::memset(&xtal[0], 0, sizeof xtal[0]);
    std::strcpy(xtal[0].lattice, "P");
    xtal[0].latcode = 1;
    xtal[0].pgfound = 7;
    for (const char* hall : {"C 2 %", "-F 4 2 3", "-R 3 2\""}) {
        Group g(hall, 1);
        EXPECT_STREQ(xtal[0].lattice, "P") << hall;
        EXPECT_EQ(xtal[0].latcode, 1) << hall;
        EXPECT_EQ(xtal[0].pgfound, 7) << hall;
    }
    {
        Group g("C 2 %", 1);
        EXPECT_EQ(g.rc, -1);
        EXPECT_EQ(g.sg.Error.text, "Error: Illegal character in Hall symbol");
        // The failed parse keeps the lattice it read before the bad character in its own record.
        EXPECT_EQ(g.sg.Lattice, LatticeFromCode('C'));
    }
}

TEST(SgHall, ReportsEveryParserError) {
    struct Case {
        const char* symbol;
        int kind;
        const char* message;
    } cases[] = {
        {"Q 9", 0, "Space-group symbol not found in Int. Tables list"},
        {"999", 2, "Space-group symbol not found in Int. Tables list"},
        {"X 2", 1, "Error: Illegal lattice code"},
        {"P 2%", 1, "Error: Illegal character in Hall symbol"},
        {"P 5", 1, "Error: Illegal 5-fold rotation"},
        {"P 4'", 1, "Error: Illegal generator or need explicit axis symbol"},
        {"P 2 3\"", 1, "Error: Illegal generator or need explicit axis symbol"},
        {"P 21'", 1, "Error: Screw for non-principal direction"},
        {"P 2 (0 1)", 1, "Error: Missing origin shift values"},
        {"P 2 (0 1 1 1)", 1, "Error: Too much origin shift values"},
        {"P 2 (0 0 7)", 1, "Error: Illegal origin shift value"},
        {"P 2 (0 a 1)", 1, "Error: Illegal origin shift value"},
        {"  ", 1, "Error: Lattice type not specified"},
        {"-", 1, "Error: Lattice type not specified"},
        {"-P -1a", 1, "Error: Illegal lattice translation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        Group g(c.symbol, c.kind);
        EXPECT_EQ(g.rc, -1);
        EXPECT_EQ(g.sg.Error.text, c.message);
    }
    // The first message stays.
    SgInfo sg;
    // Only the first message is kept; later ones are dropped.
    RecordSgError(&sg, "first");
    RecordSgError(&sg, "second");
    EXPECT_EQ(sg.Error.text, "first");
}

TEST(SgHall, ErrorGoesToTheRecordOfTheCall) {
    // Each record holds the errors of the calls on it: a failed build leaves
    // its text in its own record and none in another.
    SgInfo bad, good;
    // The two records are independent. A failure in one leaves the other clean.
    EXPECT_EQ(MakeSgInfo(&bad, "P 2 (0 0 7)", 1, 0, 1), -1);
    EXPECT_EQ(MakeSgInfo(&good, "-P 2ybc", 1, 0, 1), 0);
    EXPECT_EQ(bad.Error.text, "Error: Illegal origin shift value");
    EXPECT_FALSE(good.Error.failed());
    // Clearing the record's lists keeps its error; the caller clears it.
    ClearSgInfo(&bad);
    EXPECT_EQ(bad.Error.text, "Error: Illegal origin shift value");
    bad.Error.clear();
    EXPECT_FALSE(bad.Error.failed());
    // A lookup that fails records nothing when no record is given, and the
    // text routines record into the caller's record only.
    EXPECT_EQ(LookupTabSgName("Q 9", 'A'), nullptr);
    SgError text;
    char small[2];
    // The fraction does not fit a two-byte buffer, so the call returns null and records the error
    // in the SgError it is given.
    EXPECT_EQ(FormatFraction(5, 12, 0, small, sizeof small, &text), nullptr);
    EXPECT_EQ(text.text, "Internal Error: FormatFraction(): Buffer too small");
    EXPECT_FALSE(good.Error.failed());
    FreeSgInfo(&bad);
    FreeSgInfo(&good);
}

TEST(SgComplete, CentrosymmetricTriclinic) {
    Group g("-P 1", 1);
    ASSERT_EQ(g.rc, 0) << g.sg.Error.text;
    // The reduced list holds only the identity. The inversion at the origin is implied through
    // CentricCode -1, and it makes the point order 2.
    EXPECT_EQ(g.sg.ListCount, 1);
    EXPECT_EQ(g.sg.CentricCode, -1);
    EXPECT_EQ(g.sg.XtalSystem, XS_Triclinic);
    EXPECT_EQ(g.sg.PointGroupCode, 2);
    EXPECT_STREQ(g.sg.HallSymbol, "-P 1");
    EXPECT_EQ(g.sg.OrderPoint, 2);
}

TEST(SgComplete, UnreducedGroupsKeepEveryOperation) {
    // Unreduced, the group has 12 rotations times 4 centrings, 48 operations. No Hall symbol or
    // table row is derived for it.
    Group f("F 2 2 3", 1, 0, 0);
    ASSERT_EQ(f.rc, 0) << f.sg.Error.text;
    EXPECT_EQ(f.sg.ListCount, 48);
    EXPECT_EQ(f.sg.HallSymbol[0], '\0');
    EXPECT_EQ(f.sg.TableRow, nullptr);
    Group fm3m("Fm-3m", 0, 0, 0);
    ASSERT_EQ(fm3m.rc, 0) << fm3m.sg.Error.text;
    // The 48 operations of m-3m times 4 centrings give 192.
    EXPECT_EQ(fm3m.sg.ListCount, 192);
    // Identity first, each operation followed by its powers.
    const int id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(fm3m.sg.ListSeitzMx[0].Rot, id, sizeof id), 0);
}

TEST(SgComplete, OffOriginInversionAndScrewSymbols) {
    Group pnnn1("Pnnn:1", 0);
    ASSERT_EQ(pnnn1.rc, 0) << pnnn1.sg.Error.text;
    // The inversion of origin choice 1 lies off the origin. CentricCode is therefore 0, and
    // InvOffOrigin is set.
    EXPECT_EQ(pnnn1.sg.CentricCode, 0);
    EXPECT_EQ(pnnn1.sg.InvOffOrigin, 1);
    EXPECT_STREQ(pnnn1.sg.HallSymbol, " P 2 2 -1n");
    Group p21c("P 1 21/c 1", 0);
    ASSERT_EQ(p21c.rc, 0) << p21c.sg.Error.text;
    EXPECT_EQ(p21c.sg.CentricCode, -1);
    EXPECT_EQ(p21c.sg.ListCount, 2);
    EXPECT_EQ(p21c.sg.UniqueAxisChar, 'y');
    EXPECT_STREQ(p21c.sg.HallSymbol, "-P 2ybc");
    Group p61("P 61", 0);
    ASSERT_EQ(p61.rc, 0) << p61.sg.Error.text;
    EXPECT_STREQ(p61.sg.HallSymbol, " P 61");
    EXPECT_EQ(p61.sg.ExtraCode, 1);  // enantiomorphic
    Group r3("R 3", 0);
    EXPECT_EQ(r3.sg.ExtraCode, 2);   // obverse
}

TEST(SgSeitz, ListClosureLatticeRaiseAndErrors) {
    SgInfo sg;
    ASSERT_EQ(AllocSgInfoLists(&sg, SgMaxList), 0);
    ClearSgInfo(&sg);
    sg.Error.clear();
    // The translation (6,6,6) twelfths is body centring, so the lattice rises to I. The list then
    // holds the identity and its centred copy.
    SeitzMx body = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {6, 6, 6}};
    ASSERT_EQ(Add2ListSeitzMx(&sg, &body), 0);
    EXPECT_EQ(sg.Lattice->Code, 'I');
    EXPECT_EQ(sg.LatticeTrState, -1);
    EXPECT_EQ(sg.ListCount, 2);
    SeitzMx four = {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0}};
    ASSERT_EQ(Add2ListSeitzMx(&sg, &four), 0);
    // Adding the fourfold gives 4 rotations times 2 lattice points, 8 entries.
    EXPECT_EQ(sg.ListCount, 8);
    ASSERT_EQ(CompleteSgInfo(&sg, 1), 0) << sg.Error.text;
    EXPECT_STREQ(sg.HallSymbol, " I 4");

    ClearSgInfo(&sg);
    // (½,0,0) alone is no recognised centring, so the add fails.
    SeitzMx half = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {6, 0, 0}};
    EXPECT_EQ(Add2ListSeitzMx(&sg, &half), -1);
    EXPECT_EQ(sg.Error.text, "Error: Illegal lattice translation");

    sg.Error.clear();
    ClearSgInfo(&sg);
    // The shear repeats without end, so the group cannot close and the add fails.
    SeitzMx shear = {{1, 1, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    EXPECT_EQ(Add2ListSeitzMx(&sg, &shear), -1);
    EXPECT_EQ(sg.Error.text, "Error: Generators produce non-crystallographic operation");

    // A full list: the capacity is smaller than the group.
    sg.Error.clear();
    // A capacity of 4 cannot hold the 8 operations of P 4 2.
    ASSERT_EQ(AllocSgInfoLists(&sg, 4), 0);
    ClearSgInfo(&sg);
    EXPECT_EQ(ReadHallSymbol("P 4 2", &sg), -1);
    EXPECT_EQ(sg.Error.text, "Internal Error: Allocated space for ListSeitzMx too small");
    FreeSgInfo(&sg);
    sg.Error.clear();
}

TEST(SgSeitz, RotationAnalysis) {
    RotMxInfo info;
    const int threefold111inv[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    // The return value is the rotation order, negative for improper operations, as -2 for the
    // mirror. It is 0 when the matrix is not crystallographic.
    EXPECT_EQ(GetRotMxInfo(threefold111inv, &info), 3);
    EXPECT_EQ(info.Sense, 1);
    EXPECT_EQ(info.DirCode, '*');
    const int mirrorx[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(GetRotMxInfo(mirrorx, &info), -2);
    EXPECT_EQ(info.RefAxisChar, 'x');
    EXPECT_EQ(info.AxisDir[0], 1);
    const int twofold110[9] = {0, 1, 0, 1, 0, 0, 0, 0, -1};
    EXPECT_EQ(GetRotMxInfo(twofold110, &info), 2);
    EXPECT_EQ(info.DirCode, '"');
    const int notcryst[9] = {2, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(GetRotMxInfo(notcryst, &info), 0);
}

// The group of custom operator lines: parsed, added one by one, completed.
TEST(SgComplete, GroupFromOperatorLines) {
    // Clears the error, then allocates and clears the lists. Each line is parsed in twelfths and
    // added, the inversion is added if asked, and the group is completed. The first failure
    // returns -1, with its text in sg->Error.
    auto build = [](std::initializer_list<const char*> lines, bool addinversion, SgInfo* sg) {
        sg->Error.clear();
        if (AllocSgInfoLists(sg, SgMaxList) < 0) return -1;
        ClearSgInfo(sg);
        for (const char* line : lines) {
            SeitzMx smx;
            if (ParseSymXYZ(line, &smx, 12) < 0 || Add2ListSeitzMx(sg, &smx) < 0) return -1;
        }
        if (addinversion && AddInversion(sg) < 0) return -1;
        return CompleteSgInfo(sg, 1);
    };
    SgInfo sg;
    // A generator plus the added inversion, or the four operations given in full, reach the same
    // row with a two-entry reduced list.
    ASSERT_EQ(build({"x,y,z", "-x,1/2+y,1/2-z"}, true, &sg), 0) << sg.Error.text;
    EXPECT_EQ(sg.TableRow, RowOf("-P 2ybc", 14));
    EXPECT_EQ(sg.ListCount, 2);
    ASSERT_EQ(build({"x,y,z", "-x,1/2+y,1/2-z", "-x,-y,-z", "x,1/2-y,1/2+z"}, false, &sg), 0);
    EXPECT_EQ(sg.TableRow, RowOf("-P 2ybc", 14));
    // A C-centred list given in full.
    ASSERT_EQ(build({"x,y,z", "-x,y,-z", "1/2+x,1/2+y,z", "1/2-x,1/2+y,-z"}, false, &sg), 0);
    EXPECT_EQ(sg.Lattice->Code, 'C');
    EXPECT_EQ(sg.TableRow, RowOf(" C 2y", 5));
    // A twofold off the table's origins: no row.
    ASSERT_EQ(build({"x,y,z", "-x+1/6,y,-z"}, false, &sg), 0) << sg.Error.text;
    EXPECT_EQ(sg.TableRow, nullptr);
    FreeSgInfo(&sg);
}
