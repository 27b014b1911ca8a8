// Helpers of the output window tests: the known test picture drawn on the wxDC
// that outstate.outhdc holds (PostScript goes to the headless test picture),
// the output settings of a first start and the dialog fields the tests fill.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/output_state.h"
#include "core/testing/scripted_ui.h"
#include "output/outjob.h"
#include "output/testing/gsjudge.h"  // TempDir

class wxTextCtrl;
class wxWindow;

// The test picture of output/testing/testpicture.h on outstate.outhdc: a frame
// line 0.1 inch inside the box, a black square over [W/8, 3W/8] both ways, a red
// square (black in black and white) over x in [5W/8, 7W/8], y in [H/8, 3H/8], a
// line from (-W, -H) to (2W, 2H) (on a metafile, which has no clip, from the
// corner (0, 0) to (W, H)) and the text at (W/8, 3H/4).
// PostScript goes into job.
void wxtestpicture(OutputJob& job, int width, int height, int toDevice, double dpi, int yoffset);

// The output state of a first start (no settings read), screen at 96 dpi.
void firststart();


// The text field id of dialog d (the test fails when there is none).
wxTextCtrl* text(wxWindow* d, int id);
// Picks item n of radio box id of d as the user does (the selection event is sent).
void pick(wxWindow* d, int id, int n);

// The device tests' start: the settings of a first start, the test picture
// (its text "Test (a) \\ b") as the drawer of the output window, a job on the
// output settings for the writers called directly; at the end no file open in
// it and every scripted answer used.
class PictureDevice : public ::testing::Test {
protected:
    ScriptedUi user;
    TempDir dir;
    OutputJob job{outstate};
    void SetUp() override;
    void TearDown() override;
};
