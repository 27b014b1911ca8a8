#include "uninstaller/registry.h"

#include <cmath>

#include "uninstaller/definition.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

std::string RegData::asText() const {
    switch (kind) {
        case Text: return text;
        case Number: return std::to_string(number);
        default: return {};
    }
}

RegView CurrentRegView(UninstallRun& run) {
    return (run.RegWriteAccess & KeyWow64View64) ? RegView::View64 : RegView::View32;
}

void UseRegistryView64(UninstallRun& run) {
    run.RegWriteAccess = 0x13F;
    run.RegReadAccess = 0x20119;
}
void UseRegistryView32(UninstallRun& run) {
    run.RegWriteAccess = 0x3F;
    run.RegReadAccess = 0x20019;
}
void SetRegistryViewByMode(UninstallRun& run) {
    if (run.Mode64Bit == 1) UseRegistryView64(run);
    else UseRegistryView32(run);
}
void SetRegistryViewForProduct(UninstallRun& run) {
    if (run.Mode64Bit == 1 || run.Mode64Bit == 2) UseRegistryView64(run);
    else UseRegistryView32(run);
}

namespace {

// Runs one operation with HKEY_CURRENT_USER standing for the logged-on user's
// hive when the uninstaller acts for that user; the acting is bracketed around
// the single operation.
template <typename F>
auto onHive(UninstallRun& run, RegRoot root, F op) {
    Platform& pf = platform();
    if (!(run.ActForLoggedOnUser && root == HKEY_CURRENT_USER_)) return op(root);
    if (!run.ActingAsUser) {
        if (run.ActAsUser.begin) run.ActAsUser.begin();
        else run.ActingAsUser = pf.startImpersonation();
    }
    RegRoot hive = pf.regOpenUserHive();
    auto result = op(hive ? hive : HKEY_CURRENT_USER_);
    if (hive) pf.regCloseRoot(hive);
    if (run.ActingAsUser) {
        if (run.ActAsUser.end) run.ActAsUser.end();
        else {
            pf.stopImpersonation();
            run.ActingAsUser = false;
        }
    }
    return result;
}

// QueryRegValueData: texts without their terminator, numbers; -1 for other types
// (the data left as it was).
long queryValue(UninstallRun& run, RegRoot root, const std::string& subkey, const std::string& name, RegData& data) {
    RegValue v;
    long rc = platform().regQueryValue(root, subkey, name, CurrentRegView(run), v);
    if (rc != 0) return rc;
    if (v.type == REG_SZ_ || v.type == REG_EXPAND_SZ_) {
        data = RegData::ofText(TrimAtNull(v.data));
        return 0;
    }
    if (v.type == REG_DWORD_) {
        data = RegData::ofNumber(static_cast<std::int32_t>(v.dword));
        return 0;
    }
    return -1;
}

}  // namespace

void CreateRegKey(UninstallRun& run, const std::string& subkey, RegRoot root) {
    onHive(run, root, [&](RegRoot r) { return platform().regCreateKey(r, subkey, CurrentRegView(run)); });
}

bool RegKeyExists(UninstallRun& run, RegRoot root, const std::string& subkey) {
    return onHive(run, root, [&](RegRoot r) { return platform().regOpenKey(r, subkey, CurrentRegView(run)) == 0; });
}

void ReadRegValue(UninstallRun& run, RegRoot root, const std::string& subkey, const std::string& name) {
    run.RegReadStatus = onHive(run, root, [&](RegRoot r) {
        if (long rc = platform().regOpenKey(r, subkey, CurrentRegView(run))) return rc;
        return queryValue(run, r, subkey, name, run.RegValueRead);
    });
}

bool RegValueExists(UninstallRun& run, RegRoot root, const std::string& subkey, const std::string& name) {
    return onHive(run, root, [&](RegRoot r) { return queryValue(run, r, subkey, name, run.RegValueRead) == 0; });
}

long DeleteRegValue(UninstallRun& run, RegRoot root, const std::string& subkey, const std::string& name) {
    return onHive(run, root,
                  [&](RegRoot r) { return platform().regDeleteValue(r, subkey, name, CurrentRegView(run)); });
}

long DeleteRegKey(UninstallRun& run, RegRoot root, const std::string& parent, const std::string& name) {
    // The parent is opened in the current view and the key deleted beneath it, so
    // the deletion acts in that view whether or not it names the view itself.
    return onHive(run, root, [&](RegRoot r) { return platform().regDeleteKey(r, parent, name, CurrentRegView(run)); });
}

long WriteRegValue(UninstallRun& run, RegRoot root, const std::string& subkey, const std::string& name,
                   const RegData& data, std::uint32_t& type) {
    if (type == REG_SZ_) {
        std::size_t p = data.text.find('%');
        if (p != std::string::npos && data.text.find('%', p + 1) != std::string::npos) type = REG_EXPAND_SZ_;
    }
    RegValue v;
    v.type = type;
    if (type == REG_SZ_ || type == REG_EXPAND_SZ_) {
        v.data = data.asText();
    } else if (type == REG_DWORD_) {
        v.dword = static_cast<std::uint32_t>(data.kind == RegData::Number ? data.number
                                                                            : roundWhole(leadingNumber(data.text)));
    } else {
        return 0;   // other types are not written
    }
    return onHive(run, root, [&](RegRoot r) {
        if (long rc = platform().regOpenKey(r, subkey, CurrentRegView(run))) return rc;
        return platform().regSetValue(r, subkey, name, CurrentRegView(run), v);
    });
}

RegRoot ResolveEntryRoot(UninstallRun& run, std::string& keyPath) {
    struct Named {
        const char* name;
        RegRoot root;
    };
    static const Named roots[] = {{"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE_},
                                  {"HKEY_CURRENT_USER", HKEY_CURRENT_USER_},
                                  {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT_},
                                  {"HKEY_USERS", HKEY_USERS_}};
    // A root counts only at the start of the key path: a root name further on is
    // a key of that name, never a jump to another root.
    for (const Named& n : roots) {
        const std::size_t len = std::string(n.name).size();
        if (keyPath.size() < len || !iequals(keyPath.substr(0, len), n.name)) continue;
        if (keyPath.size() > len && keyPath[len] != '\\') continue;
        keyPath = len + 1 < keyPath.size() ? keyPath.substr(len + 1) : std::string();
        if (n.root == HKEY_CLASSES_ROOT_) run.ClassesChanged = true;
        return n.root;
    }
    return HKEY_LOCAL_MACHINE_;
}

void SetEntryView(UninstallRun& run, int view) {
    if (view == 64) UseRegistryView64(run);
    else if (view == 32) UseRegistryView32(run);
    else SetRegistryViewByMode(run);
}

void CreateRegistryKeys(UninstallRun& run) {
    for (KeyEntry& e : run.CreateKeyList) {
        SetEntryView(run, e.view);
        RegRoot root = ResolveEntryRoot(run, e.key);
        CreateRegKey(run, e.key, root);
    }
}

namespace {

// The line of a source file that replaces an entry's data: lines are read up to
// the entry's line number or the end, the last one read counts.
bool sourceLine(const SetValueEntry& e, std::string& line) {
    std::string bytes;
    if (!platform().readFile(e.sourceFile, bytes)) return false;
    std::vector<std::string> lines = SplitDefinitionText(bytes);
    line.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        line = lines[i];
        if (static_cast<std::int32_t>(i + 1) == e.lineNumber) break;
    }
    line = trim(line);
    return true;
}

}  // namespace

bool DwordPattern(const std::string& text, std::int32_t& pattern) {
    double v = leadingNumber(text);
    if (!(v >= -2147483648.0 && v < 4294967295.5)) return false;
    double r = std::nearbyint(v);   // halves to the even number
    if (r < -2147483648.0 || r > 4294967295.0) return false;
    auto bits = r < 0 ? static_cast<std::uint32_t>(static_cast<std::int64_t>(r)) : static_cast<std::uint32_t>(r);
    pattern = static_cast<std::int32_t>(bits);
    return true;
}

void SetRegistryValues(UninstallRun& run) {
    for (SetValueEntry& e : run.SetValueList) {
        SetEntryView(run, e.view);
        RegRoot root = ResolveEntryRoot(run, e.key);
        bool dword = e.type == "DWORD";
        if (!dword && e.type != "STRING") continue;
        std::uint32_t type = dword ? REG_DWORD_ : REG_SZ_;
        std::string text = e.data;
        if (!trim(e.sourceFile).empty()) {
            std::string line;
            if (sourceLine(e, line)) text = line;
        }
        RegData data = RegData::ofText(text);
        std::string condition = e.condition;
        if (dword) {
            // The unsigned 32-bit pattern of the number (-1 is 0xFFFFFFFF); a
            // number outside the 32 bits is no DWORD and the entry is skipped.
            std::int32_t number = 0, wanted = 0;
            if (!DwordPattern(text, number)) continue;
            data = RegData::ofNumber(number);
            if (condition != NoConditionMarker) {
                if (!DwordPattern(condition, wanted)) continue;
                condition = std::to_string(wanted);
            }
        }
        if (e.condition != NoConditionMarker) {
            ReadRegValue(run, root, e.key, e.name);
            if (run.RegReadStatus != 0) continue;
            std::string current = run.RegValueRead.asText();
            if (current != condition && current.find(condition) == std::string::npos) continue;
        }
        WriteRegValue(run, root, e.key, e.name, data, type);
    }
}

void DeleteRegistryValues(UninstallRun& run) {
    for (ValueEntry& e : run.DeleteValueList) {
        SetEntryView(run, e.view);
        RegRoot root = ResolveEntryRoot(run, e.key);
        DeleteRegValue(run, root, e.key, e.name);
    }
}

void DeleteRegistryKeys(UninstallRun& run) {
    // Last entry first: the installer lists subkeys after their parents.
    for (auto it = run.DeleteKeyList.rbegin(); it != run.DeleteKeyList.rend(); ++it) {
        KeyEntry& e = *it;
        SetEntryView(run, e.view);
        RegRoot root = ResolveEntryRoot(run, e.key);
        std::size_t cut = e.key.rfind('\\');
        std::string parent = cut == std::string::npos ? std::string() : e.key.substr(0, cut);
        std::string name = cut == std::string::npos ? e.key : e.key.substr(cut + 1);
        if (parent == UninstallListKey) {
            // The product's own entry in the list of installed programs goes in every case.
            SetRegistryViewForProduct(run);
            DeleteRegKey(run, root, parent, name);
            SetRegistryViewByMode(run);
        } else if (!run.UninstQuestion.NOREGISTRYPROCESS) {
            DeleteRegKey(run, root, parent, name);
        }
    }
}

void RunRegistrySteps(UninstallRun& run) {
    SetRegistryViewByMode(run);
    if (!run.UninstQuestion.NOREGISTRYPROCESS) {
        CreateRegistryKeys(run);
        SetRegistryValues(run);
        DeleteRegistryValues(run);
    }
    DeleteRegistryKeys(run);
}


}  // namespace unin
