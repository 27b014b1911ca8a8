// Built-in values of every setting that the settings archive carries.
#pragma once

// Gives every archived setting its built-in value and clears the structure data.
void setdefaults();


// Window placements of the listing windows (the pattern windows' are with the
// pattern settings): the transformation listing, and per data set the bonds and
// powder listings.
#include "core/winplace.h"
inline WinPlace mainplace;
inline WinPlace xfmplace;
inline WinPlace bondsplace[2];
inline WinPlace powtextplace[2];
