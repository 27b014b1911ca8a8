// Scheduled-task operations, the task items, access and account rights at
// uninstall, on the fake machine's scheduler and policy.
#include <gtest/gtest.h>

#include "uninstaller/accessrights.h"
#include "uninstaller/checks.h"
#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/loggedonuser.h"
#include "uninstaller/registry.h"
#include "uninstaller/rights.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"
#include "uninstaller/tasks.h"

using namespace unin;

namespace {

// OsMajor 10 lets task items run; OsMajor 5 later stops them. The clock at 09:07 feeds the ids
// checked in CreatesADailyProgramTask.
class Tasks : public ::testing::Test {
protected:
    void SetUp() override {
        ResetUninstallerState(urun);
        urun.OsPlatform = 2;
        urun.OsMajor = 10;
        urun.TempFolderPath = "C:\\Windows\\Temp";
        machine.exePath = "C:\\Windows\\Temp\\QVLUninstall.exe";
        machine.now = {2026, 5, 1, 9, 7, 0};
    }
    // A daily task whose action line carries an argument, so the working directory must be cut
    // from it. The folder is a parameter so cases can nest it deeper.
    TaskRecord daily(const std::string& folder = "\\QVL E2E") {
        TaskRecord r;
        r.TASKNAME = "Nightly";
        r.TASKFOLDER = folder;
        r.LOGONTYPE = 3;
        r.TRIGGERTYPE = 2;
        r.TRIGGERSTARTTIME = "2026-05-01T08:00:00";
        r.ACTIONTYPE = 0;
        r.ACTIONEXE = "C:\\QVL\\app.exe /run";
        return r;
    }
    // Returns null when either the folder or the task in it is missing.
    const FakeMachine::FakeTask* task(const std::string& folder, const std::string& name) {
        FakeMachine::FakeFolder* f = machine.taskFolder(folder);
        if (!f) return nullptr;
        for (const auto& t : f->tasks)
            if (t.name == name) return &t;
        return nullptr;
    }
    // A task, with every folder on its way.
    void plantTask(const std::string& folder, const std::string& name) {
        // Every prefix that ends before a backslash or at the end is created if absent, so "\QVL
        // E2E\Deep" gives "\QVL E2E" and then "\QVL E2E\Deep". Starting at 1 means the root is
        // only created when the folder is "\" itself.
        for (std::size_t i = 1; i <= folder.size(); ++i)
            if ((i == folder.size() || folder[i] == '\\') && !machine.taskFolder(folder.substr(0, i)))
                machine.taskFolders.push_back({folder.substr(0, i), {}});
        machine.taskFolder(folder)->tasks.push_back({name, {}, false});
    }
    FakeMachine machine;
};

TEST_F(Tasks, CreatesADailyProgramTask) {
    TaskRecord r = daily();
    // 1 is full success. The cases below also show 2 when some step is only partly applied, and 0
    // on failure.
    EXPECT_EQ(CreateScheduledTask(r), 1);
    const FakeMachine::FakeTask* t = task("\\QVL E2E", "Nightly");
    ASSERT_TRUE(t);
    const auto& p = t->properties;
    EXPECT_EQ(p.at("Trigger"), "2");
    EXPECT_EQ(p.at("Trigger.DaysInterval"), "1");
    // Trigger and principal ids come from the machine clock: 2026-05-01 09:07 gives 20260501-0907.
    EXPECT_EQ(p.at("Trigger.Id"), "T20260501-0907");
    EXPECT_EQ(p.at("Principal.Id"), "P20260501-0907");
    EXPECT_EQ(p.at("RegistrationInfo.Author"), "QVLUninstall");
    EXPECT_EQ(p.at("Action.Path"), "C:\\QVL\\app.exe /run");
    // The working directory is ProgramFolderOf applied to ACTIONEXE, which drops both the argument
    // and the file name.
    EXPECT_EQ(p.at("Action.WorkingDirectory"), "C:\\QVL");
    EXPECT_EQ(p.at("Settings.Priority"), "7");
    // Without RUNELEVATED no run level is written at all.
    EXPECT_EQ(p.count("Principal.RunLevel"), 0u);
    EXPECT_EQ(machine.taskCalls.back(), "Register \\QVL E2E\\Nightly omitted  3");
}

TEST_F(Tasks, CreationCases) {
    struct Case {
        const char* name;
        std::function<void(TaskRecord&, FakeMachine&)> setup;
        int result;
        bool registered;
        bool folderLeft;
    } cases[] = {
        // What Wine answers: the logon type and run level are not implemented.
        {"partial", [](TaskRecord& r, FakeMachine& m) { m.notImplemented = {"Principal.LogonType"}; }, 2, true, true},
        {"logon type 7", [](TaskRecord& r, FakeMachine&) { r.LOGONTYPE = 7; }, 0, false, false},
        {"logon type 7, task already there",
         [this](TaskRecord& r, FakeMachine&) {
             r.LOGONTYPE = 7;
             plantTask("\\QVL E2E", "Nightly");
         },
         1, true, true},
        {"elevated retry",
         [](TaskRecord& r, FakeMachine& m) {
             m.refuseElevated = true;
             r.RUNELEVATED = r.RUNELEVATEDCREATEANYWAY = true;
         },
         1, true, true},
        {"elevated refused",
         [](TaskRecord& r, FakeMachine& m) {
             m.refuseElevated = true;
             r.RUNELEVATED = true;
         },
         0, false, false},
        {"no retry after a partial step",
         [](TaskRecord& r, FakeMachine& m) {
             m.refuseElevated = true;
             m.notImplemented = {"Settings.WakeToRun"};
             r.RUNELEVATED = r.RUNELEVATEDCREATEANYWAY = true;
         },
         0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a scheduler with only the root folder and every fault cleared, so
        // nothing from an earlier case carries over.
        machine.taskFolders = {{"\\", {}}};
        machine.notImplemented.clear();
        machine.refuseElevated = false;
        // Two levels deep, so a failed case can show whether the parent folder created for it,
        // \QVL E2E, is removed again.
        TaskRecord r = daily("\\QVL E2E\\Sub");
        // The already-there case plants its task in \QVL E2E, so its record must point at that
        // folder.
        if (std::string(c.name).find("already") != std::string::npos) r.TASKFOLDER = "\\QVL E2E";
        c.setup(r, machine);
        EXPECT_EQ(CreateScheduledTask(r), c.result);
        EXPECT_EQ(task(r.TASKFOLDER, "Nightly") != nullptr, c.registered);
        // After a 0 result the folders created for the task are gone. A partial result or an
        // already existing task leaves them.
        EXPECT_EQ(machine.taskFolder("\\QVL E2E") != nullptr, c.folderLeft);
        if (std::string(c.name) == "elevated retry") {
            // The retry drops elevation by registering with run level 0.
            EXPECT_EQ(task(r.TASKFOLDER, "Nightly")->properties.at("Principal.RunLevel"), "0");
        }
    }
}

TEST_F(Tasks, MonthlyTriggersAndOtherKinds) {
    TaskRecord r = daily();
    r.TRIGGERTYPE = 4;
    EXPECT_EQ(CreateScheduledTask(r), 1);
    EXPECT_EQ(r.TRIGGERMONTHSOFYEAR, 4095);
    EXPECT_EQ(task("\\QVL E2E", "Nightly")->properties.at("Trigger.MonthsOfYear"), "4095");
    r = daily();
    r.TRIGGERTYPE = 5;
    EXPECT_EQ(CreateScheduledTask(r), 1);
    EXPECT_EQ(task("\\QVL E2E", "Nightly")->properties.at("Trigger.MonthsOfYear"), "0");
    r = daily();
    r.TRIGGERTYPE = -1;
    r.ACTIONTYPE = 7;
    r.ACTIONSHOWMSGTEXT = "Hello";
    EXPECT_EQ(CreateScheduledTask(r), 1);
    const auto& p = task("\\QVL E2E", "Nightly")->properties;
    EXPECT_EQ(p.count("Trigger"), 0u);
    EXPECT_EQ(p.at("Action.Title"), "Nightly");
}

TEST_F(Tasks, Running) {
    plantTask("\\QVL E2E", "Nightly");
    struct Case {
        int session, flags;
        const char* call;
        int sessionAfter, flagsAfter;
    } cases[] = {
        {-1, 0, "RunEx \\QVL E2E\\Nightly p 4 1 ", 1, 4},
        {-99, 0, "Run \\QVL E2E\\Nightly p", -99, 0},
        {2, 1, "RunEx \\QVL E2E\\Nightly p 5 2 ", 2, 5},
        {-5, 2, "RunEx \\QVL E2E\\Nightly p 2 -5 ", -5, 2},
    };
    for (const Case& c : cases) {
        // RunScheduledTask takes session and flags by reference and writes back what it used.
        int s = c.session, f = c.flags;
        EXPECT_TRUE(RunScheduledTask("Nightly", "\\QVL E2E", "p", s, f, ""));
        // Session -1 becomes 1 with flag 4 added. -99 calls plain Run and leaves both values.
        // Session 2 adds 4 to flags 1, giving 5. Session -5 goes to RunEx as given, with flags 2
        // kept.
        EXPECT_EQ(machine.taskCalls.back(), c.call);
        EXPECT_EQ(s, c.sessionAfter);
        EXPECT_EQ(f, c.flagsAfter);
    }
    int s = -1, f = 0;
    EXPECT_FALSE(RunScheduledTask("Missing", "\\QVL E2E", "", s, f, ""));
    machine.notImplemented = {"RunEx"};
    s = -1;
    // With RunEx unavailable, a run with session -1 fails instead of falling back to Run.
    EXPECT_FALSE(RunScheduledTask("Nightly", "\\QVL E2E", "", s, f, ""));
}

TEST_F(Tasks, Deleting) {
    struct Case {
        const char* name;
        const char* folder;
        bool noStop;
        bool result;
        std::vector<std::string> left;   // "folder|task" still there
        bool folderGone;                 // \QVL E2E went
    } cases[] = {
        {"Nightly", "\\QVL E2E", false, true, {"\\QVL E2E|Other", "\\QVL Sentinel|Keep"}, false},
        {"Nightly", "\\microsoft\\windows\\x", false, false, {"\\Microsoft\\Windows\\X|Nightly"}, false},
        {"*.*", "\\", false, false, {"\\QVL E2E|Nightly", "\\|Root"}, false},
        {"*.*", " \\\\ ", false, false, {"\\QVL E2E|Nightly", "\\|Root"}, false},
        // This folder's tasks only: the folder stays while a subfolder holds tasks.
        {" *.* ", "\\QVL E2E", true, true, {"\\QVL E2E\\Deep|D", "\\QVL Sentinel|Keep", "\\|Root"}, false},
        {"*.*<recursive>", "\\QVL E2E", false, true,
         {"\\QVL Sentinel|Keep", "\\|Root", "\\Microsoft\\Windows\\X|Nightly"}, true},
        {"*.*", "\\Microsoft\\Windows\\X", false, false, {"\\Microsoft\\Windows\\X|Nightly"}, false},
        {"Missing", "\\QVL E2E", false, false, {"\\QVL E2E|Nightly"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.folder);
        // Every case rebuilds the same tree, because each deletion changes it.
        machine.taskFolders = {{"\\", {}}};
        plantTask("\\", "Root");
        plantTask("\\QVL E2E", "Nightly");
        plantTask("\\QVL E2E", "Other");
        plantTask("\\QVL E2E\\Deep", "D");
        plantTask("\\QVL Sentinel", "Keep");
        plantTask("\\Microsoft\\Windows\\X", "Nightly");
        EXPECT_EQ(DeleteScheduledTask(c.name, c.folder, c.noStop), c.result);
        for (const std::string& l : c.left) {
            std::size_t bar = l.find('|');
            EXPECT_TRUE(task(l.substr(0, bar), l.substr(bar + 1))) << l;
        }
        EXPECT_EQ(machine.taskFolder("\\QVL E2E") == nullptr, c.folderGone);
    }
    // The last task of a folder takes the folder with it.
    machine.taskFolders = {{"\\", {}}};
    plantTask("\\QVL E2E\\Sub", "Nightly");
    EXPECT_TRUE(DeleteScheduledTask("Nightly", "\\QVL E2E\\Sub", false));
    // Removing the last task takes Sub and then its empty parent \QVL E2E, deepest first, so only
    // the root remains.
    EXPECT_EQ(machine.taskFolders.size(), 1u);
    EXPECT_EQ(machine.taskCalls.back(), "DeleteFolder \\QVL E2E");
}

TEST_F(Tasks, WineAnswersLeaveCreationAndDeletionWorking) {
    // Wine: logon type, run level, Run, RunEx and Stop are not implemented, and
    // task lists count 0.
    machine.notImplemented = {"Principal.LogonType", "Principal.RunLevel", "Run", "RunEx", "Stop"};
    machine.listsCountZero = true;
    TaskRecord r = daily();
    // Both not-implemented principal settings still leave a registered task, reported as partial
    // with 2.
    EXPECT_EQ(CreateScheduledTask(r), 2);
    ASSERT_TRUE(task("\\QVL E2E", "Nightly"));
    // Deletion succeeds even though Stop is unavailable and task lists report zero entries.
    EXPECT_TRUE(DeleteScheduledTask("Nightly", "\\QVL E2E", false));
    EXPECT_FALSE(machine.taskFolder("\\QVL E2E"));
}

// ---- the task items and rights of the sequence ----

TEST_F(Tasks, TaskItemsInThreePasses) {
    auto item = [](const char* kind, const std::string& lines, int appliesTo = 0) {
        return TaskItem{kind, lines, appliesTo, 0};
    };
    urun.TaskItemList = {
        item("UNINSTALLDELETE", "\r\nTASKNAME:Old\r\nTASKFOLDER:\\QVL E2E\r\nNOSTOP:1"),
        item("UNINSTALLRUN", "\r\nTASKNAME:Cleanup\r\nTASKFOLDER:\\QVL E2E"),
        item("UNINSTALLCREATE", "\r\nTASKNAME:Cleanup\r\nTASKFOLDER:\\QVL E2E\r\nLOGONTYPE:3\r\nTRIGGERTYPE:1"
                                "\r\nACTIONTYPE:0\r\nACTIONEXE:C:\\QVL\\clean.exe"),
        item("CREATE", "\r\nTASKNAME:Installer's own\r\nTASKFOLDER:\\QVL E2E"),
        item("uninstalldelete", "\r\nTASKNAME:ForUsers\r\nTASKFOLDER:\\QVL E2E", 2),
    };
    plantTask("\\QVL E2E", "Old");
    plantTask("\\QVL E2E", "ForUsers");
    urun.UserIsAdmin = true;
    // One call handles the whole list in separate passes over it.
    ProcessTaskItems(urun);
    std::vector<std::string> calls;
    for (const std::string& c : machine.taskCalls)
        if (c.rfind("CreateFolder", 0) != 0) calls.push_back(c);
    // Create runs first, then run, then delete, even though the delete item comes first in the
    // list. The installer's own CREATE item is not acted on.
    EXPECT_EQ(calls, (std::vector<std::string>{"Register \\QVL E2E\\Cleanup omitted  3", "Run \\QVL E2E\\Cleanup ",
                                               "Delete \\QVL E2E\\Old"}));
    // The item with appliesTo 2 leaves its task in place, even with UserIsAdmin set.
    EXPECT_TRUE(task("\\QVL E2E", "ForUsers"));
    EXPECT_FALSE(task("\\QVL E2E", "Installer's own"));

    // Windows XP: no task is touched.
    machine.taskCalls.clear();
    urun.OsMajor = 5;
    // With OsMajor 5 ProcessTaskItems makes no scheduler call at all.
    ProcessTaskItems(urun);
    EXPECT_TRUE(machine.taskCalls.empty());
}

TEST_F(Tasks, AccessRightsHelper) {
    // Each line is an argument string for the helper. The true flag marks the line that needs the
    // logged-on user.
    urun.AclLineList = {{"-on HKEY_CURRENT_USER\\Software\\X -ot reg", false}, {"-on C:\\QVL -ot file", false},
                   {"-on C:\\Shared -ot file", true}};
    // Nothing bundled: a helper another program put in Temp never runs.
    machine.putFile("C:\\Windows\\Temp\\QVL-SetACL.exe", "planted");
    // Without the helper among the resources nothing is started, even though a file already sits
    // at the helper's Temp path.
    RestoreAccessRights(urun);
    EXPECT_TRUE(machine.started.empty());

    // Bundled: quoted, hidden, one run per line; the <IMP> line needs the user.
    machine.resources[{10, 10}] = "MZ helper";
    RestoreAccessRights(urun);
    // Not acting for a user, the flagged line is skipped, leaving two runs.
    ASSERT_EQ(machine.started.size(), 2u);
    EXPECT_EQ(machine.started[0].commandLine,
              "\"C:\\Windows\\Temp\\QVL-SetACL.exe\" -on HKEY_CURRENT_USER\\Software\\X -ot reg");
    EXPECT_EQ(machine.started[1].commandLine, "\"C:\\Windows\\Temp\\QVL-SetACL.exe\" -on C:\\QVL -ot file");
    EXPECT_EQ(machine.started[0].show, SW_HIDE_);
    // The extracted helper is deleted once its lines have run.
    EXPECT_FALSE(machine.exists("C:\\Windows\\Temp\\QVL-SetACL.exe"));

    // Acting for the logged-on user: the user's lines run with the user's token
    // from the user's Temp folder.
    machine.started.clear();
    machine.processes = {{9, "C:\\Windows\\explorer.exe"}};
    machine.processUser[9] = "ann";
    machine.users["ann"] = {"C:\\Users\\ann", {{"TMP", "C:\\Users\\ann\\Temp"}}};
    machine.specialFolders[40] = "C:\\Users\\admin";
    machine.createFolder("C:\\Users\\ann");
    machine.createFolder("C:\\Users\\ann\\Temp");
    // Takes the token of the owner of process 9, the explorer.exe run by ann.
    ASSERT_TRUE(TakeUserToken(urun, 9));
    urun.ActForLoggedOnUser = true;
    urun.ConsoleUserName = "PC\\ann";
    RestoreAccessRights(urun);
    // Now all three lines run. The HKEY_CURRENT_USER line and the flagged line run as ann, and the
    // C:\QVL line runs with no verb.
    ASSERT_EQ(machine.started.size(), 3u);
    EXPECT_EQ(machine.started[0].verb, "asuser:ann");
    EXPECT_EQ(machine.started[0].commandLine,
              "\"C:\\Users\\ann\\Temp\\QVL-SetACL.exe\" -on HKEY_CURRENT_USER\\Software\\X -ot reg");
    EXPECT_EQ(machine.started[1].verb, "");
    EXPECT_EQ(machine.started[2].verb, "asuser:ann");
    // The copy in the user's Temp folder is removed too.
    EXPECT_FALSE(machine.exists("C:\\Users\\ann\\Temp\\QVL-SetACL.exe"));
}

TEST_F(Tasks, AccountRights) {
    machine.sids["S-1-5-32-545"] = {"BUILTIN", "Users"};
    machine.accounts["BUILTIN\\USERS"] = "sid-users";
    machine.accounts["PC\\ANN"] = "sid-ann";
    machine.rights["sid-ann"] = {"SeBatchLogonRight"};
    urun.RightsList = {{"S-1-5-32-545", true, "SeServiceLogonRight"},
                  {"PC\\ann", false, "SeBatchLogonRight"},
                  {"S-1-5-21-9-9-9-1001", true, "SeServiceLogonRight"}};
    // A SID is turned into a name through sids, then into an account through an upper-case lookup
    // in accounts. true grants the right, false removes it.
    RestoreAccountRights(urun);
    EXPECT_EQ(machine.rights["sid-users"], (std::vector<std::string>{"SeServiceLogonRight"}));
    EXPECT_TRUE(machine.rights["sid-ann"].empty());
    // The unknown SID finds no name, so rights gains no entry for it and SetAccountRight reports
    // false.
    EXPECT_EQ(machine.rights.size(), 2u);   // the unresolvable SID changed nothing
    EXPECT_FALSE(SetAccountRight(true, "S-1-5-21-9-9-9-1001", "SeServiceLogonRight"));
    // Policy is refreshed once for the user and once for the machine, after all rights, through
    // RefreshPolicyEx.
    EXPECT_EQ(machine.policyCalls, (std::vector<std::string>{"RefreshPolicyEx user", "RefreshPolicyEx machine"}));

    // Windows Vista without a service pack: never forced; a missing refresh is an answer.
    machine.policyCalls.clear();
    machine.refreshMissing = true;
    urun.OsMajor = 6;
    urun.OsMinor = 0;
    // On 6.0 the plain RefreshPolicy is used, only the user refresh is called, and the result is
    // 0.
    EXPECT_EQ(RefreshGroupPolicy(urun, true, true), 0);
    EXPECT_EQ(machine.policyCalls, (std::vector<std::string>{"RefreshPolicy user"}));
    // Known right names are matched regardless of case and returned in their usual spelling.
    // Unknown names come back unchanged.
    EXPECT_EQ(CanonicalRightName("seservicelogonright"), "SeServiceLogonRight");
    EXPECT_EQ(CanonicalRightName("Other"), "Other");
}

TEST_F(Tasks, ProgramFolderOfACommand) {
    EXPECT_EQ(ProgramFolderOf("C:\\QVL\\app.exe /run"), "C:\\QVL");
    EXPECT_EQ(ProgramFolderOf("C:\\QVL\\app.exe"), "C:\\QVL");
    // A command with no backslash comes back whole.
    EXPECT_EQ(ProgramFolderOf("app.exe"), "app.exe");
}

}  // namespace
