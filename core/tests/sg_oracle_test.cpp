// Every one of the 530 table settings checked against spglib's database of space-group
// operations (spglib's Hall numbers 1..530 follow the same table order).
#include <gtest/gtest.h>

#include <spglib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/sginfo.h"

namespace {

using Op = std::array<int, 12>;  // rotation (row order), translation in twelfths

// Maps a space-group number to its crystal system by the number ranges. For example, 148 is above
// 142 but not above 167, so it is trigonal. Every number above 194 lands on cubic.
int CrystalSystemOfNumber(int n) {
    return n <= 2 ? XS_Triclinic : n <= 15 ? XS_Monoclinic : n <= 74 ? XS_Orthorhombic
         : n <= 142 ? XS_Tetragonal : n <= 167 ? XS_Trigonal : n <= 194 ? XS_Hexagonal : XS_Cubic;
}

// Point-group symbols by point-group number.
const char* const kPointGroup[33] = {
    "",     "1",    "-1",    "m",    "2",     "3",     "4",    "6",   "222",  "32",  "422",
    "622",  "mm2",  "3m",    "4mm",  "6mm",   "2/m",   "-6",   "4/m", "6/m",  "mmm", "-6m2",
    "4/mmm", "6/mmm", "-42m", "-3m", "-4",    "-3",    "23",   "m-3", "-43m", "432", "m-3m"};

// Reads spglib's operations for Hall number 1..530 into the same twelve-int layout that ToOp
// produces: the rotation row by row, then the translation in twelfths. The buffers hold 192
// operations.
std::vector<Op> SpglibOps(int hall) {
    int rot[192][3][3];
    double tr[192][3];
    int n = spg_get_symmetry_from_database(rot, tr, hall);
    std::vector<Op> ops;
    for (int i = 0; i < n; ++i) {
        Op op{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) op[3 * r + c] = rot[i][r][c];
        for (int c = 0; c < 3; ++c) {
            // Rounding comes before the wrap, so 0.5 gives 6, and 0.99999 rounds to 12 and wraps
            // to 0 instead of truncating to 11. A negative t such as -3 becomes ((-3 % 12) + 12) %
            // 12 = 9.
            long t = std::lround(tr[i][c] * 12);
            op[9 + c] = static_cast<int>(((t % 12) + 12) % 12);
        }
        ops.push_back(op);
    }
    return ops;
}

// Copies the stored translation without wrapping it. The set comparison with spglib therefore
// matches only when the listed translations already lie in 0..11.
Op ToOp(const SeitzMx& s) {
    Op op{};
    std::memcpy(op.data(), s.Rot, sizeof s.Rot);
    std::memcpy(op.data() + 9, s.Tr, sizeof s.Tr);
    return op;
}

// The Hermann-Mauguin symbol of a row as the program writes it: the full form, with
// ":1", ":2", ":H" or ":R" for origin choices and hexagonal/rhombohedral axes.
std::string HmSymbol(const TabSgNameRow& row) {
    // With labels of the form "A = B = C", the text after the first "= " is cut at the next " =",
    // which leaves "B". Without any '=', the whole label is used.
    std::string labels = row.SgLabels;
    std::string form = labels;
    size_t eq = labels.find('=');
    if (eq != std::string::npos) {
        form = labels.substr(eq + 2);
        size_t eq2 = form.find(" =");
        if (eq2 != std::string::npos) form = form.substr(0, eq2);
    }
    // Only the extensions 1, 2, H and R are appended. Other extensions leave the symbol bare.
    char e = row.Extension[0];
    if (e == '1' || e == '2' || e == 'H' || e == 'R') form += std::string(":") + e;
    return form;
}

}  // namespace

TEST(SpaceGroupOracle, All530SettingsAgreeWithSpglib) {
    // The empty Hall symbol after 530 rows ends the table. The loop below indexes rows 0..529
    // directly.
    ASSERT_EQ(TabSgName[530].HallSymbol[0], '\0');
    int failures = 0;
    for (int i = 0; i < 530 && failures < 20; ++i) {
        const TabSgNameRow& row = TabSgName[i];
        // Hall numbers are 1-based, so row i is spglib's number i + 1.
        const int hall = i + 1;
        SCOPED_TRACE(std::string("row ") + std::to_string(hall) + " '" + row.HallSymbol + "'");
        SpglibSpacegroupType type = spg_get_spacegroup_type(hall);
        ASSERT_EQ(type.number, row.SgNumber);
        EXPECT_STREQ(SchoenfliesTab[row.SgNumber - 1], type.schoenflies);
        std::vector<Op> expected = SpglibOps(hall);
        std::set<Op> expectedset(expected.begin(), expected.end());

        // The whole group from the Hall symbol.
        SgInfo full;
        ASSERT_EQ(MakeSgInfo(&full, row.HallSymbol, 1, 0, 0), 0) << full.Error.text;
        std::set<Op> ours;
        for (int k = 0; k < full.ListCount; ++k) ours.insert(ToOp(full.ListSeitzMx[k]));
        // The count must equal the set size, so the full list holds no duplicate operations.
        EXPECT_EQ(static_cast<size_t>(full.ListCount), ours.size());
        EXPECT_EQ(ours, expectedset);

        // Operator text round trip.
        for (int k = 0; k < full.ListCount; ++k) {
            // Each operation is written as xyz text and parsed back in twelfths. The result must
            // reproduce the exact rotation and translation.
            const char* text = RTMx2XYZ(&full.ListSeitzMx[k], 1, 12, 0, 1, 0, ",", nullptr, 0);
            ASSERT_NE(text, nullptr);
            SeitzMx back;
            ASSERT_EQ(ParseSymXYZ(text, &back, 12), 0) << text;
            EXPECT_EQ(ToOp(back), ToOp(full.ListSeitzMx[k])) << text;
        }
        FreeSgInfo(&full);

        // The analysed group.
        SgInfo sg;
        // The last argument 1 builds the reduced, analysed record. The record above used 0 and
        // kept every operation. OrderWithLattice must still count the whole group, including
        // centring translations.
        ASSERT_EQ(MakeSgInfo(&sg, row.HallSymbol, 1, 0, 1), 0) << sg.Error.text;
        EXPECT_EQ(sg.OrderWithLattice, static_cast<int>(expected.size()));
        EXPECT_EQ(sg.XtalSystem, CrystalSystemOfNumber(row.SgNumber));
        ASSERT_GE(sg.PointGroupCode, 1);
        ASSERT_LE(sg.PointGroupCode, 32);
        EXPECT_STREQ(kPointGroup[sg.PointGroupCode], type.pointgroup_international);
        EXPECT_STREQ(sg.HallSymbol, row.HallSymbol);
        // A few settings share their Hall symbol (number 68 origin choice 1): a Hall
        // symbol finds the first such row.
        const TabSgNameRow* first = TabSgName;
        while (std::strcmp(first->HallSymbol, row.HallSymbol) != 0) ++first;
        EXPECT_EQ(sg.TableRow, first);
        ASSERT_NE(sg.CentringMx, nullptr);
        EXPECT_GT(DeterminantRotMx(sg.CentringMx), 0);

        // Lookups by number text and by Hermann-Mauguin symbol, and the same group
        // built from them.
        std::string numtext = std::to_string(row.SgNumber);
        if (row.Extension[0]) numtext += std::string(":") + row.Extension;
        EXPECT_EQ(LookupTabSgName(numtext.c_str(), 'A'), &row) << numtext;
        SgInfo bynumber;
        ASSERT_EQ(MakeSgInfo(&bynumber, numtext.c_str(), 2, 0, 1), 0) << bynumber.Error.text;
        EXPECT_EQ(bynumber.TableRow, &row);
        EXPECT_STREQ(bynumber.HallSymbol, row.HallSymbol);
        FreeSgInfo(&bynumber);
        std::string hm = HmSymbol(row);
        EXPECT_EQ(LookupTabSgName(hm.c_str(), 'A'), &row) << hm;

        // Absences and multiplicities for |h|, |k|, |l| <= 4: spglib's operations
        // grouped by rotation, the distinct +-hR counted on a stamped grid.
        std::map<std::array<int, 9>, std::vector<std::array<int, 3>>> byrot;
        for (const Op& op : expected) {
            std::array<int, 9> r;
            std::copy(op.begin(), op.begin() + 9, r.begin());
            byrot[r].push_back({op[9], op[10], op[11]});
        }
        // The offset of 16 shifts each component of hR into the index range 0..32.
        constexpr int kSpan = 33;  // components of hR lie within -16..16
        // Both values are static and survive across rows. A slot counts as stamped only when it
        // equals the current generation, so the 35937-entry grid never needs clearing between
        // reflections.
        static std::vector<int> stamp(kSpan * kSpan * kSpan, 0);
        static int generation = 0;
        for (int h = -4; h <= 4; ++h)
            for (int k = -4; k <= 4; ++k)
                for (int l = -4; l <= 4; ++l) {
                    bool absent = false;
                    int distinct = 0;
                    ++generation;
                    for (const auto& [r, trs] : byrot) {
                        int e[3];
                        // e = hR, the row vector (h, k, l) times the rotation: e_j = h*r[j] +
                        // k*r[3+j] + l*r[6+j].
                        for (int j = 0; j < 3; ++j) e[j] = h * r[j] + k * r[3 + j] + l * r[6 + j];
                        // Both +hR and -hR are stamped because Friedel mates merge. In P 1,
                        // (1,2,3) gives itself and (-1,-2,-3), for a multiplicity of 2.
                        for (int sign : {1, -1}) {
                            int idx = ((sign * e[0] + 16) * kSpan + sign * e[1] + 16) * kSpan + sign * e[2] + 16;
                            if (stamp[idx] != generation) {
                                stamp[idx] = generation;
                                ++distinct;
                            }
                        }
                        // When R fixes hkl, a phase h·t that is not a multiple of 12 makes the
                        // reflection systematically absent. For a 2₁ along b with t = (0,6,0), 0 1
                        // 0 gives 6 and is absent; 0 2 0 gives 12 and is present.
                        if (e[0] == h && e[1] == k && e[2] == l)
                            for (const auto& t : trs)
                                if ((h * t[0] + k * t[1] + l * t[2]) % 12 != 0) absent = true;
                    }
                    // Any nonzero code counts as absent. Its sign and size tell which condition
                    // caused it.
                    bool ourabsent = HklAbsent(&sg, h, k, l, nullptr) != 0;
                    int mult = HklEquiv(&sg, nullptr, h, k, l);
                    if (ourabsent != absent || mult != distinct)
                        ADD_FAILURE() << h << " " << k << " " << l << ": absent " << ourabsent
                                      << " (spglib " << absent << "), multiplicity " << mult
                                      << " (spglib " << distinct << ")";
                }
        EXPECT_FALSE(sg.Error.failed()) << sg.Error.text;
        FreeSgInfo(&sg);
        // HasFailure stays true for the rest of the test. Every row after the first failure
        // therefore adds one, and the loop ends 20 rows later.
        if (::testing::Test::HasFailure()) ++failures;  // stop soon after the first broken row
    }
}
