// Helpers of the powder tests: structures, settings as the dialog leaves them,
// and one calculation.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"
#include "diffraction/powder.h"
#include "diffraction/settings.h"
#include "shell/defaults.h"

// Relative intensity as listed.
inline int relint(double inten) { return imax > 0 ? int(100 * inten / imax + 0.5) : 0; }

class PowderCalc : public ::testing::Test {
protected:
    void SetUp() override { structuredefaults = setdefaults; }

    static void nacl() {
        makestructure(5.6402, 5.6402, 5.6402, 90, 90, 90, "F m -3 m",
                      {{"Na", 0, 0, 0}, {"Cl", 0.5, 0.5, 0.5}});
    }
    // The dialog's values for radiation kind and tube, data set 0.
    static PowderChoice choice(int kind, int tube) {
        PowderChoice c = powderchoice();
        c.set = 0;
        c.radkind = kind;
        c.anode = tube;
        return c;
    }
    // Takes the choice and calculates up to 2-theta tth, with no message.
    static void calc(const PowderChoice& c, double tth) {
        ScriptedUi user;
        ASSERT_TRUE(setpowderchoice(c));
        maxrefl = kMaxRefl;
        thetamax = tth / 2;
        ASSERT_TRUE(powcalc());
        for (const auto& m : user.messages) ADD_FAILURE() << "message: " << m.text;
    }
    static std::string readall(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
