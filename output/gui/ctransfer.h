// "PostScript Transfer Function": the grey value sent for each nominal white
// 0.0, 0.1, ... 1.0, each between 0 and 1.
#pragma once

#include "ui/validialog.h"

class Ctransfer : public Validialog {
public:
    // True after OK, which stores the eleven values; Cancel changes nothing.
    bool Run(wxWindow* parent);
    void CreateControls(wxWindow* parent);

    // Identifier of the field of transfer[k].
    static int fieldid(int k);

private:
    double values_[11] = {};
};
