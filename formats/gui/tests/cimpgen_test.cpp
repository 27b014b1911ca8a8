// The import options dialog: the extension stored for the format being
// imported, the two import options, and Cancel changing nothing.
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "formats/gui/cimpgen.h"
#include "formats/import.h"
#include "core/import_options.h"  // symsrc, typsrc
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

using namespace cimpgenid;

namespace {

struct Seen {
    wxString label, ext, title;
    int sym = -1, typ = -1;
};

// Runs the dialog for format code, typing ext (unless null) and choosing the
// symmetry source sym (unless -1), then pressing OK or Cancel.
bool runwith(FileFormat code, const char* ext, int sym, bool ok, Seen* seen) {
    setfmt(code);
    LiveDialog user([=](wxDialog* d) {
        auto* text = dynamic_cast<wxTextCtrl*>(d->FindWindow(IdExtension));
        auto* symbox = dynamic_cast<wxRadioBox*>(d->FindWindow(IdSymmetrySource));
        auto* typbox = dynamic_cast<wxRadioBox*>(d->FindWindow(IdTypeSource));
        ASSERT_TRUE(text && symbox && typbox);
        EXPECT_TRUE(d->FindWindow(kIdHelp) && d->FindWindow(kIdCancel) && d->FindWindow(kIdOk));
        seen->title = d->GetTitle();
        seen->label = d->FindWindow(IdTitle)->GetLabel();
        seen->ext = text->GetValue();
        seen->sym = symbox->GetSelection();
        seen->typ = typbox->GetSelection();
        EXPECT_EQ(symbox->GetString(1), "Symbol (Hall, H-M, number)");
        EXPECT_EQ(typbox->GetString(0), "Label");
        if (ext) text->SetValue(ext);
        if (sym >= 0) symbox->SetSelection(sym);
        click(d, ok ? wxID_OK : wxID_CANCEL);
    });
    Cimpgen dlg;
    return dlg.Run(nullptr);
}

}  // namespace

TEST(Cimpgen, StoresTheExtensionAndTheOptions) {
    initdefs();
    Seen seen;
    symsrc = 0;
    typsrc = 0;
    EXPECT_TRUE(runwith(FmtCif, nullptr, -1, true, &seen));
    EXPECT_EQ(seen.title, "Import File");
    EXPECT_EQ(seen.label, "Import CIF file");
    EXPECT_EQ(seen.ext, ".cif");
    EXPECT_STREQ(fmtext[FmtCif], ".cif");

    const struct {
        FileFormat code;
        const char* typed;
        const char* stored;
    } cases[] = {
        {FmtRietan, "xyz", ".xyz"},   // RIETAN
        {FmtShelx, ".res", ".res"},   // SHELX
        {FmtShelx, ".abcd", ".abc"},  // cut to a dot and three characters
        {FmtShelx, "abcd", ".abc"},
        {FmtShelx, "", ".abc"},       // an empty field keeps the extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_TRUE(runwith(c.code, c.typed, -1, true, &seen));
        EXPECT_STREQ(fmtext[c.code], c.stored);
    }
    EXPECT_TRUE(runwith(FmtFree, nullptr, 1, true, &seen));
    EXPECT_EQ(symsrc, 1);
}

TEST(Cimpgen, OutOfRangeOptionsAndCancel) {
    initdefs();
    Seen seen;
    // A symmetry source of 5 from an old settings archive shows and keeps the second choice.
    symsrc = 5;
    typsrc = 1;
    EXPECT_TRUE(runwith(FmtFree, nullptr, -1, true, &seen));
    EXPECT_EQ(seen.sym, 1);
    EXPECT_EQ(seen.typ, 1);
    EXPECT_EQ(symsrc, 1);
    // Below 0 it shows as the first.
    symsrc = -3;
    EXPECT_TRUE(runwith(FmtFree, nullptr, -1, true, &seen));
    EXPECT_EQ(seen.sym, 0);
    EXPECT_EQ(symsrc, 0);
    // Cancel leaves the extension and the type source, and the symmetry source
    // as the first step left it.
    symsrc = 7;
    typsrc = 1;
    copytext(fmtext[FmtShelx], ".ins");
    EXPECT_FALSE(runwith(FmtShelx, "xxx", 0, false, &seen));
    EXPECT_STREQ(fmtext[FmtShelx], ".ins");
    EXPECT_EQ(typsrc, 1);
    EXPECT_EQ(symsrc, 1);
}
