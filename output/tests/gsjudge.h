// The Ghostscript judge, shared with the pattern tests (output/testing/gsjudge.h).
#pragma once

#include "output/testing/gsjudge.h"
