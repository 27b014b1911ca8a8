#include "ui/validators.h"

#include <wx/textctrl.h>

#include "core/ui.h"
#include "core/numtext.h"

namespace {

bool readtext(const std::string& text, int& v) { return readinttext(text, v); }
bool readtext(const std::string& text, double& v) { return readdbltext(text, v); }
std::string rangemsg(int v, int lo, int hi) { return intrangemsg(v, lo, hi); }
std::string rangemsg(double v, double lo, double hi) { return dblrangemsg(v, lo, hi); }
std::string valuetext(int v) { return inttext(v); }
std::string valuetext(double v) { return dbltext(v); }
const char* caption(int) { return kIntCaption; }
const char* caption(double) { return kDblCaption; }

}  // namespace

template <class T>
bool NumberValidator<T>::ReadValue(std::string& text) {
    auto* t = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (!t || !t->IsEnabled()) return false;
    text = t->GetValue().utf8_string();
    return readtext(text, value_);
}

template <class T>
bool NumberValidator<T>::Validate(wxWindow*) {
    std::string text;
    if (!ReadValue(text)) {
        if (wxWindow* w = GetWindow()) w->SetFocus();
        msgbox(invalidmsg(text), caption(T()), MsgIcon::Warning);
        return false;
    }
    if (check_) {
        std::string msg = rangemsg(value_, min_, max_);
        if (!msg.empty()) {
            msgbox(msg, caption(T()));
            return false;
        }
    }
    return true;
}

template <class T>
bool NumberValidator<T>::TransferToWindow() {
    auto* t = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (!t || !var_) return false;
    t->ChangeValue(wxString::FromUTF8(valuetext(*var_)));
    return true;
}

template <class T>
bool NumberValidator<T>::TransferFromWindow() {
    std::string text;
    if (!var_ || !ReadValue(text)) return false;
    *var_ = value_;
    return true;
}

template class NumberValidator<int>;
template class NumberValidator<double>;
