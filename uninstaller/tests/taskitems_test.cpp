// Scheduled-task items: block parsing, symbolic names, members and times.
#include <gtest/gtest.h>

#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"
#include "uninstaller/taskitems.h"

using namespace unin;

namespace {

// The fixture pins the machine's clock at 2026-05-01 12:00:00, so the relative times in the Times
// test resolve to fixed dates.
class TaskItems : public ::testing::Test {
protected:
    void SetUp() override {
        ResetUninstallerState(urun);
        machine.now = {2026, 5, 1, 12, 0, 0};
    }
    // ResolveTaskTime reads its current time from this machine, as the later change to machine.now
    // shows.
    FakeMachine machine;
};

TEST_F(TaskItems, CreateBlock) {
    urun.ProcessUserName = "PC\\admin";
    const std::string block =
        "\r\nTASKNAME:Nightly Job"
        "\r\nTASKFOLDER:\\Tool"
        "\r\nACTIONTYPE:TASK_ACTION_EXEC"
        "\r\nACTIONEXE:C:\\Tool\\job.exe"
        "\r\nACTIONEXEARGS:/x \"a b\""
        "\r\nLOGONTYPE:TASK_LOGON_INTERACTIVE_TOKEN"
        "\r\nUSERID: current user "
        "\r\nHIDDEN:True"
        "\r\nRUNELEVATED:1"
        "\r\nPRIORITY:THREAD_PRIORITY_BELOW_NORMAL"
        "\r\nTRIGGERTYPE:TASK_TRIGGER_WEEKLY"
        "\r\nTRIGGERDAYSOFWEEK:MONDAY, FRIDAY"
        "\r\nTRIGGERMONTHSOFYEAR:JANUARY,DECEMBER"
        "\r\nTRIGGERDAYSOFMONTH:DAY_1,DAY_31"
        "\r\nTRIGGERSTARTTIME:2026-05-01T08:00:00"
        "\r\nEXECUTIONTIMELIMIT:PT1H"
        "\r\nno separator here"
        "\r\nTASKDESC:\"\""
        "\r\nUNKNOWNKEY:whatever";
    // Each line is split at the given ":" separator into key and value. A line without it and an
    // unknown key are both skipped, and the block still returns true.
    ASSERT_TRUE(ParseTaskItem(urun, block, "CREATE", ":"));
    const TaskRecord& r = urun.CurrentTaskRecord;
    EXPECT_EQ(r.TASKNAME, "Nightly Job");
    EXPECT_EQ(r.TASKFOLDER, "\\Tool");
    // Symbolic names become the Task Scheduler's numbers: TASK_ACTION_EXEC gives 0,
    // TASK_LOGON_INTERACTIVE_TOKEN 3.
    EXPECT_EQ(r.ACTIONTYPE, 0);
    EXPECT_EQ(r.ACTIONEXE, "C:\\Tool\\job.exe");
    // Double quotes are dropped from the value, so /x "a b" arrives as /x a b.
    EXPECT_EQ(r.ACTIONEXEARGS, "/x a b");
    EXPECT_EQ(r.LOGONTYPE, 3);
    // The blanks around " current user " are trimmed and the words are replaced by
    // ProcessUserName.
    EXPECT_EQ(r.USERID, "PC\\admin");
    EXPECT_TRUE(r.HIDDEN);
    EXPECT_TRUE(r.RUNELEVATED);
    EXPECT_EQ(r.PRIORITY, 7);
    EXPECT_EQ(r.TRIGGERTYPE, 3);
    // Lists of names are added as bits: MONDAY 2 plus FRIDAY 32 gives 34, JANUARY 1 plus DECEMBER
    // 2048 gives 2049, DAY_1 1 plus DAY_31 1073741824.
    EXPECT_EQ(r.TRIGGERDAYSOFWEEK, 34);
    EXPECT_EQ(r.TRIGGERMONTHSOFYEAR, 2049);
    EXPECT_EQ(r.TRIGGERDAYSOFMONTH, 1 + 1073741824);
    EXPECT_EQ(r.TRIGGERSTARTTIME, "2026-05-01T08:00:00");
    EXPECT_EQ(r.EXECUTIONTIMELIMIT, "PT1H");
    EXPECT_EQ(r.TASKDESC, "");
    // A key the block never names keeps its default, here 2.
    EXPECT_EQ(r.MULTIPLEINSTANCES, 2);
}

TEST_F(TaskItems, NamesReplaceAnyKeysValue) {
    // With an empty kind names are looked up even for TASKNAME, so the month name May becomes its
    // bit, 16.
    ASSERT_TRUE(ParseTaskItem(urun, "\r\nTASKNAME:May", "", ":"));
    EXPECT_EQ(urun.CurrentTaskRecord.TASKNAME, "16");
    ASSERT_TRUE(ParseTaskItem(urun, "\r\nTASKDESC:a<AFDA2DF83NV1>3<AFDA2DF83NV1>MONDAY", "CREATE", ":"));
    EXPECT_EQ(urun.CurrentTaskRecord.TASKDESC, "3");
    // Run names are not create names.
    ASSERT_TRUE(ParseTaskItem(urun, "\r\nTASKNAME:TASK_RUN_AS_SELF", "CREATE", ":"));
    // The run flag names are not looked up for a CREATE item, so the text stays as written.
    EXPECT_EQ(urun.CurrentTaskRecord.TASKNAME, "TASK_RUN_AS_SELF");
}

TEST_F(TaskItems, FailingValuesStopTheBlock) {
    // The first bad value returns false at once. TASKNAME stays empty because the line after it is
    // never read.
    EXPECT_FALSE(ParseTaskItem(urun, "\r\nTRIGGERSTATECHANGE:lock\r\nTASKNAME:x", "CREATE", ":"));
    EXPECT_EQ(urun.CurrentTaskRecord.TASKNAME, "");   // lines after the failure are not read
    EXPECT_TRUE(ParseTaskItem(urun, "\r\nTRIGGERSTATECHANGE:TASK_SESSION_LOCK", "CREATE", ":"));
    // The right state name resolves to its Task Scheduler value, TASK_SESSION_LOCK being 7.
    EXPECT_EQ(urun.CurrentTaskRecord.TRIGGERSTATECHANGE, 7);
    EXPECT_FALSE(ParseTaskItem(urun, "\r\nHIDDEN:yes", "CREATE", ":"));
    // HIDDEN rejects "yes", and PRIORITY rejects 40000 as out of range.
    EXPECT_FALSE(ParseTaskItem(urun, "\r\nPRIORITY:40000", "CREATE", ":"));
    // Texts the C library would read as numbers are none here.
    for (const char* v : {"nan", "inf", "0x10"}) {
        EXPECT_FALSE(ParseTaskItem(urun, std::string("\r\nTRIGGERSTATECHANGE:") + v, "CREATE", ":")) << v;
        EXPECT_FALSE(ParseTaskItem(urun, std::string("\r\nHIDDEN:") + v, "CREATE", ":")) << v;
    }
    // Members too large for any field fail it instead of overflowing.
    EXPECT_FALSE(ParseTaskItem(urun, "\r\nTRIGGERDAYSOFMONTH:1e300, DAY_1", "CREATE", ":"));
    // A kind other than create, run or delete fails the whole block; those three match regardless
    // of case, as "run" below shows.
    EXPECT_FALSE(ParseTaskItem(urun, "\r\nTASKNAME:x", "MODIFY", ":"));
}

TEST_F(TaskItems, RunAndDeleteValues) {
    ASSERT_TRUE(ParseTaskItem(urun, "\r\nTASKNAME:Job\r\nTASKFOLDER:\\Tool\r\nEXEPARAMS:-q\r\nSESSIONID:abc\r\n"
                              "EXTRAFLAGS:TASK_RUN_AS_SELF, TASK_RUN_USE_SESSION_ID\r\nUSERACCT:PC\\ann",
                              "run", ":"));
    // Run and delete items fill the Item members of urun rather than CurrentTaskRecord.
    EXPECT_EQ(urun.ItemTaskName, "Job");
    EXPECT_EQ(urun.ItemTaskFolder, "\\Tool");
    EXPECT_EQ(urun.ItemExeParams, "-q");
    EXPECT_EQ(urun.ItemSessionId, 0);   // the leading number of a text without one
    // The flag names are added: TASK_RUN_AS_SELF 1 plus TASK_RUN_USE_SESSION_ID 4 gives 5.
    EXPECT_EQ(urun.ItemExtraFlags, 5);
    EXPECT_EQ(urun.ItemUserAccount, "PC\\ann");

    ASSERT_TRUE(ParseTaskItem(urun, "\r\nTASKNAME:MONDAY\r\nNOSTOP:yes", "DELETE", ":"));
    EXPECT_EQ(urun.ItemTaskName, "MONDAY");   // no names for delete items
    EXPECT_FALSE(urun.ItemNoStop);            // ignored, the block still succeeds
    // The delete block names no folder or session. The run block's \Tool and 0 give way to the
    // defaults, the root folder and -99, so each block starts from defaults.
    EXPECT_EQ(urun.ItemTaskFolder, "\\");
    EXPECT_EQ(urun.ItemSessionId, -99);
}

TEST_F(TaskItems, Times) {
    struct Case {
        const char* text;
        const char* resolved;
    } cases[] = {
        {"2026-05-01T08:00:00", "2026-05-01T08:00:00"},
        {"T08:00:00", "2026-05-02T08:00:00"},        // 08:00 has passed: tomorrow
        {"T13:30:00", "2026-05-01T13:30:00"},
        {"13:30", "2026-05-01T13:30:00"},
        {"NOW+10", "2026-05-01T12:10:00"},
        {"NOW", "2026-05-01T12:00:00"},
        {"", "2026-05-01T12:00:00"},
        {"NOW+3T09:00:00", "2026-05-04T09:00:00"},
        {"NOW-2T09:00:00", "2026-05-03T09:00:00"},   // the character after NOW is skipped
        {"NOWT13:00:00", "2026-05-01T13:00:00"},
        {"2026-12-31T23:59:59+01:00", "2026-12-31T23:59:59+01:00"},
        {"T13:00:00-05:00", "2026-05-02T13:00:00-05:00"},   // with a zone: always tomorrow
        {"NOW+99999999999T09:00:00", "NOW+99999999999T09:00:00"},   // no calendar date: as written
        {"99999999999-01-01T09:00:00", "99999999999-01-01T09:00:00"},
        {"T99999999999:00:00", "T99999999999:00:00"},
        // Out-of-range fields are no date (they once wrapped into valid ones).
        {"2026-13-01T09:00:00", "2026-13-01T09:00:00"},
        {"2026-257-01T09:00:00", "2026-257-01T09:00:00"},
        {"4627-12-521T3:59:59", "4627-12-521T3:59:59"},
        {"100000-01-01T09:00:00", "100000-01-01T09:00:00"},
        {"2026-00-10T09:00:00", "2026-00-10T09:00:00"},
    };
    // At noon T08:00:00 has passed and moves to the next day. NOW+3T09:00:00 adds three days to
    // 2026-05-01 and sets 09:00, giving 2026-05-04. Any text that yields no valid date comes back
    // unchanged.
    for (const Case& c : cases) EXPECT_EQ(ResolveTaskTime(c.text), c.resolved) << c.text;

    machine.now = {2026, 12, 31, 23, 55, 0};
    // 23:55 plus ten minutes wraps the clock to 00:05 while the date stays 2026-12-31.
    EXPECT_EQ(ResolveTaskTime("NOW+10"), "2026-12-31T00:05:00");   // lies in the past
    // The next day crosses the year boundary into 2027-01-01.
    EXPECT_EQ(ResolveTaskTime("T08:00:00"), "2027-01-01T08:00:00");
}

TEST_F(TaskItems, FormatsAndDurations) {
    // Every field after the year is padded to two digits.
    EXPECT_EQ(FormatTaskTime({2026, 5, 1, 13, 5, 9}), "2026-05-01T13:05:09");
    // The arguments are years, months, days, hours, minutes, seconds. Zero fields are left out,
    // and so is the T when all time fields are zero: all zero gives just P.
    EXPECT_EQ(MakeTaskDuration(0, 0, 1, 2, 0, 0), "P1DT2H");
    EXPECT_EQ(MakeTaskDuration(0, 0, 0, 0, 0, 0), "P");
    EXPECT_EQ(MakeTaskDuration(1, 2, 0, 0, 3, 4), "P1Y2MT3M4S");
}

}  // namespace
