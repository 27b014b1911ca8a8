// Helpers of the powder tests: structures, settings as the dialog leaves them,
// and one calculation.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "core/paths.h"  // programfolders
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"
#include "core/transform_settings.h"  // vecsym
#include "diffraction/powder.h"
#include "diffraction/settings.h"
#include "shell/defaults.h"

// Relative intensity as listed.
inline int relint(double inten) { return imax > 0 ? int(100 * inten / imax + 0.5) : 0; }

class PowderCalc : public ::testing::Test {
public:
    // The lists of the calculations, as the windows keep them.
    static inline PowderLists lists;

protected:
    void SetUp() override {
        structuredefaults = setdefaults;
        lists.clear();
    }

    static void nacl() {
        makestructure(5.6402, 5.6402, 5.6402, 90, 90, 90, "F m -3 m",
                      {{"Na", 0, 0, 0}, {"Cl", 0.5, 0.5, 0.5}});
    }
    // The dialog's values for radiation kind and tube, data set 0.
    static PowderChoice choice(int kind, int tube) {
        PowderChoice c = powderchoice(doc, powsettings);
        c.set = 0;
        c.radkind = kind;
        c.anode = tube;
        return c;
    }
    // Takes the choice and calculates up to 2-theta tth, with no message.
    static void calc(const PowderChoice& c, double tth) {
        ScriptedUi user;
        ASSERT_TRUE(setpowderchoice(doc, powsettings, c));
        maxrefl = kMaxRefl;
        thetamax = tth / 2;
        ASSERT_TRUE(calcset());
        for (const auto& m : user.messages) ADD_FAILURE() << "message: " << m.text;
    }
    // The calculation of the current set with the settings as they are; its
    // list replaces that of the set in lists. False when there is none.
    static bool calcset() {
        std::optional<ReflectionList> got = powcalc(programfolders(), doc, iset, powsettings, vecsym != 0);
        if (got) lists[iset] = std::move(*got);
        return got.has_value();
    }
    // The patterns of the output tests: the open structure calculated with Cu
    // K-alpha up to 2-theta 80, the precession view down a, b, c at 1.5418
    // with extinctions shown.
    static void patterns() {
        calc(choice(0, 4), 80);
        tthmax = 80;
        praxis[0] = 0;
        praxis[1] = 1;
        praxis[2] = 2;
        prlam = 1.5418;
        prext = 1;
    }
    static std::string readall(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
