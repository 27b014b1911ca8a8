// A small known picture for the output tests, registered as kind 1 in place of
// a pattern: a frame line 0.1 inch inside the box; a black square over x and y
// in [W/8, 3W/8]; a red square (black in black and white) over x in
// [5W/8, 7W/8], y in [H/8, 3H/8]; a line from (-W, -H) to (2W, 2H) that only the
// page clip keeps inside the box; the text testpicturetext at (W/8, 3H/4).
// PostScript landscape exchanges W and H and writes (x, y) as (H - y, x), as
// the pattern drawings do.
#pragma once

#include <string>

struct OutputJob;  // output/outjob.h

inline std::string testpicturetext = "Test (a) \\ b";

// A PatternDrawer (output/hooks.h): writes PostScript into job when toDevice is
// 1 and the job's device is PostScript; draws nothing otherwise.
void testpicture(OutputJob& job, int width, int height, int toDevice, double dpi, int yoffset);
