// The unit radio box ("Units for frame": dots, inches, centimetres) of the
// device dialog being built. CreateControls sets it; Run selects the current
// frameunit on it and the unit handlers read the new selection from it
// (conversions in output/frameunit.h).
#pragma once

class wxRadioBox;

inline wxRadioBox* unitbox = nullptr;
