#include "uninstaller/registry.h"

#include <cmath>

#include "uninstaller/definition.h"
#include "uninstaller/state.h"
#include "uninstaller/text.h"

namespace unin {

std::string RegData::asText() const {
    switch (kind) {
        case Text: return text;
        case Number: return std::to_string(number);
        default: return {};
    }
}

RegView CurrentRegView() { return (RegWriteAccess & KeyWow64View64) ? RegView::View64 : RegView::View32; }

void UseRegistryView64() {
    RegWriteAccess = 0x13F;
    RegReadAccess = 0x20119;
}
void UseRegistryView32() {
    RegWriteAccess = 0x3F;
    RegReadAccess = 0x20019;
}
void SetRegistryViewByMode() {
    if (Mode64Bit == 1) UseRegistryView64();
    else UseRegistryView32();
}
void SetRegistryViewForProduct() {
    if (Mode64Bit == 1 || Mode64Bit == 2) UseRegistryView64();
    else UseRegistryView32();
}

namespace {

// Runs one operation with HKEY_CURRENT_USER standing for the logged-on user's
// hive when the uninstaller acts for that user; the acting is bracketed around
// the single operation.
template <typename F>
auto onHive(RegRoot root, F op) {
    Platform& pf = platform();
    if (!(ActForLoggedOnUser && root == HKEY_CURRENT_USER_)) return op(root);
    if (!ActingAsUser) {
        if (ActAsUser.begin) ActAsUser.begin();
        else ActingAsUser = pf.startImpersonation();
    }
    RegRoot hive = pf.regOpenUserHive();
    auto result = op(hive ? hive : HKEY_CURRENT_USER_);
    if (hive) pf.regCloseRoot(hive);
    if (ActingAsUser) {
        if (ActAsUser.end) ActAsUser.end();
        else {
            pf.stopImpersonation();
            ActingAsUser = false;
        }
    }
    return result;
}

// QueryRegValueData: texts without their terminator, numbers; -1 for other types
// (the data left as it was).
long queryValue(RegRoot root, const std::string& subkey, const std::string& name, RegData& data) {
    RegValue v;
    long rc = platform().regQueryValue(root, subkey, name, CurrentRegView(), v);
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

void CreateRegKey(const std::string& subkey, RegRoot root) {
    onHive(root, [&](RegRoot r) { return platform().regCreateKey(r, subkey, CurrentRegView()); });
}

bool RegKeyExists(RegRoot root, const std::string& subkey) {
    return onHive(root, [&](RegRoot r) { return platform().regOpenKey(r, subkey, CurrentRegView()) == 0; });
}

void ReadRegValue(RegRoot root, const std::string& subkey, const std::string& name) {
    RegReadStatus = onHive(root, [&](RegRoot r) {
        if (long rc = platform().regOpenKey(r, subkey, CurrentRegView())) return rc;
        return queryValue(r, subkey, name, RegValueRead);
    });
}

bool RegValueExists(RegRoot root, const std::string& subkey, const std::string& name) {
    return onHive(root, [&](RegRoot r) { return queryValue(r, subkey, name, RegValueRead) == 0; });
}

long DeleteRegValue(RegRoot root, const std::string& subkey, const std::string& name) {
    return onHive(root, [&](RegRoot r) { return platform().regDeleteValue(r, subkey, name, CurrentRegView()); });
}

long DeleteRegKey(RegRoot root, const std::string& parent, const std::string& name) {
    // The parent is opened in the current view and the key deleted beneath it, so
    // the deletion acts in that view whether or not it names the view itself.
    return onHive(root, [&](RegRoot r) { return platform().regDeleteKey(r, parent, name, CurrentRegView()); });
}

long WriteRegValue(RegRoot root, const std::string& subkey, const std::string& name, const RegData& data,
                   std::uint32_t& type) {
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
    return onHive(root, [&](RegRoot r) {
        if (long rc = platform().regOpenKey(r, subkey, CurrentRegView())) return rc;
        return platform().regSetValue(r, subkey, name, CurrentRegView(), v);
    });
}

RegRoot ResolveEntryRoot(std::string& keyPath) {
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
        if (n.root == HKEY_CLASSES_ROOT_) ClassesChanged = true;
        return n.root;
    }
    return HKEY_LOCAL_MACHINE_;
}

void SetEntryView(int view) {
    if (view == 64) UseRegistryView64();
    else if (view == 32) UseRegistryView32();
    else SetRegistryViewByMode();
}

void CreateRegistryKeys() {
    for (KeyEntry& e : CreateKeyList) {
        SetEntryView(e.view);
        RegRoot root = ResolveEntryRoot(e.key);
        CreateRegKey(e.key, root);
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

void SetRegistryValues() {
    for (SetValueEntry& e : SetValueList) {
        SetEntryView(e.view);
        RegRoot root = ResolveEntryRoot(e.key);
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
            ReadRegValue(root, e.key, e.name);
            if (RegReadStatus != 0) continue;
            std::string current = RegValueRead.asText();
            if (current != condition && current.find(condition) == std::string::npos) continue;
        }
        WriteRegValue(root, e.key, e.name, data, type);
    }
}

void DeleteRegistryValues() {
    for (ValueEntry& e : DeleteValueList) {
        SetEntryView(e.view);
        RegRoot root = ResolveEntryRoot(e.key);
        DeleteRegValue(root, e.key, e.name);
    }
}

void DeleteRegistryKeys() {
    // Last entry first: the installer lists subkeys after their parents.
    for (auto it = DeleteKeyList.rbegin(); it != DeleteKeyList.rend(); ++it) {
        KeyEntry& e = *it;
        SetEntryView(e.view);
        RegRoot root = ResolveEntryRoot(e.key);
        std::size_t cut = e.key.rfind('\\');
        std::string parent = cut == std::string::npos ? std::string() : e.key.substr(0, cut);
        std::string name = cut == std::string::npos ? e.key : e.key.substr(cut + 1);
        if (parent == UninstallListKey) {
            // The product's own entry in the list of installed programs goes in every case.
            SetRegistryViewForProduct();
            DeleteRegKey(root, parent, name);
            SetRegistryViewByMode();
        } else if (!UninstQuestion.NOREGISTRYPROCESS) {
            DeleteRegKey(root, parent, name);
        }
    }
}

void RunRegistrySteps() {
    SetRegistryViewByMode();
    if (!UninstQuestion.NOREGISTRYPROCESS) {
        CreateRegistryKeys();
        SetRegistryValues();
        DeleteRegistryValues();
    }
    DeleteRegistryKeys();
}

void ResetRegistryState() {
    RegWriteAccess = RegReadAccess = 0;
    ActForLoggedOnUser = false;
    ClassesChanged = false;
    RegValueRead = RegData{};
    RegReadStatus = 0;
    ActAsUser = ActAsUserHooks{};
}

}  // namespace unin
