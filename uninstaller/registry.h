// Registry access of the uninstaller: the view selection, the primitives every
// registry user goes through, and the four registry steps of the uninstall
// sequence (CREATEKEY, SETKEYVALUE, DELETEVALUE, DELETEKEY).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "uninstaller/platform.h"

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// The 64-bit view's mark in the access masks of the run (RegWriteAccess,
// RegReadAccess).
inline constexpr std::int32_t KeyWow64View64 = 0x100;
// The view the access masks name.
RegView CurrentRegView(UninstallRun& run);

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

// Acting as the logged-on user around a single operation on that user's hive,
// in place of the platform's impersonation (which keeps the run's ActingAsUser).
struct ActAsUserHooks {
    std::function<void()> begin;
    std::function<void()> end;
};

void UseRegistryView64(UninstallRun& run);
void UseRegistryView32(UninstallRun& run);
// The 64-bit view when Mode64Bit is 1, else the 32-bit view.
void SetRegistryViewByMode(UninstallRun& run);
// The 64-bit view when Mode64Bit is 1 or 2, else the 32-bit view.
void SetRegistryViewForProduct(UninstallRun& run);

// Primitives: keys relative to a predefined root, in the view chosen last.
void CreateRegKey(UninstallRun& run, const std::string& subkey, RegRoot root);
bool RegKeyExists(UninstallRun& run, RegRoot root, const std::string& subkey);
void ReadRegValue(UninstallRun& run, RegRoot root, const std::string& subkey, const std::string& name);
bool RegValueExists(UninstallRun& run, RegRoot root, const std::string& subkey, const std::string& name);
long DeleteRegValue(UninstallRun& run, RegRoot root, const std::string& subkey, const std::string& name);
// Deletes the named subkey of parent (it must have no subkeys) in the view the
// parent was opened in.
long DeleteRegKey(UninstallRun& run, RegRoot root, const std::string& parent, const std::string& name);
// The key must exist. REG_SZ data holding "%" and a later "%" is written as
// REG_EXPAND_SZ, and type becomes REG_EXPAND_SZ too.
long WriteRegValue(UninstallRun& run, RegRoot root, const std::string& subkey, const std::string& name,
                   const RegData& data, std::uint32_t& type);

// The root an entry's key path starts with (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
// HKEY_CLASSES_ROOT, HKEY_USERS; none: HKEY_LOCAL_MACHINE); the key path loses
// the root name and its "\". A root name further on in the path is a key name.
RegRoot ResolveEntryRoot(UninstallRun& run, std::string& keyPath);
// The 32-bit pattern of the number at the start of a text, rounded (halves to
// the even number): 4294967295 and -1 both give 0xFFFFFFFF. False for a number
// outside -2147483648 .. 4294967295.
bool DwordPattern(const std::string& text, std::int32_t& pattern);
// The view of an entry: 64, 32, or 0 (follow Mode64Bit).
void SetEntryView(UninstallRun& run, int view);

// The registry steps; every error is passed over.
void CreateRegistryKeys(UninstallRun& run);
void SetRegistryValues(UninstallRun& run);
void DeleteRegistryValues(UninstallRun& run);
void DeleteRegistryKeys(UninstallRun& run);
// The registry part of the uninstall sequence: the view by Mode64Bit; unless the
// command line asked to leave the registry alone (/NR), CREATEKEY, SETKEYVALUE
// and DELETEVALUE; then always DELETEKEY.
void RunRegistrySteps(UninstallRun& run);

// The product's own entry in the list of installed programs, as the installer writes it.
inline constexpr const char* UninstallListKey = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL";

}  // namespace unin
