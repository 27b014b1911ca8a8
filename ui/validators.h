// Validators of single-line text fields that hold an integer or a number. Each
// is bound to one variable: the variable is shown in the field when the dialog
// opens, the text is checked when OK is pressed (a message names the fault and
// the dialog stays open), and only a successful transfer stores it back.
#pragma once

#include <wx/validate.h>

#include <string>

// The shared work of the two validators; T is int or double.
template <class T>
class NumberValidator : public wxValidator {
public:
    // var must outlive the dialog; with check set, values outside min..max
    // (limits included) are refused.
    NumberValidator(T* var, bool check, T min, T max)
        : var_(var), check_(check), min_(min), max_(max) {}
    NumberValidator(const NumberValidator& other)
        : wxValidator(), var_(other.var_), value_(other.value_), check_(other.check_),
          min_(other.min_), max_(other.max_) {
        Copy(other);
    }
    // Checks the field: a text that is not a number of the right kind, or a
    // value outside the limits, is reported and refused. The variable is not touched.
    bool Validate(wxWindow* parent) override;
    // Shows the variable ("%d" or "%g") without sending a text-changed event.
    bool TransferToWindow() override;
    // Stores the field's value into the variable; false leaves it unchanged.
    bool TransferFromWindow() override;
    // Reads the field into the current value; text receives the field's text.
    // Fails for a missing, disabled or non-text control and for a text that is
    // not a number of the right kind.
    bool ReadValue(std::string& text);
    T value() const { return value_; }

private:
    T* var_;
    T value_ = 0;
    bool check_;
    T min_, max_;
};

extern template class NumberValidator<int>;
extern template class NumberValidator<double>;

class wxIntValidator : public NumberValidator<int> {
public:
    using NumberValidator<int>::NumberValidator;
    wxObject* Clone() const override { return new wxIntValidator(*this); }
};

class wxDblValidator : public NumberValidator<double> {
public:
    using NumberValidator<double>::NumberValidator;
    wxObject* Clone() const override { return new wxDblValidator(*this); }
};
