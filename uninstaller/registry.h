// Registry access of the uninstaller: the view selection, the primitives every
// registry user goes through, and the four registry steps of the uninstall
// sequence (CREATEKEY, SETKEYVALUE, DELETEVALUE, DELETEKEY).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "uninstaller/platform.h"

namespace unin {

// Access masks of the view chosen last: 0x3F / 0x20019 in the 32-bit view,
// 0x13F / 0x20119 in the 64-bit view (0x100 names the 64-bit view); 0 before
// the first choice.
inline std::int32_t RegWriteAccess = 0;
inline std::int32_t RegReadAccess = 0;
inline constexpr std::int32_t KeyWow64View64 = 0x100;
// The view the access masks name.
RegView CurrentRegView();

// HKEY_CURRENT_USER means the logged-on user's hive (set by the start-up checks).
inline bool ActForLoggedOnUser = false;
// Set when a registry step touched HKEY_CLASSES_ROOT: the sequence refreshes the shell.
inline bool ClassesChanged = false;

// A value as the uninstaller reads and writes it: a text or a 32-bit number.
struct RegData {
    enum Kind { Nothing, Text, Number } kind = Nothing;
    std::string text;
    std::int32_t number = 0;
    static RegData ofText(std::string t) { return {Text, std::move(t), 0}; }
    static RegData ofNumber(std::int32_t n) { return {Number, {}, n}; }
    // The value as text (a number in decimal); empty for nothing.
    std::string asText() const;
};
// The value and status of the last ReadRegValue: 0 success, -1 an unsupported
// value type, otherwise the system's error code.
inline RegData RegValueRead;
inline long RegReadStatus = 0;

// Acting as the logged-on user around a single operation on that user's hive.
// The default acts through the platform's impersonation and keeps ActingAsUser.
struct ActAsUserHooks {
    std::function<void()> begin;
    std::function<void()> end;
};
inline ActAsUserHooks ActAsUser;

void UseRegistryView64();
void UseRegistryView32();
// The 64-bit view when Mode64Bit is 1, else the 32-bit view.
void SetRegistryViewByMode();
// The 64-bit view when Mode64Bit is 1 or 2, else the 32-bit view.
void SetRegistryViewForProduct();

// Primitives: keys relative to a predefined root, in the view chosen last.
void CreateRegKey(const std::string& subkey, RegRoot root);
bool RegKeyExists(RegRoot root, const std::string& subkey);
void ReadRegValue(RegRoot root, const std::string& subkey, const std::string& name);
bool RegValueExists(RegRoot root, const std::string& subkey, const std::string& name);
long DeleteRegValue(RegRoot root, const std::string& subkey, const std::string& name);
// Deletes the named subkey of parent (it must have no subkeys) in the view the
// parent was opened in.
long DeleteRegKey(RegRoot root, const std::string& parent, const std::string& name);
// The key must exist. REG_SZ data holding "%" and a later "%" is written as
// REG_EXPAND_SZ, and type becomes REG_EXPAND_SZ too.
long WriteRegValue(RegRoot root, const std::string& subkey, const std::string& name, const RegData& data,
                   std::uint32_t& type);

// The root an entry's key path starts with (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
// HKEY_CLASSES_ROOT, HKEY_USERS; none: HKEY_LOCAL_MACHINE); the key path loses
// the root name and its "\". A root name further on in the path is a key name.
RegRoot ResolveEntryRoot(std::string& keyPath);
// The 32-bit pattern of the number at the start of a text, rounded (halves to
// the even number): 4294967295 and -1 both give 0xFFFFFFFF. False for a number
// outside -2147483648 .. 4294967295.
bool DwordPattern(const std::string& text, std::int32_t& pattern);
// The view of an entry: 64, 32, or 0 (follow Mode64Bit).
void SetEntryView(int view);

// The registry steps; every error is passed over.
void CreateRegistryKeys();
void SetRegistryValues();
void DeleteRegistryValues();
void DeleteRegistryKeys();
// The registry part of the uninstall sequence: the view by Mode64Bit; unless the
// command line asked to leave the registry alone (/NR), CREATEKEY, SETKEYVALUE
// and DELETEVALUE; then always DELETEKEY.
void RunRegistrySteps();

// The product's own entry in the list of installed programs, as the installer writes it.
inline constexpr const char* UninstallListKey = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL";

// Every value above back to its start.
void ResetRegistryState();

}  // namespace unin
