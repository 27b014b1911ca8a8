#include "uninstaller/osinfo.h"

#include "uninstaller/platform.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

bool IsWow64() { return platform().isWow64(); }

void DetectOsVersion(UninstallRun& run) {
    Platform& pf = platform();
    OsVersion v;
    if (pf.versionInfo(v, false)) {
        if (v.major == 4 && v.minor == 10 && v.build == 0x045A0BB8u) v.minor = 90;
        run.OsMajor = static_cast<std::int32_t>(v.major);
        run.OsMinor = static_cast<std::int32_t>(v.minor);
        run.OsPlatform = static_cast<std::int32_t>(v.platform);
    }
    run.RunningUnderWow64 = IsWow64();
    if (run.OsMajor > 4) {
        OsVersion ext;
        if (pf.versionInfo(ext, true)) run.OsServicePackMajor = static_cast<std::int16_t>(ext.servicePackMajor);
    }
    if (icontains(pf.commandLine(), "/TESTXP64")) {
        run.OsMajor = 5;
        run.OsMinor = 1;
        run.RunningUnderWow64 = true;
    }
}

void RebootSystem() {
    Platform& pf = platform();
    OsVersion v;
    pf.versionInfo(v, false);
    if (v.platform == 2 && !pf.setTokenPrivilege("SeShutdownPrivilege", true)) return;
    pf.rebootWindows();
}

void DisableGhosting(UninstallRun& run) {
    if ((run.OsMajor == 5 && run.OsMinor == 1 && run.OsServicePackMajor >= 1) || run.OsMajor >= 6)
        platform().disableGhosting();
}

long DetectClearType(UninstallRun& run) {
    if ((run.OsMajor != 0 && run.OsMajor < 5) || (run.OsMajor == 5 && run.OsMinor == 0)) {
        run.ClearTypeOn = false;
        return 0;
    }
    bool on = false;
    std::uint32_t type = 0;
    if (!platform().fontSmoothing(on, type)) return 0;
    run.ClearTypeOn = on && type == 2;
    return run.ClearTypeOn ? 1 : 0;
}

std::pair<std::uint16_t, std::uint16_t> SplitLong(std::uint32_t value) {
    return {static_cast<std::uint16_t>(value & 0xFFFF), static_cast<std::uint16_t>(value >> 16)};
}

bool IsConsoleProgram(const std::string& path) {
    auto [low, high] = SplitLong(platform().exeType(path));
    return high == 0 && (low == 0x4550 || low == 0x5A4D);
}

bool GetConnectionState(std::string& kind) {
    Platform& pf = platform();
    kind.clear();
    std::uint32_t flags = 0;
    bool online = pf.internetConnectedState(flags);
    if (online) {
        if (flags & 0x20) kind = "Offline";
        else if (flags & 0x02) kind = "LAN";
        else if (flags & 0x01) kind = "Modem";
        else if (flags & 0x04) kind = "Proxy";
        return true;
    }
    kind = "Offline";
    std::uint32_t type = 0;
    if (pf.isNetworkAlive(type)) {
        online = true;
        if (type == 1) kind = "LAN";
        else if (type == 2 || type == 4) kind = "Modem";
    }
    return online;
}

void OpenWebLink(const std::string& address, const std::string& folder, bool onlyWhenOnline) {
    Platform& pf = platform();
    std::string kind;
    bool online = GetConnectionState(kind);
    if (onlyWhenOnline && (!online || kind == "Offline")) return;
    std::string probe = folder + "\\qvliurpa.html";
    std::string browser;
    if (pf.writeFile(probe, "<HTML>\r\n")) {
        browser = TrimAtNull(pf.findExecutable(probe));
        pf.deleteFile(probe);
    }
    if (!trim(browser).empty()) {
        // The browser's path and the address are quoted, so that neither a blank
        // in the path nor text in the address changes what is started.
        // A quote in the address is written in its URL form, and backslashes at
        // its end are doubled, so that the address cannot end its quotes early.
        std::string arg;
        for (char c : address) arg += c == '"' ? std::string("%22") : std::string(1, c);
        std::size_t tail = arg.size();
        while (tail > 0 && arg[tail - 1] == '\\') --tail;
        arg += arg.substr(tail);
        ProcessHandle h = pf.startProcess(quotedPath(browser) + " " + quotedPath(arg), {}, SW_SHOWNORMAL_);
        if (h) pf.closeProcess(h);
    } else {
        bool ok = false;
        ProcessHandle h = pf.shellExecute("Open", address, {}, {}, SW_SHOWNORMAL_, ok);
        if (h) pf.closeProcess(h);
    }
}

}  // namespace unin
