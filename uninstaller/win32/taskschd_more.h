// The Task Scheduler interfaces that mingw-w64's taskschd.h lacks, as the
// system publishes them (interface ids and member order).
#pragma once

#include <windows.h>
#include <taskschd.h>

namespace unin {

#define QVL_PROP(T, N) virtual HRESULT STDMETHODCALLTYPE get_##N(T* v) = 0; \
                       virtual HRESULT STDMETHODCALLTYPE put_##N(T v) = 0;

struct IWeeklyTrigger : public ITrigger {
    QVL_PROP(short, DaysOfWeek)
    QVL_PROP(short, WeeksInterval)
    QVL_PROP(BSTR, RandomDelay)
};
struct IMonthlyTrigger : public ITrigger {
    QVL_PROP(long, DaysOfMonth)
    QVL_PROP(short, MonthsOfYear)
    QVL_PROP(VARIANT_BOOL, RunOnLastDayOfMonth)
    QVL_PROP(BSTR, RandomDelay)
};
struct IMonthlyDOWTrigger : public ITrigger {
    QVL_PROP(short, DaysOfWeek)
    QVL_PROP(short, WeeksOfMonth)
    QVL_PROP(short, MonthsOfYear)
    QVL_PROP(VARIANT_BOOL, RunOnLastWeekOfMonth)
    QVL_PROP(BSTR, RandomDelay)
};
struct IBootTrigger : public ITrigger {
    QVL_PROP(BSTR, Delay)
};
struct ILogonTrigger : public ITrigger {
    QVL_PROP(BSTR, Delay)
    QVL_PROP(BSTR, UserId)
};
struct ISessionStateChangeTrigger : public ITrigger {
    QVL_PROP(BSTR, Delay)
    QVL_PROP(BSTR, UserId)
    QVL_PROP(int, StateChange)
};
struct IShowMessageAction : public IAction {
    QVL_PROP(BSTR, Title)
    QVL_PROP(BSTR, MessageBody)
};
struct IEmailAction : public IAction {
    QVL_PROP(BSTR, Server)
    QVL_PROP(BSTR, Subject)
    QVL_PROP(BSTR, To)
    QVL_PROP(BSTR, Cc)
    QVL_PROP(BSTR, Bcc)
    QVL_PROP(BSTR, ReplyTo)
    QVL_PROP(BSTR, From)
    QVL_PROP(IUnknown*, HeaderFields)
    QVL_PROP(BSTR, Body)
    QVL_PROP(SAFEARRAY*, Attachments)
};

#undef QVL_PROP

inline constexpr IID IID_IWeeklyTrigger_ = {0x5038fc98, 0x82ff, 0x436d, {0x87, 0x28, 0xa5, 0x12, 0xa5, 0x7c, 0x9d, 0xc1}};
inline constexpr IID IID_IMonthlyTrigger_ = {0x97c45ef1, 0x6b02, 0x4a1a, {0x9c, 0x0e, 0x1e, 0xbf, 0xba, 0x15, 0x00, 0xac}};
inline constexpr IID IID_IMonthlyDOWTrigger_ = {0x77d025a3, 0x90fa, 0x43aa, {0xb5, 0x2e, 0xcd, 0xa5, 0x49, 0x9b, 0x94, 0x6a}};
inline constexpr IID IID_IBootTrigger_ = {0x2a9c35da, 0xd357, 0x41f4, {0xbb, 0xc1, 0x20, 0x7a, 0xc1, 0xb1, 0xf3, 0xcb}};
inline constexpr IID IID_ILogonTrigger_ = {0x72dade38, 0xfae4, 0x4b3e, {0xba, 0xf4, 0x5d, 0x00, 0x9a, 0xf0, 0x2b, 0x1c}};
inline constexpr IID IID_ISessionStateChangeTrigger_ = {0x754da71b, 0x4385, 0x4475, {0x9d, 0xd9, 0x59, 0x82, 0x94, 0xfa, 0x36, 0x41}};
inline constexpr IID IID_IShowMessageAction_ = {0x505e9e68, 0xaf89, 0x46b8, {0xa3, 0x0f, 0x56, 0x16, 0x2a, 0x83, 0xd5, 0x37}};
inline constexpr IID IID_IEmailAction_ = {0x10f62c64, 0x7e16, 0x4314, {0xa0, 0xc2, 0x0c, 0x36, 0x83, 0xf9, 0x9d, 0x40}};

}  // namespace unin
