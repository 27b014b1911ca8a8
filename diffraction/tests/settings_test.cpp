// The powder reflection list of every one of the 530 space-group settings
// against cctbx: data/settings_expected.py writes, for a small random structure
// per setting, cctbx's reflections (one per orbit of the Laue group) with their
// spacings, multiplicities and |F| by direct summation; each setting's list
// here must hold one member of each of those orbits and nothing else, with the
// same multiplicity and |F| to 1e-5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/build.h"    // assignsg
#include "core/sginfo.h"   // TabSgName
#include "core/testing/scratch_env.h"
#include "core/testing/scripted_ui.h"
#include "powder_fixture.h"
#include "core/textutil.h"  // copytext

namespace {

using SettingsHkl = std::tuple<int, int, int>;

struct Expected {
    double d, fabs;
    int mult;
    std::vector<SettingsHkl> orbit;
};

struct Setting {
    std::string hall;
    double cell[6];
    std::string element[2];
    double xyz[2][3];
    std::vector<Expected> refl;
};

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Runs the reference script into a fresh folder and reads what it wrote.
std::vector<Setting> expected() {
    std::vector<Setting> out;
    ScratchEnv scratch({}, "tessaro-settings");
    if (scratch.root.empty()) {
        ADD_FAILURE() << "no scratch folder";
        return out;
    }
    std::string file = scratch.root + "/expected.txt";
    std::string cmd = "/usr/bin/python3 '" TESSARO_SOURCE_DIR "/diffraction/tests/data/settings_expected.py' '" +
                      file + "'";
    int rc = std::system(cmd.c_str());
    if (rc != 0) {
        ADD_FAILURE() << "the cctbx reference script failed (python3-cctbx missing?): " << rc;
        return out;
    }
    std::ifstream in(file);
    std::string line;
    int atoms = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line.substr(line.size() > 1 ? 2 : 0));
        switch (line[0]) {
            case 'S': {
                Setting s{};
                std::size_t bar = line.find('|', 2);
                s.hall = line.substr(2, bar - 2);
                std::istringstream cs(line.substr(bar + 1));
                for (double& v : s.cell) cs >> v;
                out.push_back(s);
                atoms = 0;
                break;
            }
            case 'A':
                if (atoms < 2) {
                    Setting& s = out.back();
                    ls >> s.element[atoms] >> s.xyz[atoms][0] >> s.xyz[atoms][1] >> s.xyz[atoms][2];
                    ++atoms;
                }
                break;
            case 'R': {
                Expected e{};
                int n = 0;
                ls >> e.d >> e.mult >> e.fabs >> n;
                for (int i = 0; i < n; ++i) {
                    int h, k, l;
                    ls >> h >> k >> l;
                    e.orbit.emplace_back(h, k, l);
                }
                out.back().refl.push_back(e);
                break;
            }
            default: break;
        }
    }
    return out;
}

}  // namespace

TEST_F(PowderCalc, EverySettingListsOneReflectionPerOrbitAsCctbx) {
    std::vector<Setting> settings = expected();
    ASSERT_EQ(settings.size(), 530u);
    std::map<std::string, const Setting*> byhall;
    for (const Setting& s : settings) byhall[trim(s.hall)] = &s;

    int checked = 0;
    for (int row = 0; TabSgName[row].HallSymbol && TabSgName[row].HallSymbol[0]; ++row) {
        std::string hall = trim(TabSgName[row].HallSymbol);
        SCOPED_TRACE(hall);
        auto found = byhall.find(hall);
        ASSERT_NE(found, byhall.end()) << "setting not in cctbx's table";
        const Setting& s = *found->second;
        ++checked;

        const double* c = s.cell;
        makestructure(c[0], c[1], c[2], c[3], c[4], c[5], nullptr,
                      {{s.element[0].c_str(), s.xyz[0][0], s.xyz[0][1], s.xyz[0][2]},
                       {s.element[1].c_str(), s.xyz[1][0], s.xyz[1][1], s.xyz[1][2]}});
        ScriptedUi user;
        copytext(xtal[0].hallsymbol, hall.c_str());
        ASSERT_TRUE(assignsg(xtal[iset], 1));
        ASSERT_TRUE(setpowderchoice(doc, powsettings, choice(0, 4)));
        maxrefl = kMaxRefl;
        thetamax = 30;
        ASSERT_TRUE(calcset());

        // Each orbit member names its reflection.
        std::map<SettingsHkl, std::size_t> orbitof;
        for (std::size_t i = 0; i < s.refl.size(); ++i)
            for (const SettingsHkl& m : s.refl[i].orbit) orbitof[m] = i;
        double fmax = 0;
        for (const Expected& e : s.refl) fmax = std::max(fmax, e.fabs);

        EXPECT_EQ(lists[0].count(), int(s.refl.size()));
        std::set<std::size_t> listed;
        for (int i = 0; i < lists[0].count(); ++i) {
            const Reflection& r = lists[0].refl[i];
            auto o = orbitof.find({r.h, r.k, r.l});
            if (o == orbitof.end()) {
                ADD_FAILURE() << r.h << " " << r.k << " " << r.l << " is not a cctbx reflection";
                continue;
            }
            const Expected& e = s.refl[o->second];
            EXPECT_TRUE(listed.insert(o->second).second) << r.h << " " << r.k << " " << r.l << ": orbit listed twice";
            EXPECT_EQ(r.mult, e.mult) << r.h << " " << r.k << " " << r.l;
            EXPECT_NEAR(r.d, e.d, 1e-6 * e.d) << r.h << " " << r.k << " " << r.l;
            EXPECT_NEAR(r.fabs, e.fabs, 1e-5 * std::max(e.fabs, 0.01 * fmax)) << r.h << " " << r.k << " " << r.l;
        }
        if (HasFailure()) break;  // one setting's report is enough to read
    }
    EXPECT_EQ(checked, 530);
}
