// The Task Scheduler's scripting object, late-bound from "Schedule.Service".
#include <windows.h>
#include <objbase.h>

#include <memory>

#include "uninstaller/win32/dispatch.h"
#include "uninstaller/win32/win32_platform.h"

namespace unin {

namespace {

// One instance of the scheduler object for one operation.
class Win32TaskService : public TaskService {
public:
    explicit Win32TaskService(Disp service) : service_(std::move(service)) {}

    long connect() override {
        std::vector<VARIANT> args(4);
        for (VARIANT& a : args) Var::missing(a);
        return Call(service_.p, L"Connect", std::move(args));
    }
    long newTask() override {
        std::vector<VARIANT> args(1);
        Var::number(args[0], 0);
        return CallForObject(service_.p, L"NewTask", std::move(args), definition_);
    }
    long put(const std::string& property, const TaskValue& value) override {
        // The object the path starts from, then every part but the last read.
        IDispatch* start = definition_.p;
        std::string path = property;
        if (path.rfind("Trigger.", 0) == 0) {
            start = trigger_.p;
            path = path.substr(8);
        } else if (path.rfind("Action.", 0) == 0) {
            start = action_.p;
            path = path.substr(7);
        }
        if (!start) return E_POINTER;
        Disp holder;
        IDispatch* object = start;
        std::size_t dot;
        while ((dot = path.find('.')) != std::string::npos) {
            Disp next;
            HRESULT hr = GetObject(object, AnsiWide(path.substr(0, dot)).c_str(), next);
            if (FAILED(hr)) return hr;
            holder = std::move(next);
            object = holder.p;
            path = path.substr(dot + 1);
        }
        Var v;
        switch (value.kind) {
            case TaskValue::Text: Var::text(v.v, value.text); break;
            case TaskValue::Number: Var::number(v.v, value.number); break;
            case TaskValue::Flag: Var::flag(v.v, value.flag); break;
            case TaskValue::TextList: {
                SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(value.list.size()));
                if (!a) return E_OUTOFMEMORY;
                for (LONG i = 0; i < static_cast<LONG>(value.list.size()); ++i) {
                    Var e;
                    Var::text(e.v, value.list[static_cast<std::size_t>(i)]);
                    SafeArrayPutElement(a, &i, &e.v);
                }
                v.v.vt = VT_ARRAY | VT_VARIANT;
                v.v.parray = a;
                break;
            }
            default: break;
        }
        return PutProperty(object, AnsiWide(path).c_str(), v.v);
    }
    long createTrigger(int type) override { return createIn(L"Triggers", type, trigger_); }
    long createAction(int type) override { return createIn(L"Actions", type, action_); }
    long getFolder(const std::string& path) override {
        Disp f;
        return folder(path, f);
    }
    long createFolder(const std::string& path) override {
        Disp root;
        HRESULT hr = folder("\\", root);
        if (FAILED(hr)) return hr;
        std::vector<VARIANT> args(2);
        Var::text(args[0], path);
        Var::missing(args[1]);
        Disp created;
        return CallForObject(root.p, L"CreateFolder", std::move(args), created);
    }
    long deleteFolder(const std::string& path) override {
        Disp root;
        HRESULT hr = folder("\\", root);
        if (FAILED(hr)) return hr;
        std::vector<VARIANT> args(2);
        Var::text(args[0], path);
        Var::number(args[1], 0);
        return Call(root.p, L"DeleteFolder", std::move(args));
    }
    long subfolders(const std::string& path, std::vector<std::string>& paths) override {
        return listed(path, L"GetFolders", 0, L"Path", paths);
    }
    long tasks(const std::string& path, bool includeHidden, std::vector<std::string>& names) override {
        return listed(path, L"GetTasks", includeHidden ? 1 : 0, L"Name", names);
    }
    long registerTask(const std::string& path, const std::string& name, TaskCredentials credentials,
                      const std::string& user, const std::string& password, int logonType) override {
        Disp f;
        HRESULT hr = folder(path, f);
        if (FAILED(hr) || !definition_) return FAILED(hr) ? hr : E_POINTER;
        std::vector<VARIANT> args(7);
        Var::text(args[0], name);
        VariantInit(&args[1]);
        args[1].vt = VT_DISPATCH;
        args[1].pdispVal = definition_.p;
        definition_.p->AddRef();
        Var::number(args[2], 6);
        switch (credentials) {
            case TaskCredentials::UserAndPassword:
                Var::text(args[3], user);
                Var::text(args[4], password);
                break;
            case TaskCredentials::Omitted:
                Var::missing(args[3]);
                Var::missing(args[4]);
                break;
            case TaskCredentials::UserAndEmptyPassword:
                Var::text(args[3], user);
                VariantInit(&args[4]);
                break;
        }
        Var::number(args[5], logonType);
        Var::missing(args[6]);
        Disp registered;
        return CallForObject(f.p, L"RegisterTaskDefinition", std::move(args), registered);
    }
    long getTask(const std::string& path, const std::string& name) override {
        Disp t;
        return task(path, name, t);
    }
    long run(const std::string& path, const std::string& name, const std::string& parameters) override {
        Disp t;
        HRESULT hr = task(path, name, t);
        if (FAILED(hr)) return hr;
        std::vector<VARIANT> args(1);
        Var::text(args[0], parameters);
        Disp running;
        return CallForObject(t.p, L"Run", std::move(args), running);
    }
    long runEx(const std::string& path, const std::string& name, const std::string& parameters, int flags,
               int sessionId, const std::string& user) override {
        Disp t;
        HRESULT hr = task(path, name, t);
        if (FAILED(hr)) return hr;
        std::vector<VARIANT> args(4);
        Var::text(args[0], parameters);
        Var::number(args[1], flags);
        Var::number(args[2], sessionId);
        Var::text(args[3], user);
        Disp running;
        return CallForObject(t.p, L"RunEx", std::move(args), running);
    }
    long stop(const std::string& path, const std::string& name) override {
        Disp t;
        HRESULT hr = task(path, name, t);
        if (FAILED(hr)) return hr;
        std::vector<VARIANT> args(1);
        Var::number(args[0], 0);
        return Call(t.p, L"Stop", std::move(args));
    }
    long deleteTask(const std::string& path, const std::string& name) override {
        Disp f;
        HRESULT hr = folder(path, f);
        if (FAILED(hr)) return hr;
        std::vector<VARIANT> args(2);
        Var::text(args[0], name);
        Var::number(args[1], 0);
        return Call(f.p, L"DeleteTask", std::move(args));
    }

private:
    HRESULT folder(const std::string& path, Disp& out) {
        std::vector<VARIANT> args(1);
        Var::text(args[0], path);
        return CallForObject(service_.p, L"GetFolder", std::move(args), out);
    }
    HRESULT task(const std::string& path, const std::string& name, Disp& out) {
        Disp f;
        HRESULT hr = folder(path, f);
        if (FAILED(hr)) return hr;
        std::vector<VARIANT> args(1);
        Var::text(args[0], name);
        return CallForObject(f.p, L"GetTask", std::move(args), out);
    }
    HRESULT createIn(const wchar_t* collection, int type, Disp& out) {
        if (!definition_) return E_POINTER;
        Disp c;
        HRESULT hr = GetObject(definition_.p, collection, c);
        if (FAILED(hr)) return hr;
        std::vector<VARIANT> args(1);
        Var::number(args[0], type);
        return CallForObject(c.p, L"Create", std::move(args), out);
    }
    // A folder's collection by its getter, each item's text property.
    HRESULT listed(const std::string& path, const wchar_t* getter, long flags, const wchar_t* property,
                   std::vector<std::string>& out) {
        Disp f;
        HRESULT hr = folder(path, f);
        if (FAILED(hr)) return hr;
        std::vector<VARIANT> args(1);
        Var::number(args[0], flags);
        Disp c;
        hr = CallForObject(f.p, getter, std::move(args), c);
        if (FAILED(hr)) return hr;
        Var count;
        hr = Call(c.p, L"Count", {}, &count.v);
        if (FAILED(hr)) return hr;
        if (FAILED(VariantChangeType(&count.v, &count.v, 0, VT_I4))) return E_UNEXPECTED;
        for (long i = 1; i <= count.v.lVal; ++i) {
            std::vector<VARIANT> index(1);
            Var::number(index[0], i);
            Disp item;
            hr = CallForObject(c.p, L"Item", std::move(index), item);
            if (FAILED(hr)) return hr;
            Var text;
            hr = Call(item.p, property, {}, &text.v);
            if (FAILED(hr)) return hr;
            if (text.v.vt == VT_BSTR) out.push_back(AnsiNarrow(text.v.bstrVal, static_cast<int>(SysStringLen(text.v.bstrVal))));
        }
        return S_OK;
    }

    Disp service_, definition_, trigger_, action_;
};

}  // namespace

std::unique_ptr<TaskService> Win32Platform::taskService() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"Schedule.Service", &clsid))) return nullptr;
    IDispatch* d = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d))) ||
        !d)
        return nullptr;
    return std::make_unique<Win32TaskService>(Disp(d));
}

}  // namespace unin
