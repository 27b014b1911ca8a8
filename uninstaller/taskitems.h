// Scheduled-task items of the definition file: the task record of a create item,
// the values of run and delete items, and how a block's KEY:VALUE lines become
// those values (symbolic names, combined members, times).
#pragma once

#include <cstdint>
#include <string>

#include "uninstaller/platform.h"

namespace unin {

struct UninstallRun;   // uninstaller/run.h

struct TaskRecord {
    std::string TASKNAME, TASKDESC, TASKFOLDER, TASKAUTHOR;
    std::int16_t ACTIONTYPE = 0;
    std::string ACTIONEXE, ACTIONEXEARGS, ACTIONEXEWORKINGDIRECTORY;
    std::string ACTIONSHOWMSGTEXT, ACTIONSHOWMSGTITLE;
    std::string ACTIONEMAILSERVER, ACTIONEMAILFROM, ACTIONEMAILREPLYTO, ACTIONEMAILTO,
        ACTIONEMAILSUBJECT, ACTIONEMAILBODY;
    std::string ACTIONEMAILATTACHMENT;
    std::int16_t LOGONTYPE = 0;
    std::string GROUPID, USERID, PW;
    bool HIDDEN = false, RUNELEVATED = false, RUNELEVATEDCREATEANYWAY = false, WAKETORUN = false;
    std::int16_t PRIORITY = 0;
    std::string EXECUTIONTIMELIMIT;
    bool BLOCKHARDTERMINATE = false, NOBATTERYSTART = false, STOPIFGOINGONBATTERY = false,
         STARTWHENAVAILABLE = false, RUNONLYIFIDLE = false;
    std::string IDLEDURATION, IDLEWAITTIMEOUT;
    bool STOPONIDLEEND = false, RESTARTONIDLE = false;
    std::int16_t MULTIPLEINSTANCES = 2;
    std::int16_t RESTARTCOUNT = 0;
    std::string RESTARTINTERVAL;
    bool RUNONLYIFNETWORKAVAIL = false;
    std::string NETWORKNAME, NETWORKID;
    std::int32_t TRIGGERTYPE = -1;
    std::string TRIGGERSTARTTIME, TRIGGERSTOPTIME;
    std::string TRIGGERREPEATINTERVAL, TRIGGERREPEATDURATION;
    bool TRIGGERREPEATSTOPATDURATIONEND = false;
    std::int16_t TRIGGERDAYSINTERVAL = 0, TRIGGERWEEKSINTERVAL = 0, TRIGGERDAYSOFWEEK = 0;
    std::int32_t TRIGGERDAYSOFMONTH = 0;
    std::int16_t TRIGGERMONTHSOFYEAR = 0;
    bool TRIGGERRUNONLASTDAYOFMONTH = false;
    std::int16_t TRIGGERWEEKSOFMONTH = 0;
    bool TRIGGERRUNONLASTWEEKOFMONTH = false;
    std::string TRIGGERDELAY, TRIGGERUSERID;
    std::int16_t TRIGGERSTATECHANGE = 0;
};

// The marker that separates the members of a value (besides "," for the masks).
inline constexpr const char* MemberMarker = "<AFDA2DF83NV1>";

void ResetTaskItem(UninstallRun& run);
bool ParseTaskItem(UninstallRun& run, const std::string& block, const std::string& kind, const std::string& separator);
bool SetCreateItemValue(UninstallRun& run, const std::string& key, const std::string& value);
bool SetRunItemValue(UninstallRun& run, const std::string& key, const std::string& value);
bool SetDeleteItemValue(UninstallRun& run, const std::string& key, const std::string& value);
std::string ResolveTaskTime(const std::string& text);
std::string FormatTaskTime(const LocalTime& t);
std::string MakeTaskDuration(int years, int months, int days, int hours, int minutes, int seconds);

}  // namespace unin
