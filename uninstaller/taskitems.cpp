#include "uninstaller/taskitems.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

enum class ItemKind { Create, Run };

// The symbolic names of the values and their numbers.
const std::map<std::string, long long>& sharedNames() {
    static const std::map<std::string, long long> names = [] {
        std::map<std::string, long long> m = {
            {"TASK_RUNLEVEL_HIGHEST", 1},
            {"TASK_ACTION_EXEC", 0}, {"TASK_ACTION_COM_HANDLER", 5}, {"TASK_ACTION_SEND_EMAIL", 6},
            {"TASK_ACTION_SHOW_MESSAGE", 7},
            {"TASK_TRIGGER_EVENT", 0}, {"TASK_TRIGGER_TIME", 1}, {"TASK_TRIGGER_DAILY", 2},
            {"TASK_TRIGGER_WEEKLY", 3}, {"TASK_TRIGGER_MONTHLY", 4}, {"TASK_TRIGGER_MONTHLYDOW", 5},
            {"TASK_TRIGGER_IDLE", 6}, {"TASK_TRIGGER_REGISTRATION", 7}, {"TASK_TRIGGER_BOOT", 8},
            {"TASK_TRIGGER_LOGON", 9}, {"TASK_TRIGGER_SESSION_STATE_CHANGE", 11},
            {"TASK_CONSOLE_CONNECT", 1}, {"TASK_CONSOLE_DISCONNECT", 2}, {"TASK_REMOTE_CONNECT", 3},
            {"TASK_REMOTE_DISCONNECT", 4}, {"TASK_SESSION_LOCK", 7}, {"TASK_SESSION_UNLOCK", 8},
            {"TASK_COMPATIBILITY_V1", 1}, {"TASK_COMPATIBILITY_V2", 2},
            {"TASK_CREATE_OR_UPDATE", 6},
            {"THREAD_PRIORITY_BELOW_NORMAL", 7}, {"THREAD_PRIORITY_NORMAL", 5},
            {"THREAD_PRIORITY_UPPERNORMAL", 4},
            {"SUNDAY", 1}, {"MONDAY", 2}, {"TUESDAY", 4}, {"WEDNESDAY", 8}, {"THURSDAY", 16},
            {"FRIDAY", 32}, {"SATURDAY", 64},
            {"WEEK_1", 1}, {"WEEK_2", 2}, {"WEEK_3", 4}, {"WEEK_4", 8},
        };
        for (int n = 1; n <= 31; ++n) m["DAY_" + std::to_string(n)] = 1LL << (n - 1);
        const char* months[12] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                                  "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
        for (int n = 0; n < 12; ++n) m[months[n]] = 1LL << n;
        return m;
    }();
    return names;
}

const std::map<std::string, long long> createNames = {
    {"TASK_LOGON_NONE", 0}, {"TASK_LOGON_PASSWORD", 1}, {"TASK_LOGON_S4U", 2},
    {"TASK_LOGON_INTERACTIVE_TOKEN", 3}, {"TASK_LOGON_GROUP", 4}, {"TASK_LOGON_SERVICE_ACCOUNT", 5},
    {"TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD", 6},
};
const std::map<std::string, long long> runNames = {
    {"TASK_RUN_NO_FLAGS", 0}, {"TASK_RUN_AS_SELF", 1}, {"TASK_RUN_IGNORE_CONSTRAINTS", 2},
    {"TASK_RUN_USE_SESSION_ID", 4}, {"TASK_RUN_USER_SID", 8},
};

std::string substitute(const std::string& member, ItemKind kind) {
    std::string u = upper(trim(member));
    const auto& own = kind == ItemKind::Create ? createNames : runNames;
    if (auto it = own.find(u); it != own.end()) return std::to_string(it->second);
    if (auto it = sharedNames().find(u); it != sharedNames().end()) return std::to_string(it->second);
    return member;
}

std::vector<std::string> splitAt(const std::string& s, const std::string& sep) {
    std::vector<std::string> parts;
    std::size_t start = 0, p;
    while ((p = s.find(sep, start)) != std::string::npos) {
        parts.push_back(s.substr(start, p - start));
        start = p + sep.size();
    }
    parts.push_back(s.substr(start));
    return parts;
}

// The members of a value with their names replaced, combined into the value stored.
std::string resolveMembers(const std::string& key, const std::string& value, ItemKind kind) {
    bool masks = kind == ItemKind::Create
                     ? (key == "TRIGGERDAYSOFWEEK" || key == "TRIGGERDAYSOFMONTH" ||
                        key == "TRIGGERMONTHSOFYEAR" || key == "TRIGGERWEEKSOFMONTH")
                     : key == "EXTRAFLAGS";
    std::vector<std::string> members = splitAt(value, masks ? std::string(",") : std::string(MemberMarker));
    if (members.size() == 1) return trim(substitute(members[0], kind));
    long long bits = 0;
    for (const std::string& m : members) {
        // A number beyond 64 bits is held at the limit (the field's width then
        // refuses it) instead of being converted out of range.
        double n = std::trunc(leadingNumber(substitute(m, kind)));
        if (n >= 9.2e18) bits |= std::numeric_limits<long long>::max();
        else if (n <= -9.2e18) bits |= std::numeric_limits<long long>::min();
        else bits |= static_cast<long long>(n);
    }
    return std::to_string(bits);
}

template <typename Int>
bool toInt(const std::string& text, Int& out) {
    double v = leadingNumber(text);
    double r = std::nearbyint(v);
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        return false;
    out = static_cast<Int>(r);
    return true;
}

// The whole text as a number (blanks around it allowed).
bool wholeNumber(const std::string& text, double& out) {
    std::string t = trim(text);
    if (t.empty()) return false;
    // Decimal numbers only: "nan", "inf" and hexadecimal forms are no numbers here.
    if (t.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end && *end == '\0';
}

bool toFlag(const std::string& text, bool& out) {
    std::string u = upper(trim(text));
    if (u == "TRUE") { out = true; return true; }
    if (u == "FALSE") { out = false; return true; }
    double v;
    if (!wholeNumber(text, v)) return false;
    out = v != 0.0;
    return true;
}

std::string currentUserName(UninstallRun& run, const std::string& value) {
    if (upper(trim(value)) != "CURRENT USER") return value;
    return run.ActingAsUser ? trim(run.ConsoleUserName) : run.ProcessUserName;
}

// ---- dates and times ----

using namespace std::chrono;

struct DateTime {
    sys_days day;
    int seconds = 0;   // since midnight
};

LocalTime toLocal(const DateTime& dt) {
    year_month_day ymd{dt.day};
    LocalTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = dt.seconds / 3600;
    t.minute = dt.seconds / 60 % 60;
    t.second = dt.seconds % 60;
    return t;
}

DateTime now() {
    LocalTime t = platform().localTime();
    return {sys_days{year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)}},
            t.hour * 3600 + t.minute * 60 + t.second};
}

// The system's short date and time forms used here: 2026-05-01 and 13:05:09.
std::string dateText(sys_days d) {
    year_month_day ymd{d};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}
std::string timeText(int seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    return buf;
}

bool parseDate(const std::string& text, sys_days& out) {
    int y, m, d;
    char s1, s2;
    // Widths keep every number within an int (an overlong one is no date).
    if (std::sscanf(text.c_str(), "%6d%c%3d%c%3d", &y, &s1, &m, &s2, &d) != 5) return false;
    if (!((s1 == '-' && s2 == '-') || (s1 == '/' && s2 == '/'))) return false;
    // Checked before the calendar types see them: those keep only the low bits of a
    // month or day and wrap a year beyond 32767, turning nonsense into a valid date.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok()) return false;
    out = sys_days{ymd};
    return true;
}

bool parseTime(const std::string& text, int& out) {
    int h = 0, m = 0, s = 0;
    int n = std::sscanf(text.c_str(), "%3d:%3d:%3d", &h, &m, &s);
    if (n < 2 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    out = h * 3600 + m * 60 + s;
    return true;
}

}  // namespace

void ResetTaskItem(UninstallRun& run) {
    run.CurrentTaskRecord = TaskRecord{};
    run.ItemTaskName.clear();
    run.ItemTaskFolder.assign(1, '\\');
    run.ItemExeParams.clear();
    run.ItemSessionId = -99;
    run.ItemExtraFlags = 0;
    run.ItemUserAccount.clear();
    run.ItemNoStop = false;
}

bool SetCreateItemValue(UninstallRun& run, const std::string& keyIn, const std::string& valueIn) {
    std::string key = upper(keyIn);
    std::string v = resolveMembers(key, valueIn, ItemKind::Create);
    TaskRecord& r = run.CurrentTaskRecord;
    std::map<std::string, std::string*> texts = {
        {"TASKNAME", &r.TASKNAME}, {"TASKDESC", &r.TASKDESC}, {"TASKFOLDER", &r.TASKFOLDER},
        {"TASKAUTHOR", &r.TASKAUTHOR}, {"ACTIONEXE", &r.ACTIONEXE}, {"ACTIONEXEARGS", &r.ACTIONEXEARGS},
        {"ACTIONEXEWORKINGDIRECTORY", &r.ACTIONEXEWORKINGDIRECTORY},
        {"ACTIONSHOWMSGTEXT", &r.ACTIONSHOWMSGTEXT}, {"ACTIONSHOWMSGTITLE", &r.ACTIONSHOWMSGTITLE},
        {"ACTIONEMAILSERVER", &r.ACTIONEMAILSERVER}, {"ACTIONEMAILFROM", &r.ACTIONEMAILFROM},
        {"ACTIONEMAILREPLYTO", &r.ACTIONEMAILREPLYTO}, {"ACTIONEMAILTO", &r.ACTIONEMAILTO},
        {"ACTIONEMAILSUBJECT", &r.ACTIONEMAILSUBJECT}, {"ACTIONEMAILBODY", &r.ACTIONEMAILBODY},
        {"ACTIONEMAILATTACHMENT", &r.ACTIONEMAILATTACHMENT},
        {"ACTIONEMAILATTACHMENT(0)", &r.ACTIONEMAILATTACHMENT},
        {"GROUPID", &r.GROUPID}, {"PW", &r.PW}, {"EXECUTIONTIMELIMIT", &r.EXECUTIONTIMELIMIT},
        {"IDLEDURATION", &r.IDLEDURATION}, {"IDLEWAITTIMEOUT", &r.IDLEWAITTIMEOUT},
        {"RESTARTINTERVAL", &r.RESTARTINTERVAL}, {"NETWORKNAME", &r.NETWORKNAME},
        {"NETWORKID", &r.NETWORKID}, {"TRIGGERREPEATINTERVAL", &r.TRIGGERREPEATINTERVAL},
        {"TRIGGERREPEATDURATION", &r.TRIGGERREPEATDURATION}, {"TRIGGERDELAY", &r.TRIGGERDELAY},
    };
    std::map<std::string, std::int16_t*> shorts = {
        {"ACTIONTYPE", &r.ACTIONTYPE}, {"LOGONTYPE", &r.LOGONTYPE}, {"PRIORITY", &r.PRIORITY},
        {"MULTIPLEINSTANCES", &r.MULTIPLEINSTANCES}, {"RESTARTCOUNT", &r.RESTARTCOUNT},
        {"TRIGGERDAYSINTERVAL", &r.TRIGGERDAYSINTERVAL}, {"TRIGGERWEEKSINTERVAL", &r.TRIGGERWEEKSINTERVAL},
        {"TRIGGERDAYSOFWEEK", &r.TRIGGERDAYSOFWEEK}, {"TRIGGERMONTHSOFYEAR", &r.TRIGGERMONTHSOFYEAR},
        {"TRIGGERWEEKSOFMONTH", &r.TRIGGERWEEKSOFMONTH},
    };
    std::map<std::string, bool*> flags = {
        {"HIDDEN", &r.HIDDEN}, {"RUNELEVATED", &r.RUNELEVATED},
        {"RUNELEVATEDCREATEANYWAY", &r.RUNELEVATEDCREATEANYWAY}, {"WAKETORUN", &r.WAKETORUN},
        {"BLOCKHARDTERMINATE", &r.BLOCKHARDTERMINATE}, {"NOBATTERYSTART", &r.NOBATTERYSTART},
        {"STOPIFGOINGONBATTERY", &r.STOPIFGOINGONBATTERY}, {"STARTWHENAVAILABLE", &r.STARTWHENAVAILABLE},
        {"RUNONLYIFIDLE", &r.RUNONLYIFIDLE}, {"STOPONIDLEEND", &r.STOPONIDLEEND},
        {"RESTARTONIDLE", &r.RESTARTONIDLE}, {"RUNONLYIFNETWORKAVAIL", &r.RUNONLYIFNETWORKAVAIL},
        {"TRIGGERREPEATSTOPATDURATIONEND", &r.TRIGGERREPEATSTOPATDURATIONEND},
        {"TRIGGERRUNONLASTDAYOFMONTH", &r.TRIGGERRUNONLASTDAYOFMONTH},
        {"TRIGGERRUNONLASTWEEKOFMONTH", &r.TRIGGERRUNONLASTWEEKOFMONTH},
    };
    if (auto it = texts.find(key); it != texts.end()) {
        *it->second = v;
        return true;
    }
    if (auto it = shorts.find(key); it != shorts.end()) return toInt(v, *it->second);
    if (auto it = flags.find(key); it != flags.end()) return toFlag(v, *it->second);
    if (key == "TRIGGERTYPE") return toInt(v, r.TRIGGERTYPE);
    if (key == "TRIGGERDAYSOFMONTH") return toInt(v, r.TRIGGERDAYSOFMONTH);
    if (key == "TRIGGERSTATECHANGE") {
        double n;
        if (!wholeNumber(v, n)) return false;
        return toInt(trim(v), r.TRIGGERSTATECHANGE);
    }
    if (key == "TRIGGERSTARTTIME") { r.TRIGGERSTARTTIME = ResolveTaskTime(v); return true; }
    if (key == "TRIGGERSTOPTIME") { r.TRIGGERSTOPTIME = ResolveTaskTime(v); return true; }
    if (key == "USERID") { r.USERID = currentUserName(run, v); return true; }
    if (key == "TRIGGERUSERID") { r.TRIGGERUSERID = currentUserName(run, v); return true; }
    return true;   // unknown keys are ignored
}

bool SetRunItemValue(UninstallRun& run, const std::string& keyIn, const std::string& valueIn) {
    std::string key = upper(keyIn);
    std::string v = resolveMembers(key, valueIn, ItemKind::Run);
    if (key == "TASKNAME") run.ItemTaskName = v;
    else if (key == "TASKFOLDER") run.ItemTaskFolder = v;
    else if (key == "EXEPARAMS") run.ItemExeParams = v;
    else if (key == "USERACCT") run.ItemUserAccount = v;
    else if (key == "SESSIONID") toInt(v, run.ItemSessionId);
    else if (key == "EXTRAFLAGS") toInt(v, run.ItemExtraFlags);
    return true;
}

bool SetDeleteItemValue(UninstallRun& run, const std::string& keyIn, const std::string& value) {
    std::string key = upper(keyIn);
    if (key == "TASKNAME") run.ItemTaskName = value;
    else if (key == "TASKFOLDER") run.ItemTaskFolder = value;
    else if (key == "NOSTOP") toFlag(value, run.ItemNoStop);
    return true;
}

bool ParseTaskItem(UninstallRun& run, const std::string& block, const std::string& kindIn,
                   const std::string& separator) {
    ResetTaskItem(run);
    std::string kind = upper(kindIn);
    if (separator.empty()) return false;
    for (const std::string& raw : splitAt(block, "\r\n")) {
        std::string line = trim(raw);
        std::size_t p = line.find(separator);
        if (p == std::string::npos) continue;
        std::string key = trim(line.substr(0, p));
        std::string value = StripChars(trim(line.substr(p + separator.size())), "\"");
        if (trim(value).empty()) continue;
        bool ok;
        if (kind == "RUN") ok = SetRunItemValue(run, key, value);
        else if (kind == "DELETE") ok = SetDeleteItemValue(run, key, value);
        else if (kind == "CREATE" || kind.empty()) ok = SetCreateItemValue(run, key, value);
        else return false;
        if (!ok) return false;
    }
    return true;
}

std::string FormatTaskTime(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

std::string ResolveTaskTime(const std::string& text) {
    DateTime current = now();
    std::string date, time;
    std::size_t pt = text.find('T');
    if (pt != std::string::npos) {
        date = trim(text.substr(0, pt));
        std::size_t next = text.find('T', pt + 1);
        time = trim(text.substr(pt + 1, next == std::string::npos ? std::string::npos : next - pt - 1));
    } else {
        time = trim(text);
        date = dateText(current.day);
    }
    if (std::size_t p = ifind(time, "NOW+"); p != std::string::npos) {
        int minutes = roundWhole(leadingNumber(time.substr(p + 4)));
        long long s = (static_cast<long long>(current.seconds) + 60LL * minutes) % 86400;
        if (s < 0) s += 86400;
        time = timeText(static_cast<int>(s));
    }
    if (time.empty() || upper(time) == "NOW") time = timeText(current.seconds);
    std::string zone;
    if (std::size_t p = time.find('+'); p != std::string::npos) {
        zone = time.substr(p);
        time = time.substr(0, p);
    }
    if (std::size_t p = time.find('-'); p != std::string::npos) {
        zone = time.substr(p) + zone;
        time = time.substr(0, p);
    }
    time = trim(time);
    int seconds = 0;
    if (!parseTime(time, seconds)) return text;
    if (date.empty() || upper(date) == "NOW") {
        if (!zone.empty() || current.seconds > seconds) date = "NOW+1";
        else date = dateText(current.day);
    }
    sys_days day;
    if (std::size_t p = ifind(date, "NOW"); p != std::string::npos) {
        int days = p + 4 <= date.size() ? roundWhole(leadingNumber(date.substr(p + 4))) : 0;
        // Beyond some thousand years no calendar date can be formed: left as written.
        if (days > 3000000 || days < -3000000) return text;
        day = current.day + std::chrono::days{days};
    } else if (!parseDate(date, day)) {
        return text;
    }
    return FormatTaskTime(toLocal(DateTime{day, seconds})) + zone;
}

std::string MakeTaskDuration(int years, int months, int days, int hours, int minutes, int seconds) {
    std::string s = "P";
    if (years > 0) s += std::to_string(years) + "Y";
    if (months > 0) s += std::to_string(months) + "M";
    if (days > 0) s += std::to_string(days) + "D";
    if (hours > 0 || minutes > 0 || seconds > 0) {
        s += "T";
        if (hours > 0) s += std::to_string(hours) + "H";
        if (minutes > 0) s += std::to_string(minutes) + "M";
        if (seconds > 0) s += std::to_string(seconds) + "S";
    }
    return s;
}

}  // namespace unin
