#include "uninstaller/win32/dispatch.h"

namespace unin {

std::wstring AnsiWide(const std::string& ansi) {
    if (ansi.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), w.data(), n);
    return w;
}

std::string AnsiNarrow(const wchar_t* wide, int length) {
    if (!wide) return {};
    if (length < 0) length = static_cast<int>(wcslen(wide));
    if (length == 0) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, length, s.data(), n, nullptr, nullptr);
    return s;
}

void Var::text(VARIANT& out, const std::string& ansi) {
    VariantInit(&out);
    std::wstring w = AnsiWide(ansi);
    out.vt = VT_BSTR;
    out.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

void Var::number(VARIANT& out, long n) {
    VariantInit(&out);
    out.vt = VT_I4;
    out.lVal = n;
}

void Var::flag(VARIANT& out, bool b) {
    VariantInit(&out);
    out.vt = VT_BOOL;
    out.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

void Var::missing(VARIANT& out) {
    VariantInit(&out);
    out.vt = VT_ERROR;
    out.scode = DISP_E_PARAMNOTFOUND;
}

void ClearArgs(std::vector<VARIANT>& args) {
    for (VARIANT& a : args) VariantClear(&a);
    args.clear();
}

HRESULT Invoke(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT>& args, VARIANT* result) {
    if (!object) return E_POINTER;
    DISPID id = 0;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    HRESULT hr = object->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    // IDispatch takes the arguments last first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{};
    params.cArgs = static_cast<UINT>(reversed.size());
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    DISPID put = DISPID_PROPERTYPUT;
    if (flags & DISPATCH_PROPERTYPUT) {
        params.cNamedArgs = 1;
        params.rgdispidNamedArgs = &put;
    }
    EXCEPINFO info{};
    UINT bad = 0;
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, &bad);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    if (hr == DISP_E_EXCEPTION && FAILED(info.scode)) hr = info.scode;
    return hr;
}

HRESULT Call(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args, VARIANT* result) {
    HRESULT hr = Invoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, result);
    ClearArgs(args);
    return hr;
}

HRESULT CallForObject(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args, Disp& out) {
    Var r;
    HRESULT hr = Call(object, name, std::move(args), &r.v);
    if (FAILED(hr)) return hr;
    if (r.v.vt != VT_DISPATCH || !r.v.pdispVal) return E_NOINTERFACE;
    r.v.pdispVal->AddRef();
    out = Disp(r.v.pdispVal);
    return S_OK;
}

}  // namespace unin
