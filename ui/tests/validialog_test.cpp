// The dialog framework: help pages from keys, validators attached by
// identifier (also inside static boxes), OK stopping at the first refusal,
// Escape storing nothing, and the widgets.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fontdlg.h>
#include <wx/frame.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <string>

#include "core/testing/scripted_ui.h"
#include "ui/fitcontent.h"  // titlewidth
#include "ui/guiglobals.h"
#include "ui/validialog.h"
#include "ui/widgets.h"
#include "core/numtext.h"
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

namespace {

std::string shownpage;
void recordhelp(const std::string& page) { shownpage = page; }

enum { IdInt = 6001, IdDbl = 6002, IdLimited = 6003, IdRadio = 6004, IdChoice = 6005,
       IdCheck = 6006, IdText = 6020 };

// A dialog of three numeric fields, the first two inside a static box, with the
// standard Help, Cancel and OK buttons.
struct NumberDialog : Validialog {
    int count = 3;
    double factor = 12.345678;
    int limited = 5;

    bool Build(const std::string& key) {
        if (!Create(nullptr, "Numbers", key)) return false;
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Inside a box");
        box->Add(new wxTextCtrl(box->GetStaticBox(), IdInt, ""), 0, wxALIGN_CENTER | wxALL, 2);
        box->Add(new wxTextCtrl(box->GetStaticBox(), IdDbl, ""), 0, wxALIGN_CENTER | wxALL, 2);
        top->Add(box, 0, wxALIGN_CENTER | wxALL, 5);
        top->Add(new wxTextCtrl(this, IdLimited, ""), 0, wxALIGN_CENTER | wxALL, 2);
        top->Add(addstdbuttons(this), 0, wxALIGN_CENTER | wxALL, 2);
        SetSizer(top);
        top->Fit(this);
        AddIntValidator(IdInt, &count, false, 0, 0);
        AddDblValidator(IdDbl, &factor, false, 0, 0);
        AddIntValidator(IdLimited, &limited, true, 0, 10);
        return true;
    }
    wxTextCtrl* field(int id) { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
};

}  // namespace

TEST(Validialog, HelpPageComesFromTheKey) {
    setshowhelp(recordhelp);
    NumberDialog dlg;
    ASSERT_TRUE(dlg.Build("STR_OUTPUT_METAFILE"));
    EXPECT_EQ(dlg.helppage(), "hidd_output_metafile.htm");
    EXPECT_EQ(dlg.GetName(), "dialog");
    EXPECT_EQ(dlg.GetPosition(), wxPoint(30, 30));
    shownpage.clear();
    click(&dlg, kIdHelp);
    EXPECT_EQ(shownpage, "hidd_output_metafile.htm");
    setshowhelp(nullptr);
}

TEST(Validialog, OkStopsAtTheFirstRefusingField) {
    ScriptedUi user;
    NumberDialog dlg;
    ASSERT_TRUE(dlg.Build("INPUTAT"));
    LiveDialog live([&](wxDialog* d) {
        // The number went through the six-digit display.
        EXPECT_EQ(dlg.field(IdDbl)->GetValue(), "12.3457");
        EXPECT_EQ(dlg.field(IdInt)->GetValue(), "3");
        dlg.field(IdInt)->ChangeValue("12abc");
        dlg.field(IdLimited)->ChangeValue("11");
        click(d, kIdOk);
        EXPECT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said("'12abc' is invalid", kIntCaption));
        EXPECT_EQ(user.messages.back().icon, MsgIcon::Warning);

        dlg.field(IdInt)->ChangeValue("-7");
        dlg.field(IdDbl)->ChangeValue("6,762");
        click(d, kIdOk);
        EXPECT_TRUE(user.said("'6,762' is invalid", kDblCaption));
        user.messages.pop_back();
        dlg.field(IdDbl)->ChangeValue("12.3457");
        click(d, kIdOk);
        EXPECT_EQ(user.messages.size(), 2u);
        EXPECT_TRUE(user.said("Value of 11 is higher than limit of 10", kIntCaption));
        EXPECT_EQ(dlg.count, 3);  // nothing stored while a field refuses

        dlg.field(IdLimited)->ChangeValue("10");  // the limit itself is accepted
        click(d, kIdOk);
        EXPECT_EQ(user.messages.size(), 2u);
    });
    EXPECT_EQ(dlg.RunModal(), kIdOk);
    EXPECT_EQ(dlg.count, -7);
    EXPECT_DOUBLE_EQ(dlg.factor, 12.3457);
    EXPECT_EQ(dlg.limited, 10);
    EXPECT_EQ(dlg.GetDefaultItem(), dlg.FindWindow(kIdOk));
}

TEST(Validialog, NarrowDialogIsWideEnoughForItsTitle) {
    NumberDialog dlg;
    ASSERT_TRUE(dlg.Build("STR_TRANSFER"));
    dlg.SetTitle("PostScript Transfer Function");
    LiveDialog live([&](wxDialog* d) {
        EXPECT_GE(d->GetSize().x, titlewidth(d));
        click(d, kIdCancel);
    });
    EXPECT_EQ(dlg.RunModal(), kIdCancel);
}

TEST(Validialog, NumberFieldRefusesValuesThatAreNotFinite) {
    ScriptedUi user;
    NumberDialog dlg;
    ASSERT_TRUE(dlg.Build("INPUTAT"));
    dlg.InitDialog();
    for (const char* text : {"1e400", "inf", "nan"}) {
        dlg.field(IdDbl)->ChangeValue(text);
        EXPECT_FALSE(dlg.Validate()) << text;
        EXPECT_TRUE(user.said(invalidmsg(text), kDblCaption)) << text;
    }
    EXPECT_DOUBLE_EQ(dlg.factor, 12.345678);
}

TEST(Validialog, DisabledFieldIsInvalidWithEmptyText) {
    ScriptedUi user;
    NumberDialog dlg;
    ASSERT_TRUE(dlg.Build("INPUTAT"));
    dlg.InitDialog();
    dlg.field(IdInt)->Disable();
    EXPECT_FALSE(dlg.Validate());
    EXPECT_TRUE(user.said("'' is invalid", kIntCaption));
}

TEST(Validialog, EscapeAndCloseBoxStoreNothing) {
    ScriptedUi user;
    for (bool escape : {true, false}) {
        NumberDialog dlg;
        ASSERT_TRUE(dlg.Build("INPUTAT"));
        LiveDialog live([&](wxDialog* d) {
            dlg.field(IdInt)->ChangeValue("8");
            if (escape) {
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(d);
                d->ProcessWindowEvent(key);
            } else {
                d->Close();
            }
        });
        EXPECT_EQ(dlg.RunModal(), kIdCancel) << (escape ? "Escape" : "close box");
        EXPECT_EQ(dlg.count, 3);
    }
    EXPECT_TRUE(user.messages.empty());
}

TEST(Validialog, GenericValidatorsShowTheirValueAtOnce) {
    Validialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr, "Choices", "STR_X"));
    wxString items[3] = {"a", "b", "c"};
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, &dlg, "Box");
    auto* radio = new wxRadioBox(box->GetStaticBox(), IdRadio, "Radio", wxDefaultPosition,
                                 wxDefaultSize, 3, items);
    box->Add(radio, 0, wxALL, 2);
    top->Add(box, 0, wxALL, 2);
    auto* choice = new wxChoice(&dlg, IdChoice, wxDefaultPosition, wxDefaultSize, 3, items);
    top->Add(choice, 0, wxALL, 2);
    auto* check = new wxCheckBox(&dlg, IdCheck, "Check");
    top->Add(check, 0, wxALL, 2);
    dlg.SetSizer(top);
    int r = 2, c = 1;
    bool flag = true;
    dlg.AddRadioValidator(IdRadio, &r);
    dlg.AddChoiceValidator(IdChoice, &c);
    dlg.AddCheckValidator(IdCheck, &flag);
    dlg.AddIntValidator(9999, &r, true, 0, 1);  // no such control: ignored
    EXPECT_EQ(radio->GetSelection(), 2);
    EXPECT_EQ(choice->GetSelection(), 1);
    EXPECT_TRUE(check->GetValue());
    radio->SetSelection(0);
    choice->SetSelection(2);
    ASSERT_TRUE(dlg.Validate());
    ASSERT_TRUE(dlg.TransferDataFromWindow());
    EXPECT_EQ(r, 0);  // reached inside the static box
    EXPECT_EQ(c, 2);
}

TEST(Validialog, SecondValidatorReplacesTheFirstAndLabelsBySetItemLabel) {
    ScriptedUi user;
    NumberDialog dlg;
    ASSERT_TRUE(dlg.Build("INPUTAT"));
    int other = 4;
    dlg.AddIntValidator(IdInt, &other, true, 0, 5);
    dlg.SetItemLabel(IdLimited, "6");
    dlg.SetItemLabel(kIdOk, "Apply");
    dlg.SetItemLabel(4242, "nothing");
    EXPECT_EQ(dlg.field(IdLimited)->GetValue(), "6");
    EXPECT_EQ(dlg.FindWindow(kIdOk)->GetLabel(), "Apply");
    int textevents = 0;
    dlg.Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++textevents; });
    dlg.TransferDataToWindow();
    EXPECT_EQ(dlg.field(IdInt)->GetValue(), "4");
    EXPECT_EQ(textevents, 0);  // showing a value does not look like typing
}

TEST(Validialog, DialogWithoutOkStillRuns) {
    Validialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr, "", "NOOK"));
    ExpectRun<Validialog> run([](Validialog*) { return kIdCancel; });
    DialogHook hook;
    hook.AddExpectation(run);
    EXPECT_EQ(dlg.RunModal(), kIdCancel);
    hook.CheckUnmetExpectations();
}

// A text outside ASCII (a title in any script) is taken by the panel as by a
// dialog, without a message.
TEST(Valipanel, TextFieldsTakeAnyScript) {
    wxString text = "abc";
    const char* const typed = "Gr\xc3\xbcn \xc3\xa5ngstr\xc3\xb6m \xe6\x97\xa5";
    wxFrame frame(nullptr, wxID_ANY, "Panel");
    Valipanel panel(&frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), 0, "panel");
    new wxTextCtrl(&panel, IdText, "");
    panel.AddTextValidator(IdText, &text, 0, 80);
    panel.SetItemLabel(IdText, wxString::FromUTF8(typed));

    Validialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr, "", "X"));
    new wxTextCtrl(&dlg, 6020, wxString::FromUTF8(typed));
    dlg.AddTextValidator(6020, &text, 0, 80);

    DialogHook hook;  // no message box may open
    for (wxWindow* w : {static_cast<wxWindow*>(&panel), static_cast<wxWindow*>(&dlg)}) {
        text = "abc";
        EXPECT_TRUE(w->Validate());
        EXPECT_TRUE(w->TransferDataFromWindow());
        EXPECT_EQ(text.utf8_string(), typed);
    }
    hook.CheckUnmetExpectations();
}

TEST(Validialog, CaptionedListIsAsWideAsItsCaption) {
    Validialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr, "", "X"));
    wxSizer* sizer = dlg.AddCaptionedList(&dlg, 6003, 6002, "Label  Occ", 100);
    ASSERT_NE(sizer, nullptr);
    dlg.SetSizer(sizer);
    EXPECT_EQ(dlg.captiontext(), "Label  Occ");
    EXPECT_EQ(dlg.captionwidth(), textwidth(&dlg, "x Label  Occ    x"));
    EXPECT_GT(dlg.captionwidth(), textwidth(&dlg, "Label  Occ"));
    auto* list = dynamic_cast<wxListBox*>(dlg.FindWindow(6002));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetName(), "listBox");
    EXPECT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetFont(), listfont);
    EXPECT_EQ(dlg.FindWindow(6003)->GetName(), "staticText");
}

TEST(Widgets, Cursors) {
    makecursors();
    for (wxCursor* c : cursors) {
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->IsOk());
    }
    freecursors();
    EXPECT_EQ(cursors[CurArrow], nullptr);
    wxFrame frame(nullptr, wxID_ANY, "Icon");
    seticon(&frame);
    EXPECT_TRUE(frame.GetIcon().IsOk());
}

TEST(Widgets, PickfontStoresTheChosenFontBackOnlyOnOk) {
    FontRec font{};
    font.size = 11;
    font.weight = 40;
    font.italic = 1;
    copytext(font.face, "DejaVu Sans Mono");
    ExpectRun<wxFontDialog> cancel([](wxFontDialog* d) {
        wxFont initial = d->GetFontData().GetInitialFont();
        EXPECT_EQ(initial.GetFaceName(), "DejaVu Sans Mono");
        EXPECT_EQ(initial.GetPointSize(), 11);
        EXPECT_EQ(initial.GetStyle(), wxFONTSTYLE_ITALIC);
        EXPECT_EQ(initial.GetNumericWeight(), 400);
        return wxID_CANCEL;
    });
    ExpectRun<wxFontDialog> ok([](wxFontDialog* d) {
        d->GetFontData().SetChosenFont(
            wxFont(wxFontInfo(14).FaceName("DejaVu Serif").Bold().Underlined()));
        return wxID_OK;
    });
    DialogHook hook;
    hook.AddExpectation(cancel);
    hook.AddExpectation(ok);
    wxFrame frame(nullptr, wxID_ANY, "Fonts");
    pickfont(&font, &frame);
    EXPECT_STREQ(font.face, "DejaVu Sans Mono");
    EXPECT_EQ(font.italic, 1);
    pickfont(&font, &frame);
    hook.CheckUnmetExpectations();
    EXPECT_STREQ(font.face, "DejaVu Serif");
    EXPECT_EQ(font.size, 14);
    EXPECT_EQ(font.weight, 70);
    EXPECT_EQ(font.italic, 0);
    EXPECT_EQ(font.underline, 1);
    EXPECT_EQ(font.strikeout, 0);
}

// A dialog keeps the size it was given to show its content and its title
// once it is on the screen: the toolkit's own fitting of a window as it maps
// it (from the sizer alone) must not take it back, and a size below the
// content is grown back.
TEST(Validialog, ShownDialogKeepsItsWholeSize) {
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        Validialog dlg;
        ASSERT_TRUE(dlg.Create(nullptr, "A title far wider than the one field under it, as some have",
                               "STR_X"));
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(new wxTextCtrl(&dlg, IdText, "x"), 0, wxALL, 2);
        top->Add(addstdbuttons(&dlg), 0, wxALL, 2);
        dlg.SetSizer(top);
        top->Fit(&dlg);
        top->SetSizeHints(&dlg);
        LiveDialog live([](wxDialog* d) {
            settle();
            EXPECT_GE(d->GetSize().x, titlewidth(d));
            d->SetClientSize(1, d->GetClientSize().y);
            settle();
            wxSize min = d->GetSizer()->GetMinSize();
            EXPECT_GE(d->GetClientSize().x, min.x);
            EXPECT_GE(d->GetClientSize().y, min.y);
            click(d, kIdCancel);
        });
        EXPECT_EQ(dlg.RunModal(), kIdCancel);
    }
}
