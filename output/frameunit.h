// Frame units of the device dialogs. Frame sizes and offsets are kept in inches
// and shown in the unit frameunit: 1 dots (1/dpi inch at the device's
// resolution), 2 inches, 3 centimetres (cmperinch of the output settings o).
#pragma once

struct OutputState;  // core/output_state.h

// The value shown for a length of inches in unit (any unit but 1 and 3 shows inches).
double frameshown(const OutputState& o, double inches, int unit, double dpi);
// The inches of a value shown in unit.
double frameinches(const OutputState& o, double shown, int unit, double dpi);
// Converts n shown values from one unit into another in place.
void convertframe(const OutputState& o, double* values, int n, int fromunit, int tounit, double dpi);
