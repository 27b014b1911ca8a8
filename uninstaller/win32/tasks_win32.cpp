// The Task Scheduler's scripting object: created from its ProgID
// "Schedule.Service" and driven through its own interfaces (Wine's object has
// no working IDispatch), with the definition's properties set by dotted name.
#include <windows.h>
#include <objbase.h>
#include <taskschd.h>

#include <memory>

#include "uninstaller/win32/dispatch.h"
#include "uninstaller/win32/taskschd_more.h"
#include "uninstaller/win32/win32_platform.h"

namespace unin {

namespace {

// A COM interface pointer that releases itself.
template <class I>
struct Ptr {
    I* p = nullptr;
    Ptr() = default;
    Ptr(const Ptr&) = delete;
    Ptr& operator=(const Ptr&) = delete;
    ~Ptr() { reset(); }
    void reset() {
        if (p) p->Release();
        p = nullptr;
    }
    I** out() {
        reset();
        return &p;
    }
    I* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// A BSTR that frees itself.
struct Str {
    BSTR b;
    explicit Str(const std::string& ansi) {
        std::wstring w = AnsiWide(ansi);
        b = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    }
    ~Str() { SysFreeString(b); }
};

VARIANT_BOOL vb(const TaskValue& v) { return v.flag ? VARIANT_TRUE : VARIANT_FALSE; }

// The interface a trigger or action has besides its base one.
template <class I>
bool as(IUnknown* object, REFIID iid, Ptr<I>& out) {
    return object && SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(out.out()))) && out.p;
}

constexpr HRESULT Unknown = E_INVALIDARG;

HRESULT putRegistration(ITaskDefinition* d, const std::string& n, const TaskValue& v) {
    Ptr<IRegistrationInfo> r;
    HRESULT hr = d->get_RegistrationInfo(r.out());
    if (FAILED(hr)) return hr;
    Str s(v.text);
    if (n == "Description") return r->put_Description(s.b);
    if (n == "Author") return r->put_Author(s.b);
    return Unknown;
}

HRESULT putPrincipal(ITaskDefinition* d, const std::string& n, const TaskValue& v) {
    Ptr<IPrincipal> p;
    HRESULT hr = d->get_Principal(p.out());
    if (FAILED(hr)) return hr;
    Str s(v.text);
    if (n == "Id") return p->put_Id(s.b);
    if (n == "DisplayName") return p->put_DisplayName(s.b);
    if (n == "GroupId") return p->put_GroupId(s.b);
    if (n == "UserId") return p->put_UserId(s.b);
    if (n == "LogonType") return p->put_LogonType(static_cast<TASK_LOGON_TYPE>(v.number));
    if (n == "RunLevel") return p->put_RunLevel(static_cast<TASK_RUNLEVEL_TYPE>(v.number));
    return Unknown;
}

HRESULT putSettings(ITaskDefinition* d, const std::string& n, const TaskValue& v) {
    Ptr<ITaskSettings> t;
    HRESULT hr = d->get_Settings(t.out());
    if (FAILED(hr)) return hr;
    Str s(v.text);
    if (n.rfind("IdleSettings.", 0) == 0) {
        Ptr<IIdleSettings> i;
        if (FAILED(hr = t->get_IdleSettings(i.out()))) return hr;
        std::string m = n.substr(13);
        if (m == "IdleDuration") return i->put_IdleDuration(s.b);
        if (m == "WaitTimeout") return i->put_WaitTimeout(s.b);
        if (m == "StopOnIdleEnd") return i->put_StopOnIdleEnd(vb(v));
        if (m == "RestartOnIdle") return i->put_RestartOnIdle(vb(v));
        return Unknown;
    }
    if (n.rfind("NetworkSettings.", 0) == 0) {
        Ptr<INetworkSettings> i;
        if (FAILED(hr = t->get_NetworkSettings(i.out()))) return hr;
        std::string m = n.substr(16);
        if (m == "Id") return i->put_Id(s.b);
        if (m == "Name") return i->put_Name(s.b);
        return Unknown;
    }
    if (n == "Enabled") return t->put_Enabled(vb(v));
    if (n == "StartWhenAvailable") return t->put_StartWhenAvailable(vb(v));
    if (n == "AllowDemandStart") return t->put_AllowDemandStart(vb(v));
    if (n == "ExecutionTimeLimit") return t->put_ExecutionTimeLimit(s.b);
    if (n == "WakeToRun") return t->put_WakeToRun(vb(v));
    if (n == "Priority") return t->put_Priority(static_cast<INT>(v.number));
    if (n == "DisallowStartIfOnBatteries") return t->put_DisallowStartIfOnBatteries(vb(v));
    if (n == "StopIfGoingOnBatteries") return t->put_StopIfGoingOnBatteries(vb(v));
    if (n == "AllowHardTerminate") return t->put_AllowHardTerminate(vb(v));
    if (n == "Hidden") return t->put_Hidden(vb(v));
    if (n == "Compatibility") return t->put_Compatibility(static_cast<TASK_COMPATIBILITY>(v.number));
    if (n == "RunOnlyIfIdle") return t->put_RunOnlyIfIdle(vb(v));
    if (n == "MultipleInstances") return t->put_MultipleInstances(static_cast<TASK_INSTANCES_POLICY>(v.number));
    if (n == "RestartCount") return t->put_RestartCount(static_cast<INT>(v.number));
    if (n == "RestartInterval") return t->put_RestartInterval(s.b);
    if (n == "RunOnlyIfNetworkAvailable") return t->put_RunOnlyIfNetworkAvailable(vb(v));
    return Unknown;
}

HRESULT putTrigger(ITrigger* t, const std::string& n, const TaskValue& v) {
    if (!t) return E_POINTER;
    Str s(v.text);
    const auto sh = static_cast<short>(v.number);
    if (n.rfind("Repetition.", 0) == 0) {
        Ptr<IRepetitionPattern> r;
        HRESULT hr = t->get_Repetition(r.out());
        if (FAILED(hr)) return hr;
        std::string m = n.substr(11);
        if (m == "Duration") return r->put_Duration(s.b);
        if (m == "Interval") return r->put_Interval(s.b);
        if (m == "StopAtDurationEnd") return r->put_StopAtDurationEnd(vb(v));
        return Unknown;
    }
    if (n == "StartBoundary") return t->put_StartBoundary(s.b);
    if (n == "EndBoundary") return t->put_EndBoundary(s.b);
    if (n == "ExecutionTimeLimit") return t->put_ExecutionTimeLimit(s.b);
    if (n == "Id") return t->put_Id(s.b);
    if (n == "Enabled") return t->put_Enabled(vb(v));
    Ptr<ITimeTrigger> time;
    Ptr<IDailyTrigger> daily;
    Ptr<IWeeklyTrigger> weekly;
    Ptr<IMonthlyTrigger> monthly;
    Ptr<IMonthlyDOWTrigger> dow;
    Ptr<IBootTrigger> boot;
    Ptr<ILogonTrigger> logon;
    Ptr<ISessionStateChangeTrigger> session;
    if (n == "RandomDelay") {
        if (as(t, IID_ITimeTrigger, time)) return time->put_RandomDelay(s.b);
        if (as(t, IID_IDailyTrigger, daily)) return daily->put_RandomDelay(s.b);
        if (as(t, IID_IWeeklyTrigger_, weekly)) return weekly->put_RandomDelay(s.b);
        if (as(t, IID_IMonthlyTrigger_, monthly)) return monthly->put_RandomDelay(s.b);
        if (as(t, IID_IMonthlyDOWTrigger_, dow)) return dow->put_RandomDelay(s.b);
        return Unknown;
    }
    if (n == "DaysInterval" && as(t, IID_IDailyTrigger, daily)) return daily->put_DaysInterval(sh);
    if (n == "WeeksInterval" && as(t, IID_IWeeklyTrigger_, weekly)) return weekly->put_WeeksInterval(sh);
    if (n == "DaysOfWeek") {
        if (as(t, IID_IWeeklyTrigger_, weekly)) return weekly->put_DaysOfWeek(sh);
        if (as(t, IID_IMonthlyDOWTrigger_, dow)) return dow->put_DaysOfWeek(sh);
        return Unknown;
    }
    if (n == "DaysOfMonth" && as(t, IID_IMonthlyTrigger_, monthly)) return monthly->put_DaysOfMonth(v.number);
    if (n == "MonthsOfYear") {
        if (as(t, IID_IMonthlyTrigger_, monthly)) return monthly->put_MonthsOfYear(sh);
        if (as(t, IID_IMonthlyDOWTrigger_, dow)) return dow->put_MonthsOfYear(sh);
        return Unknown;
    }
    if (n == "RunOnLastDayOfMonth" && as(t, IID_IMonthlyTrigger_, monthly)) return monthly->put_RunOnLastDayOfMonth(vb(v));
    if (n == "WeeksOfMonth" && as(t, IID_IMonthlyDOWTrigger_, dow)) return dow->put_WeeksOfMonth(sh);
    if (n == "RunOnLastWeekOfMonth" && as(t, IID_IMonthlyDOWTrigger_, dow)) return dow->put_RunOnLastWeekOfMonth(vb(v));
    if (n == "Delay") {
        if (as(t, IID_IBootTrigger_, boot)) return boot->put_Delay(s.b);
        if (as(t, IID_ILogonTrigger_, logon)) return logon->put_Delay(s.b);
        if (as(t, IID_ISessionStateChangeTrigger_, session)) return session->put_Delay(s.b);
        return Unknown;
    }
    if (n == "UserId") {
        if (as(t, IID_ILogonTrigger_, logon)) return logon->put_UserId(s.b);
        if (as(t, IID_ISessionStateChangeTrigger_, session)) return session->put_UserId(s.b);
        return Unknown;
    }
    if (n == "StateChange" && as(t, IID_ISessionStateChangeTrigger_, session))
        return session->put_StateChange(static_cast<int>(v.number));
    return Unknown;
}

HRESULT putAction(IAction* a, const std::string& n, const TaskValue& v) {
    if (!a) return E_POINTER;
    Str s(v.text);
    Ptr<IExecAction> exec;
    Ptr<IShowMessageAction> message;
    Ptr<IEmailAction> mail;
    if (as(a, IID_IExecAction, exec)) {
        if (n == "Path") return exec->put_Path(s.b);
        if (n == "WorkingDirectory") return exec->put_WorkingDirectory(s.b);
        if (n == "Arguments") return exec->put_Arguments(s.b);
    } else if (as(a, IID_IShowMessageAction_, message)) {
        if (n == "MessageBody") return message->put_MessageBody(s.b);
        if (n == "Title") return message->put_Title(s.b);
    } else if (as(a, IID_IEmailAction_, mail)) {
        if (n == "Server") return mail->put_Server(s.b);
        if (n == "From") return mail->put_From(s.b);
        if (n == "ReplyTo") return mail->put_ReplyTo(s.b);
        if (n == "To") return mail->put_To(s.b);
        if (n == "Subject") return mail->put_Subject(s.b);
        if (n == "Body") return mail->put_Body(s.b);
        if (n == "Attachments") {
            SAFEARRAY* list = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(v.list.size()));
            if (!list) return E_OUTOFMEMORY;
            for (LONG i = 0; i < static_cast<LONG>(v.list.size()); ++i) {
                Var e;
                Var::text(e.v, v.list[static_cast<std::size_t>(i)]);
                SafeArrayPutElement(list, &i, &e.v);
            }
            HRESULT hr = mail->put_Attachments(list);
            SafeArrayDestroy(list);
            return hr;
        }
    }
    return Unknown;
}

class Win32TaskService : public TaskService {
public:
    explicit Win32TaskService(ITaskService* s) { service_.p = s; }

    long connect() override {
        VARIANT none;
        VariantInit(&none);
        return service_->Connect(none, none, none, none);
    }
    long newTask() override { return service_->NewTask(0, definition_.out()); }
    long put(const std::string& property, const TaskValue& value) override {
        if (!definition_) return E_POINTER;
        auto rest = [&](std::size_t k) { return property.substr(k); };
        if (property.rfind("RegistrationInfo.", 0) == 0) return putRegistration(definition_.p, rest(17), value);
        if (property.rfind("Principal.", 0) == 0) return putPrincipal(definition_.p, rest(10), value);
        if (property.rfind("Settings.", 0) == 0) return putSettings(definition_.p, rest(9), value);
        if (property.rfind("Trigger.", 0) == 0) return putTrigger(trigger_.p, rest(8), value);
        if (property.rfind("Action.", 0) == 0) return putAction(action_.p, rest(7), value);
        return Unknown;
    }
    long createTrigger(int type) override {
        if (!definition_) return E_POINTER;
        Ptr<ITriggerCollection> c;
        HRESULT hr = definition_->get_Triggers(c.out());
        return FAILED(hr) ? hr : c->Create(static_cast<TASK_TRIGGER_TYPE2>(type), trigger_.out());
    }
    long createAction(int type) override {
        if (!definition_) return E_POINTER;
        Ptr<IActionCollection> c;
        HRESULT hr = definition_->get_Actions(c.out());
        return FAILED(hr) ? hr : c->Create(static_cast<TASK_ACTION_TYPE>(type), action_.out());
    }
    long getFolder(const std::string& path) override {
        Ptr<ITaskFolder> f;
        return folder(path, f);
    }
    long createFolder(const std::string& path) override {
        Ptr<ITaskFolder> root, created;
        HRESULT hr = folder("\\", root);
        if (FAILED(hr)) return hr;
        VARIANT sddl;
        VariantInit(&sddl);
        Str p(path);
        return root->CreateFolder(p.b, sddl, created.out());
    }
    long deleteFolder(const std::string& path) override {
        Ptr<ITaskFolder> root;
        HRESULT hr = folder("\\", root);
        if (FAILED(hr)) return hr;
        Str p(path);
        return root->DeleteFolder(p.b, 0);
    }
    long subfolders(const std::string& path, std::vector<std::string>& paths) override {
        Ptr<ITaskFolder> f;
        Ptr<ITaskFolderCollection> c;
        HRESULT hr = folder(path, f);
        if (FAILED(hr) || FAILED(hr = f->GetFolders(0, c.out()))) return hr;
        LONG count = 0;
        if (FAILED(hr = c->get_Count(&count))) return hr;
        for (LONG i = 1; i <= count; ++i) {
            Ptr<ITaskFolder> item;
            BSTR name = nullptr;
            if (FAILED(hr = c->get_Item(index(i), item.out())) || FAILED(hr = item->get_Path(&name))) return hr;
            paths.push_back(AnsiNarrow(name, static_cast<int>(SysStringLen(name))));
            SysFreeString(name);
        }
        return S_OK;
    }
    long tasks(const std::string& path, bool includeHidden, std::vector<std::string>& names) override {
        Ptr<ITaskFolder> f;
        Ptr<IRegisteredTaskCollection> c;
        HRESULT hr = folder(path, f);
        if (FAILED(hr) || FAILED(hr = f->GetTasks(includeHidden ? TASK_ENUM_HIDDEN : 0, c.out()))) return hr;
        LONG count = 0;
        // Wine's collections answer E_NOTIMPL with a count of 0: that count is taken.
        if (FAILED(hr = c->get_Count(&count)) && hr != E_NOTIMPL) return hr;
        for (LONG i = 1; i <= count; ++i) {
            Ptr<IRegisteredTask> item;
            BSTR name = nullptr;
            if (FAILED(hr = c->get_Item(index(i), item.out())) || FAILED(hr = item->get_Name(&name))) return hr;
            names.push_back(AnsiNarrow(name, static_cast<int>(SysStringLen(name))));
            SysFreeString(name);
        }
        return S_OK;
    }
    long registerTask(const std::string& path, const std::string& name, TaskCredentials credentials,
                      const std::string& user, const std::string& password, int logonType) override {
        Ptr<ITaskFolder> f;
        HRESULT hr = folder(path, f);
        if (FAILED(hr) || !definition_) return FAILED(hr) ? hr : E_POINTER;
        Var u, pw, sddl;
        if (credentials != TaskCredentials::Omitted) Var::text(u.v, user);
        if (credentials == TaskCredentials::UserAndPassword) Var::text(pw.v, password);
        Str n(name);
        Ptr<IRegisteredTask> registered;
        return f->RegisterTaskDefinition(n.b, definition_.p, TASK_CREATE_OR_UPDATE, u.v, pw.v,
                                         static_cast<TASK_LOGON_TYPE>(logonType), sddl.v, registered.out());
    }
    long getTask(const std::string& path, const std::string& name) override {
        Ptr<IRegisteredTask> t;
        return task(path, name, t);
    }
    long run(const std::string& path, const std::string& name, const std::string& parameters) override {
        Ptr<IRegisteredTask> t;
        HRESULT hr = task(path, name, t);
        if (FAILED(hr)) return hr;
        Var p;
        Var::text(p.v, parameters);
        Ptr<IRunningTask> running;
        return t->Run(p.v, running.out());
    }
    long runEx(const std::string& path, const std::string& name, const std::string& parameters, int flags,
               int sessionId, const std::string& user) override {
        Ptr<IRegisteredTask> t;
        HRESULT hr = task(path, name, t);
        if (FAILED(hr)) return hr;
        Var p;
        Var::text(p.v, parameters);
        Str u(user);
        Ptr<IRunningTask> running;
        return t->RunEx(p.v, flags, sessionId, u.b, running.out());
    }
    long stop(const std::string& path, const std::string& name) override {
        Ptr<IRegisteredTask> t;
        HRESULT hr = task(path, name, t);
        return FAILED(hr) ? hr : t->Stop(0);
    }
    long deleteTask(const std::string& path, const std::string& name) override {
        Ptr<ITaskFolder> f;
        HRESULT hr = folder(path, f);
        if (FAILED(hr)) return hr;
        Str n(name);
        return f->DeleteTask(n.b, 0);
    }

private:
    static VARIANT index(LONG i) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
        return v;
    }
    HRESULT folder(const std::string& path, Ptr<ITaskFolder>& out) {
        Str p(path);
        return service_->GetFolder(p.b, out.out());
    }
    HRESULT task(const std::string& path, const std::string& name, Ptr<IRegisteredTask>& out) {
        Ptr<ITaskFolder> f;
        HRESULT hr = folder(path, f);
        if (FAILED(hr)) return hr;
        Str n(name);
        return f->GetTask(n.b, out.out());
    }

    Ptr<ITaskService> service_;
    Ptr<ITaskDefinition> definition_;
    Ptr<ITrigger> trigger_;
    Ptr<IAction> action_;
};

}  // namespace

std::unique_ptr<TaskService> Win32Platform::taskService() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"Schedule.Service", &clsid))) return nullptr;
    ITaskService* s = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService, reinterpret_cast<void**>(&s))) ||
        !s)
        return nullptr;
    return std::make_unique<Win32TaskService>(s);
}

}  // namespace unin
