// Late-bound COM calls through IDispatch, as a script would make them: members
// by name, optional arguments left out (the management service of the console
// user's query).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace unin {

std::wstring AnsiWide(const std::string& ansi);
std::string AnsiNarrow(const wchar_t* wide, int length = -1);

// A VARIANT that clears itself.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
    ~Var() { VariantClear(&v); }
    static void text(VARIANT& out, const std::string& ansi);
    static void number(VARIANT& out, long n);
    static void flag(VARIANT& out, bool b);
    static void missing(VARIANT& out);   // an argument left out
    IDispatch* object() const { return v.vt == VT_DISPATCH ? v.pdispVal : nullptr; }
};

// An IDispatch pointer that releases itself.
struct Disp {
    IDispatch* p = nullptr;
    Disp() = default;
    explicit Disp(IDispatch* q) : p(q) {}
    Disp(Disp&& o) noexcept : p(o.p) { o.p = nullptr; }
    Disp& operator=(Disp&& o) noexcept {
        if (this != &o) {
            if (p) p->Release();
            p = o.p;
            o.p = nullptr;
        }
        return *this;
    }
    Disp(const Disp&) = delete;
    ~Disp() {
        if (p) p->Release();
    }
    explicit operator bool() const { return p != nullptr; }
};

// Calls a member (method, property read or write)
// with the arguments in their written order; the result goes to result.
HRESULT Invoke(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT>& args, VARIANT* result);
HRESULT Call(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args, VARIANT* result = nullptr);
// Calls a method that gives an object.
HRESULT CallForObject(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args, Disp& out);
// Frees the VARIANTs of an argument list.
void ClearArgs(std::vector<VARIANT>& args);

}  // namespace unin
