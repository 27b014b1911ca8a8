#include "uninstaller/tasks.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "uninstaller/platform.h"
#include "uninstaller/start.h"   // OwnName
#include "uninstaller/text.h"

namespace unin {

namespace {

constexpr std::size_t npos = std::string::npos;

bool failed(long hr) { return hr < 0; }

// A connected scheduler instance; null when it cannot be made or connected.
std::unique_ptr<TaskService> connected() {
    std::unique_ptr<TaskService> s = platform().taskService();
    if (s && failed(s->connect())) s.reset();
    return s;
}

// The root folder, whatever way it is written ("", "\", "\\", " \ ").
bool isRoot(const std::string& folder) { return StripChars(trim(folder), "\\").empty(); }

// The folders of a path from the deepest up: "\A\B" gives "\A\B", "\A".
std::vector<std::string> foldersUpward(const std::string& folder) {
    std::vector<std::string> parts, out;
    std::string part;
    for (char c : folder + "\\") {
        if (c == '\\') {
            if (!trim(part).empty()) parts.push_back(trim(part));
            part.clear();
        } else {
            part += c;
        }
    }
    for (std::size_t i = parts.size(); i-- > 0;) {
        std::string p;
        for (std::size_t k = 0; k <= i; ++k) p += "\\" + parts[k];
        out.push_back(p);
    }
    return out;
}

std::string stamp() {
    LocalTime t = platform().localTime();
    char b[32];
    std::snprintf(b, sizeof b, "%04d%02d%02d-%02d%02d", t.year, t.month, t.day, t.hour, t.minute);
    return b;
}

bool visibleTasksLeft(TaskService& s, const std::string& folder) {
    std::vector<std::string> names;
    return failed(s.tasks(folder, false, names)) || !names.empty();
}

}  // namespace

std::string ProgramFolderOf(const std::string& text) {
    std::string path = text;
    std::size_t dot = text.find('.');
    if (dot != npos && dot + 4 < text.size() && text[dot + 4] == ' ') path = text.substr(0, dot + 4);
    std::string leaf = leafOf(path);
    std::size_t p = leaf.empty() ? npos : text.find(leaf);
    if (p != npos && p > 1) {
        std::size_t slash = text.rfind('\\', p);
        if (slash != npos) return text.substr(0, slash);
    }
    return path;
}

bool TaskServiceAvailable() { return platform().taskService() != nullptr; }

int CreateScheduledTask(TaskRecord& r) {
    std::unique_ptr<TaskService> s = connected();
    if (!s || failed(s->newTask())) return 0;
    bool partial = false;
    auto put = [&](const char* property, const TaskValue& v) {
        if (failed(s->put(property, v))) partial = true;
    };
    const std::string when = stamp();

    put("RegistrationInfo.Description", TaskValue::of(r.TASKDESC));
    put("RegistrationInfo.Author", TaskValue::of(r.TASKAUTHOR.empty() ? OwnName() : r.TASKAUTHOR));

    put("Principal.Id", TaskValue::of("P" + when));
    put("Principal.DisplayName", TaskValue::of(r.TASKNAME));
    if (!r.GROUPID.empty()) put("Principal.GroupId", TaskValue::of(r.GROUPID));
    if (!r.USERID.empty() && r.GROUPID.empty()) put("Principal.UserId", TaskValue::of(r.USERID));
    put("Principal.LogonType", TaskValue::of(static_cast<int>(r.LOGONTYPE)));
    if (r.RUNELEVATED) put("Principal.RunLevel", TaskValue::of(1));

    put("Settings.Enabled", TaskValue::of(true));
    put("Settings.StartWhenAvailable", TaskValue::of(r.STARTWHENAVAILABLE));
    put("Settings.AllowDemandStart", TaskValue::of(true));
    if (!r.EXECUTIONTIMELIMIT.empty()) put("Settings.ExecutionTimeLimit", TaskValue::of(r.EXECUTIONTIMELIMIT));
    put("Settings.WakeToRun", TaskValue::of(r.WAKETORUN));
    put("Settings.Priority", TaskValue::of(r.PRIORITY == 0 ? 7 : static_cast<int>(r.PRIORITY)));
    put("Settings.DisallowStartIfOnBatteries", TaskValue::of(r.NOBATTERYSTART));
    put("Settings.StopIfGoingOnBatteries", TaskValue::of(r.STOPIFGOINGONBATTERY));
    put("Settings.AllowHardTerminate", TaskValue::of(!r.BLOCKHARDTERMINATE));
    put("Settings.Hidden", TaskValue::of(r.HIDDEN));
    put("Settings.Compatibility", TaskValue::of(2));
    put("Settings.RunOnlyIfIdle", TaskValue::of(r.RUNONLYIFIDLE));
    put("Settings.IdleSettings.IdleDuration", TaskValue::of(r.IDLEDURATION));
    put("Settings.IdleSettings.WaitTimeout", TaskValue::of(r.IDLEWAITTIMEOUT));
    put("Settings.IdleSettings.StopOnIdleEnd", TaskValue::of(r.STOPONIDLEEND));
    put("Settings.IdleSettings.RestartOnIdle", TaskValue::of(r.RESTARTONIDLE));
    put("Settings.MultipleInstances", TaskValue::of(static_cast<int>(r.MULTIPLEINSTANCES)));
    put("Settings.RestartCount", TaskValue::of(static_cast<int>(r.RESTARTCOUNT)));
    put("Settings.RestartInterval", TaskValue::of(r.RESTARTINTERVAL));
    put("Settings.RunOnlyIfNetworkAvailable", TaskValue::of(r.RUNONLYIFNETWORKAVAIL));
    if (r.RUNONLYIFNETWORKAVAIL) {
        if (!r.NETWORKID.empty()) put("Settings.NetworkSettings.Id", TaskValue::of(r.NETWORKID));
        if (!r.NETWORKNAME.empty()) put("Settings.NetworkSettings.Name", TaskValue::of(r.NETWORKNAME));
    }

    const int kind = r.TRIGGERTYPE;
    const bool knownTrigger = (kind >= 1 && kind <= 6) || kind == 8 || kind == 9 || kind == 11;
    if (knownTrigger && failed(s->createTrigger(kind))) {
        partial = true;
    } else if (knownTrigger) {
        switch (kind) {
            case 2: put("Trigger.DaysInterval", TaskValue::of(r.TRIGGERDAYSINTERVAL == 0 ? 1 : r.TRIGGERDAYSINTERVAL)); break;
            case 3:
                put("Trigger.WeeksInterval", TaskValue::of(r.TRIGGERWEEKSINTERVAL == 0 ? 1 : r.TRIGGERWEEKSINTERVAL));
                put("Trigger.DaysOfWeek", TaskValue::of(static_cast<int>(r.TRIGGERDAYSOFWEEK)));
                break;
            case 4:
                if (r.TRIGGERMONTHSOFYEAR == 0) r.TRIGGERMONTHSOFYEAR = 4095;
                put("Trigger.DaysOfMonth", TaskValue::of(static_cast<long>(r.TRIGGERDAYSOFMONTH)));
                put("Trigger.MonthsOfYear", TaskValue::of(static_cast<int>(r.TRIGGERMONTHSOFYEAR)));
                put("Trigger.RunOnLastDayOfMonth", TaskValue::of(r.TRIGGERRUNONLASTDAYOFMONTH));
                break;
            case 5:
                put("Trigger.DaysOfWeek", TaskValue::of(static_cast<int>(r.TRIGGERDAYSOFWEEK)));
                put("Trigger.MonthsOfYear", TaskValue::of(static_cast<int>(r.TRIGGERMONTHSOFYEAR)));
                put("Trigger.WeeksOfMonth", TaskValue::of(static_cast<int>(r.TRIGGERWEEKSOFMONTH)));
                put("Trigger.RunOnLastWeekOfMonth", TaskValue::of(r.TRIGGERRUNONLASTWEEKOFMONTH));
                break;
            default: break;
        }
        if (!r.TRIGGERSTARTTIME.empty() || kind == 1) put("Trigger.StartBoundary", TaskValue::of(r.TRIGGERSTARTTIME));
        if (!r.TRIGGERSTOPTIME.empty()) put("Trigger.EndBoundary", TaskValue::of(r.TRIGGERSTOPTIME));
        if (!r.EXECUTIONTIMELIMIT.empty()) put("Trigger.ExecutionTimeLimit", TaskValue::of(r.EXECUTIONTIMELIMIT));
        if (!r.TRIGGERREPEATINTERVAL.empty()) {
            put("Trigger.Repetition.Duration", TaskValue::of(r.TRIGGERREPEATDURATION));
            put("Trigger.Repetition.Interval", TaskValue::of(r.TRIGGERREPEATINTERVAL));
            put("Trigger.Repetition.StopAtDurationEnd", TaskValue::of(r.TRIGGERREPEATSTOPATDURATIONEND));
        }
        if (kind >= 1 && kind <= 5) {
            if (!r.TRIGGERDELAY.empty()) put("Trigger.RandomDelay", TaskValue::of(r.TRIGGERDELAY));
        } else if (kind == 8 || kind == 9 || kind == 11) {
            if (!r.TRIGGERDELAY.empty()) put("Trigger.Delay", TaskValue::of(r.TRIGGERDELAY));
            if (kind != 8 && !r.TRIGGERUSERID.empty()) put("Trigger.UserId", TaskValue::of(r.TRIGGERUSERID));
            if (kind == 11) put("Trigger.StateChange", TaskValue::of(static_cast<int>(r.TRIGGERSTATECHANGE)));
        }
        put("Trigger.Id", TaskValue::of("T" + when));
        put("Trigger.Enabled", TaskValue::of(true));
    }

    const int action = r.ACTIONTYPE;
    if (action == 0 || action == 6 || action == 7) {
        if (failed(s->createAction(action))) {
            partial = true;
        } else if (action == 0) {
            put("Action.Path", TaskValue::of(r.ACTIONEXE));
            const std::string& wd = r.ACTIONEXEWORKINGDIRECTORY;
            if (wd.empty()) put("Action.WorkingDirectory", TaskValue::of(ProgramFolderOf(r.ACTIONEXE)));
            else if (!iequals(wd, "NODEFINE")) put("Action.WorkingDirectory", TaskValue::of(wd));
            if (!r.ACTIONEXEARGS.empty()) put("Action.Arguments", TaskValue::of(r.ACTIONEXEARGS));
        } else if (action == 7) {
            put("Action.MessageBody", TaskValue::of(r.ACTIONSHOWMSGTEXT));
            put("Action.Title", TaskValue::of(r.ACTIONSHOWMSGTITLE.empty() ? r.TASKNAME : r.ACTIONSHOWMSGTITLE));
        } else {
            put("Action.Server", TaskValue::of(r.ACTIONEMAILSERVER));
            put("Action.From", TaskValue::of(r.ACTIONEMAILFROM));
            put("Action.ReplyTo", TaskValue::of(r.ACTIONEMAILREPLYTO));
            put("Action.To", TaskValue::of(r.ACTIONEMAILTO));
            put("Action.Subject", TaskValue::of(r.ACTIONEMAILSUBJECT));
            put("Action.Body", TaskValue::of(r.ACTIONEMAILBODY));
            put("Action.Attachments", TaskValue::ofList({r.ACTIONEMAILATTACHMENT}));
        }
    }

    const std::string folder = r.TASKFOLDER.empty() ? std::string("\\") : r.TASKFOLDER;
    if (folder != "\\") s->createFolder(folder);   // an existing folder is fine

    const std::string account = !r.GROUPID.empty() ? r.GROUPID : r.USERID;
    auto registerOnce = [&]() {
        if (failed(s->getFolder(folder))) return false;
        const int logon = r.LOGONTYPE;
        if (logon == 0 || logon == 1 || logon == 4 || logon == 6)
            s->registerTask(folder, r.TASKNAME, TaskCredentials::UserAndPassword, account, r.PW, logon);
        else if (logon == 2 || logon == 3)
            s->registerTask(folder, r.TASKNAME, TaskCredentials::Omitted, {}, {}, logon);
        else if (logon == 5)
            s->registerTask(folder, r.TASKNAME, TaskCredentials::UserAndEmptyPassword, account, {}, logon);
        // Any other logon type registers nothing: only a task already there counts.
        return !failed(s->getTask(folder, r.TASKNAME));
    };
    bool registered = registerOnce();
    if (!registered && !partial && r.RUNELEVATED && r.RUNELEVATEDCREATEANYWAY) {
        s->put("Principal.RunLevel", TaskValue::of(0));
        registered = registerOnce();
    }
    if (!registered) {
        if (!isRoot(folder))
            for (const std::string& f : foldersUpward(folder)) s->deleteFolder(f);
        return 0;
    }
    return partial ? 2 : 1;
}

bool RunScheduledTask(const std::string& name, const std::string& folderIn, const std::string& parameters,
                      int& sessionId, int& flags, const std::string& user) {
    const std::string folder = folderIn.empty() ? std::string("\\") : folderIn;
    std::unique_ptr<TaskService> s = connected();
    if (!s || failed(s->getFolder(folder)) || failed(s->getTask(folder, name))) return false;
    if (sessionId == -1) sessionId = static_cast<int>(platform().consoleSession());
    if (sessionId < 0 && flags <= 0) return !failed(s->run(folder, name, parameters));
    if (sessionId >= 0) flags |= 4;
    return !failed(s->runEx(folder, name, parameters, flags, sessionId, user));
}

bool DeleteScheduledTask(const std::string& name, const std::string& folderIn, bool noStop) {
    if (upper(folderIn).find("MICROSOFT") != npos) return false;
    const std::string n = upper(trim(name));
    if (n == "*.*<RECURSIVE>") return DeleteTaskFolderTree(folderIn, noStop);
    if (n == "*.*") return DeleteFolderTasks(folderIn, noStop, false);
    const std::string folder = folderIn.empty() ? std::string("\\") : folderIn;
    std::unique_ptr<TaskService> s = connected();
    if (!s || failed(s->getFolder(folder))) return false;
    if (!noStop) {
        if (failed(s->getTask(folder, name))) return false;
        s->stop(folder, name);
        platform().pumpMessages();
    }
    if (failed(s->deleteTask(folder, name))) return false;
    if (!isRoot(folder) && !visibleTasksLeft(*s, folder))
        for (const std::string& f : foldersUpward(folder))
            if (failed(s->deleteFolder(f))) return false;
    return true;
}

bool DeleteFolderTasks(const std::string& folder, bool noStop, bool thisFolderOnly) {
    // The root folder is never emptied.
    if (isRoot(folder) || upper(folder).find("MICROSOFT") != npos) return false;
    std::unique_ptr<TaskService> s = connected();
    if (!s || failed(s->getFolder(folder))) return false;
    std::vector<std::string> names;
    if (failed(s->tasks(folder, true, names))) return false;
    for (const std::string& name : names) {
        if (!noStop) {
            s->getTask(folder, name);
            s->stop(folder, name);
            platform().pumpMessages();
        }
        if (failed(s->deleteTask(folder, name))) return false;
    }
    if (!visibleTasksLeft(*s, folder)) {
        std::vector<std::string> up = foldersUpward(folder);
        if (thisFolderOnly) up.resize(up.empty() ? 0 : 1);
        for (const std::string& f : up) s->deleteFolder(f);
    }
    return true;
}

bool DeleteTaskFolderTree(const std::string& folder, bool noStop) {
    if (isRoot(folder) || upper(folder).find("MICROSOFT") != npos) return false;
    std::unique_ptr<TaskService> s = connected();
    if (!s || failed(s->getFolder(folder))) return false;
    std::vector<std::string> subs;
    if (failed(s->subfolders(folder, subs))) return false;
    bool any = false;
    for (const std::string& sub : subs) {
        std::vector<std::string> deeper;
        if (failed(s->subfolders(sub, deeper))) return any;
        for (const std::string& d : deeper) any = DeleteFolderTasks(d, noStop, true) || any;
        any = DeleteFolderTasks(sub, noStop, true) || any;
    }
    any = DeleteFolderTasks(folder, noStop, false) || any;
    return any;
}

bool TaskExists(const std::string& name, const std::string& folderIn) {
    const std::string folder = folderIn.empty() ? std::string("\\") : folderIn;
    std::unique_ptr<TaskService> s = connected();
    return s && !failed(s->getFolder(folder)) && !failed(s->getTask(folder, name));
}

}  // namespace unin
