// Registry primitives and the four registry steps on the fake machine.
#include <gtest/gtest.h>

#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/registry.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"

using namespace unin;

namespace {

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        ResetUninstallerState(urun);
        UseRegistryView32(urun);
    }
    bool keyIn(RegView view, const std::string& key, RegRoot root = HKEY_LOCAL_MACHINE_) {
        return machine.regOpenKey(root, key, view) == 0;
    }
    RegValue value(RegView view, const std::string& key, const std::string& name) {
        RegValue v;
        v.type = 0;
        machine.regQueryValue(HKEY_LOCAL_MACHINE_, key, name, view, v);
        return v;
    }
    void setText(RegView view, const std::string& key, const std::string& name, const std::string& text) {
        machine.regCreateKey(HKEY_LOCAL_MACHINE_, key, view);
        RegValue v;
        v.data = text;
        machine.regSetValue(HKEY_LOCAL_MACHINE_, key, name, view, v);
    }
    FakeMachine machine;
};

// Each mode is a row of two views: 0 keeps both views 32-bit, 1 keeps both 64-bit, and 2 gives the
// 32-bit view by mode but the 64-bit view for the product.
TEST_F(Registry, ViewsFollowTheProductsMode) {
    struct Case {
        int mode;
        RegView byMode, forProduct;
    } cases[] = {{0, RegView::View32, RegView::View32},
                 {1, RegView::View64, RegView::View64},
                 {2, RegView::View32, RegView::View64}};
    // The by-mode view and write mask are checked before SetRegistryViewForProduct runs, because
    // that call changes the current view. For mode 2 the write mask is 0x3F, following View32,
    // while the read mask is 0x20119, following View64.
    for (const Case& c : cases) {
        urun.Mode64Bit = c.mode;
        SetRegistryViewByMode(urun);
        EXPECT_EQ(CurrentRegView(urun), c.byMode) << c.mode;
        EXPECT_EQ(urun.RegWriteAccess, c.byMode == RegView::View64 ? 0x13F : 0x3F);
        SetRegistryViewForProduct(urun);
        EXPECT_EQ(CurrentRegView(urun), c.forProduct) << c.mode;
        EXPECT_EQ(urun.RegReadAccess, c.forProduct == RegView::View64 ? 0x20119 : 0x20019);
    }
}

// At least two percent signs anywhere make the text expandable, even when they are adjacent as in
// "%%". A single one, as in "100%", stays REG_SZ.
TEST_F(Registry, TextWithTwoPercentSignsIsWrittenExpandable) {
    struct Case {
        const char* data;
        std::uint32_t type;
    } cases[] = {
        {"%SystemRoot%\\x.exe", REG_EXPAND_SZ_}, {"100%", REG_SZ_}, {"plain", REG_SZ_}, {"%%", REG_EXPAND_SZ_}};
    // The key is made once in View32 because WriteRegValue fails on a missing key, as the last
    // check shows. Every case overwrites the same value "V".
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\X", RegView::View32);
    for (const Case& c : cases) {
        // The type is an in/out argument that WriteRegValue rewrites, so it is set back to REG_SZ_
        // before each case.
        std::uint32_t type = REG_SZ_;
        EXPECT_EQ(WriteRegValue(urun, HKEY_LOCAL_MACHINE_, "SOFTWARE\\X", "V", RegData::ofText(c.data), type), 0);
        EXPECT_EQ(type, c.type) << c.data;
        RegValue v = value(RegView::View32, "SOFTWARE\\X", "V");
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.data, c.data);
    }
    // The key must exist.
    std::uint32_t type = REG_SZ_;
    EXPECT_NE(WriteRegValue(urun, HKEY_LOCAL_MACHINE_, "SOFTWARE\\Missing", "V", RegData::ofText("x"), type), 0);
}

// Three value types are planted beside each other to show which ones ReadRegValue turns into text.
TEST_F(Registry, ReadingTextsNumbersAndOtherTypes) {
    setText(RegView::View32, "SOFTWARE\\X", "S", "hello");
    RegValue d;
    d.type = REG_DWORD_;
    d.dword = 0xFFFFFFFFu;
    machine.regSetValue(HKEY_LOCAL_MACHINE_, "SOFTWARE\\X", "D", RegView::View32, d);
    RegValue b;
    b.type = REG_BINARY_;
    b.data = "ab";
    machine.regSetValue(HKEY_LOCAL_MACHINE_, "SOFTWARE\\X", "B", RegView::View32, b);

    // Each read leaves its status in RegReadStatus and its text in RegValueRead rather than
    // returning them.
    ReadRegValue(urun, HKEY_LOCAL_MACHINE_, "SOFTWARE\\X", "S");
    EXPECT_EQ(urun.RegReadStatus, 0);
    EXPECT_EQ(urun.RegValueRead.asText(), "hello");
    ReadRegValue(urun, HKEY_LOCAL_MACHINE_, "SOFTWARE\\X", "D");
    // The DWORD holding 0xFFFFFFFF is read as signed text, giving "-1".
    EXPECT_EQ(urun.RegValueRead.asText(), "-1");
    // A binary value is not read and its status is -1. The "-1" expected next is the text kept
    // from the DWORD read just before.
    ReadRegValue(urun, HKEY_LOCAL_MACHINE_, "SOFTWARE\\X", "B");
    EXPECT_EQ(urun.RegReadStatus, -1);
    EXPECT_EQ(urun.RegValueRead.asText(), "-1");   // left as it was
    ReadRegValue(urun, HKEY_LOCAL_MACHINE_, "SOFTWARE\\X", "None");
    EXPECT_EQ(urun.RegReadStatus, ERROR_FILE_NOT_FOUND_);
    EXPECT_TRUE(RegValueExists(urun, HKEY_LOCAL_MACHINE_, "SOFTWARE\\X", "S"));
    EXPECT_FALSE(RegValueExists(urun, HKEY_LOCAL_MACHINE_, "SOFTWARE\\X", "None"));
    EXPECT_TRUE(RegKeyExists(urun, HKEY_LOCAL_MACHINE_, "SOFTWARE\\X"));
    // Existence checks follow the current view, so a key made only in View32 is not found once the
    // 64-bit view is chosen.
    UseRegistryView64(urun);
    EXPECT_FALSE(RegKeyExists(urun, HKEY_LOCAL_MACHINE_, "SOFTWARE\\X"));
}

// A root is recognized case-insensitively and only as the whole first component. Without one, the
// entry falls to HKEY_LOCAL_MACHINE with its path kept whole, and only HKEY_CLASSES_ROOT raises
// ClassesChanged.
TEST_F(Registry, EntryRootsAndTheClassesFlag) {
    struct Case {
        const char* path;
        RegRoot root;
        const char* rest;
        bool classes;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\A", HKEY_LOCAL_MACHINE_, "SOFTWARE\\A", false},
        {"hkey_current_user\\Software\\B", HKEY_CURRENT_USER_, "Software\\B", false},
        {"HKEY_CLASSES_ROOT\\.abc", HKEY_CLASSES_ROOT_, ".abc", true},
        {"HKEY_USERS\\.DEFAULT\\X", HKEY_USERS_, ".DEFAULT\\X", false},
        {"SOFTWARE\\NoRoot", HKEY_LOCAL_MACHINE_, "SOFTWARE\\NoRoot", false},
        // A root name further on is a key name, never a jump to that root.
        {"HKEY_CURRENT_USER\\Software\\Backup\\HKEY_LOCAL_MACHINE\\SOFTWARE\\VictimVendor", HKEY_CURRENT_USER_,
         "Software\\Backup\\HKEY_LOCAL_MACHINE\\SOFTWARE\\VictimVendor", false},
        {"SOFTWARE\\X\\HKEY_CLASSES_ROOT\\.abc", HKEY_LOCAL_MACHINE_, "SOFTWARE\\X\\HKEY_CLASSES_ROOT\\.abc", false},
        {"HKEY_USERSX\\A", HKEY_LOCAL_MACHINE_, "HKEY_USERSX\\A", false}};
    for (const Case& c : cases) {
        // The flag is cleared before each case so that each expectation sees only that entry's
        // effect.
        urun.ClassesChanged = false;
        // The path is copied because ResolveEntryRoot rewrites it in place to the part after the
        // root.
        std::string path = c.path;
        EXPECT_EQ(ResolveEntryRoot(urun, path), c.root) << c.path;
        EXPECT_EQ(path, c.rest);
        EXPECT_EQ(urun.ClassesChanged, c.classes);
    }
}

// The list names the parent before its child. Working from the last entry removes Tool first, so
// Maker is empty when its turn comes. SOFTWARE, which is not listed, stays.
TEST_F(Registry, DeleteKeysGoesLastEntryFirst) {
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Maker\\Tool", RegView::View32);
    urun.DeleteKeyList = {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker", 0}, {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Tool", 0}};
    DeleteRegistryKeys(urun);
    EXPECT_FALSE(keyIn(RegView::View32, "SOFTWARE\\Maker\\Tool"));
    EXPECT_FALSE(keyIn(RegView::View32, "SOFTWARE\\Maker"));
    EXPECT_TRUE(keyIn(RegView::View32, "SOFTWARE"));

    // A key that still has subkeys stays, even beside a sibling named alike.
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Maker\\Kept", RegView::View32);
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Maker Two", RegView::View32);
    urun.DeleteKeyList = {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker", 0}};
    // Only the subkey is checked afterwards. Its surviving shows that Maker was not removed with
    // its contents.
    DeleteRegistryKeys(urun);
    EXPECT_TRUE(keyIn(RegView::View32, "SOFTWARE\\Maker\\Kept"));
}

TEST_F(Registry, NoRegistrySwitchStillRemovesTheProductsUninstallEntry) {
    const std::string product = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\Tool";
    const std::string mixed = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other";
    // Mode 2 puts the product's entry in the 64-bit view and ordinary entries in the 32-bit view.
    // The product key is therefore planted only in View64.
    urun.Mode64Bit = 2;
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, product, RegView::View64);
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, mixed, RegView::View32);
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Maker", RegView::View32);
    setText(RegView::View32, "SOFTWARE\\Keep", "Old", "x");
    urun.DeleteKeyList = {{"HKEY_LOCAL_MACHINE\\" + product, 0}, {"HKEY_LOCAL_MACHINE\\" + mixed, 0},
                     {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker", 0}};
    urun.CreateKeyList = {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Made", 0}};
    // The fields used here are key, name, data, type, condition, source file, line in that file,
    // and a view marker of 0, 32 or 64. NoConditionMarker writes without any condition.
    urun.SetValueList = {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Keep", "New", "1", "STRING", NoConditionMarker, "", 0, 0}};
    urun.DeleteValueList = {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Keep", "Old", 0}};
    urun.UninstQuestion.NOREGISTRYPROCESS = true;
    RunRegistrySteps(urun);
    EXPECT_FALSE(keyIn(RegView::View64, product));
    EXPECT_TRUE(keyIn(RegView::View32, mixed));   // spelled otherwise: an ordinary key
    EXPECT_TRUE(keyIn(RegView::View32, "SOFTWARE\\Maker"));
    EXPECT_FALSE(keyIn(RegView::View32, "SOFTWARE\\Made"));
    // Type 0 means "New" was never written, so the set step did not run under the switch.
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\Keep", "New").type, 0u);
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\Keep", "Old").data, "x");
}

TEST_F(Registry, WithoutTheSwitchEveryStepRunsInTheEntrysView) {
    const std::string product = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\Tool";
    urun.Mode64Bit = 2;
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, product, RegView::View64);
    // Keys are planted in both views so each expectation shows which view a step acted in.
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, product, RegView::View32);
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Maker", RegView::View32);
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Maker", RegView::View64);
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Wide", RegView::View64);
    setText(RegView::View64, "SOFTWARE\\Keep", "Old", "x");
    // A marker of 0 uses the mode's view, while 64 forces the 64-bit view whatever the mode.
    urun.DeleteKeyList = {{"HKEY_LOCAL_MACHINE\\" + product, 0}, {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker", 0},
                     {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wide", 64}};
    urun.CreateKeyList = {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Made", 64}};
    urun.DeleteValueList = {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Keep", "Old", 64}};
    RunRegistrySteps(urun);
    // Mode 2: entries without a marker in the 32-bit view, the product's entry in the 64-bit one.
    EXPECT_FALSE(keyIn(RegView::View64, product));
    EXPECT_TRUE(keyIn(RegView::View32, product));
    EXPECT_FALSE(keyIn(RegView::View32, "SOFTWARE\\Maker"));
    EXPECT_TRUE(keyIn(RegView::View64, "SOFTWARE\\Maker"));
    EXPECT_FALSE(keyIn(RegView::View64, "SOFTWARE\\Wide"));
    EXPECT_TRUE(keyIn(RegView::View64, "SOFTWARE\\Made"));
    EXPECT_EQ(value(RegView::View64, "SOFTWARE\\Keep", "Old").type, 0u);
    EXPECT_EQ(CurrentRegView(urun), RegView::View32);   // back to the view by mode
}

TEST_F(Registry, ConditionalValuesAreWrittenOnlyOverAMatchingValue) {
    setText(RegView::View32, "SOFTWARE\\C", "Match", "OldFile.Document");
    setText(RegView::View32, "SOFTWARE\\C", "Other", "Something");
    RegValue d;
    d.type = REG_DWORD_;
    d.dword = 150;
    machine.regSetValue(HKEY_LOCAL_MACHINE_, "SOFTWARE\\C", "Num", RegView::View32, d);
    // A condition is met only when the value exists and its current text holds the condition text,
    // as "OldFile" does in "OldFile.Document". "Absent" therefore stays unwritten.
    urun.SetValueList = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\C", "Match", "new", "STRING", "OldFile", "", 0, 0},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\C", "Other", "new", "STRING", "OldFile", "", 0, 0},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\C", "Absent", "new", "STRING", "OldFile", "", 0, 0},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\C", "Num", "7.6", "DWORD", "15", "", 0, 0},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\C", "Odd", "x", "BINARY", NoConditionMarker, "", 0, 0},
    };
    SetRegistryValues(urun);
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\C", "Match").data, "new");
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\C", "Other").data, "Something");
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\C", "Absent").type, 0u);
    RegValue n = value(RegView::View32, "SOFTWARE\\C", "Num");
    EXPECT_EQ(n.type, REG_DWORD_);
    EXPECT_EQ(n.dword, 8u);   // "150" holds "15"; 7.6 rounds to 8
    // A BINARY entry is not written even without a condition.
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\C", "Odd").type, 0u);
}

// Line numbers count from 1, and the text is trimmed of surrounding blanks. Asking past the end
// gives the last line, an empty file gives empty text, and a missing file falls back to the
// entry's own data. Keys without a root land under HKEY_LOCAL_MACHINE.
TEST_F(Registry, DataFromASourceFileLine) {
    machine.putFile("C:\\src\\three.txt", "first\r\n  second  \r\nthird\r\n");
    machine.putFile("C:\\src\\empty.txt", "");
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\F", RegView::View32);
    urun.SetValueList = {
        {"SOFTWARE\\F", "Two", "dflt", "STRING", NoConditionMarker, "C:\\src\\three.txt", 2, 0},
        {"SOFTWARE\\F", "Five", "dflt", "STRING", NoConditionMarker, "C:\\src\\three.txt", 5, 0},
        {"SOFTWARE\\F", "Empty", "dflt", "STRING", NoConditionMarker, "C:\\src\\empty.txt", 1, 0},
        {"SOFTWARE\\F", "Missing", "dflt", "STRING", NoConditionMarker, "C:\\src\\none.txt", 1, 0},
    };
    SetRegistryValues(urun);
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\F", "Two").data, "second");
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\F", "Five").data, "third");
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\F", "Empty").data, "");
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\F", "Missing").data, "dflt");
}

TEST_F(Registry, TheLoggedOnUsersHiveIsReachedWhileActingAsThatUser) {
    int begun = 0, ended = 0;
    // The hooks set and clear ActingAsUser themselves so the code under test sees the state they
    // would produce, while the counters record each call.
    urun.ActAsUser.begin = [&] {
        ++begun;
        urun.ActingAsUser = true;
    };
    urun.ActAsUser.end = [&] {
        ++ended;
        urun.ActingAsUser = false;
    };
    urun.ActForLoggedOnUser = true;
    CreateRegKey(urun, "Software\\U", HKEY_CURRENT_USER_);   // the hive cannot be opened: the own HKCU
    EXPECT_EQ(machine.regOpenKey(HKEY_CURRENT_USER_, "Software\\U", RegView::View32), 0);
    CreateRegKey(urun, "SOFTWARE\\M", HKEY_LOCAL_MACHINE_);
    // One begin and one end in total means only the HKEY_CURRENT_USER call acted as the user. The
    // HKEY_LOCAL_MACHINE call left the hooks alone.
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    // Acting already begun elsewhere still ends with the operation.
    urun.ActingAsUser = true;
    // With acting already on, no second begin happens, yet the end hook still runs, raising ended
    // to 2.
    RegKeyExists(urun, HKEY_CURRENT_USER_, "Software\\U");
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 2);
}

}  // namespace

namespace {

// DWORD data keep their 32-bit pattern; a number outside 32 bits is no DWORD
// and its entry is skipped, never written as another number.
TEST_F(Registry, DwordDataKeepTheirUnsignedPattern) {
    // Signed and unsigned spellings of one bit pattern give the same DWORD: "-1" and "4294967295"
    // both give 0xFFFFFFFF. Fractions and trailing words are dropped to the leading number, as
    // "12.5" gives 12 and "7 apples" gives 7. Anything outside 32 bits leaves no value.
    struct Case {
        const char* data;
        bool written;
        std::uint32_t dword;
    } cases[] = {{"4294967295", true, 0xFFFFFFFFu}, {"-1", true, 0xFFFFFFFFu},   {"2147483648", true, 0x80000000u},
                 {"-2147483648", true, 0x80000000u}, {"12.5", true, 12u},        {"7 apples", true, 7u},
                 {"4294967296", false, 0},           {"-2147483649", false, 0}, {"1e20", false, 0}};
    for (const Case& c : cases) {
        // The key is deleted and made again each round so that a skipped entry shows as no value
        // rather than the previous case's.
        machine.regDeleteKey(HKEY_LOCAL_MACHINE_, "SOFTWARE", "Dw", RegView::View32);
        machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Dw", RegView::View32);
        urun.SetValueList = {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Dw", "N", c.data, "DWORD", NoConditionMarker, "", 0, 32}};
        SetRegistryValues(urun);
        RegValue v = value(RegView::View32, "SOFTWARE\\Dw", "N");
        EXPECT_EQ(v.type == REG_DWORD_, c.written) << c.data;
        if (c.written) {
            EXPECT_EQ(v.dword, c.dword) << c.data;
        }
    }
    // A condition is compared by the same pattern.
    urun.SetValueList = {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Dw", "N", "5", "DWORD", "4294967295", "", 0, 32}};
    RegValue ffff;
    ffff.type = REG_DWORD_;
    ffff.dword = 0xFFFFFFFFu;
    machine.regSetValue(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Dw", "N", RegView::View32, ffff);
    SetRegistryValues(urun);
    EXPECT_EQ(value(RegView::View32, "SOFTWARE\\Dw", "N").dword, 5u);
}

// Two keys share the tail "SOFTWARE\VictimVendor", one under each root. Only the HKEY_CURRENT_USER
// entry may go, because the inner root name is just a key name.
TEST_F(Registry, ARootNameInsideTheKeyPathDeletesNothingUnderThatRoot) {
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\VictimVendor", RegView::View32);
    machine.regCreateKey(HKEY_CURRENT_USER_, "Software\\Backup\\HKEY_LOCAL_MACHINE\\SOFTWARE\\VictimVendor",
                         RegView::View32);
    urun.DeleteKeyList = {{"HKEY_CURRENT_USER\\Software\\Backup\\HKEY_LOCAL_MACHINE\\SOFTWARE\\VictimVendor", 0}};
    DeleteRegistryKeys(urun);
    // keyIn defaults to HKEY_LOCAL_MACHINE, so this checks that the machine-wide key survives.
    EXPECT_TRUE(keyIn(RegView::View32, "SOFTWARE\\VictimVendor"));
    EXPECT_FALSE(keyIn(RegView::View32, "Software\\Backup\\HKEY_LOCAL_MACHINE\\SOFTWARE\\VictimVendor",
                       HKEY_CURRENT_USER_));
}

}  // namespace
