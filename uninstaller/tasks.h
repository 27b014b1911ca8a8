// Scheduled-task operations on the Task Scheduler's scripting object: creating
// a task from a task record, running it, deleting it, a folder's tasks or a
// folder tree. Each makes its own scheduler instance and reports through its
// result; none raises or shows a message.
#pragma once

#include <string>

#include "uninstaller/taskitems.h"   // TaskRecord

namespace unin {

bool TaskServiceAvailable();
// 1 created; 2 created, but at least one property could not be set; 0 not created.
// A monthly trigger without months gets every month (the record changes).
int CreateScheduledTask(TaskRecord& task);
// The resolved session id and flags are written back.
bool RunScheduledTask(const std::string& name, const std::string& folder, const std::string& parameters,
                      int& sessionId, int& flags, const std::string& user);
// Never below a Microsoft folder, never the root's tasks all at once.
bool DeleteScheduledTask(const std::string& name, const std::string& folder, bool noStop);
bool DeleteFolderTasks(const std::string& folder, bool noStop, bool thisFolderOnly);
bool DeleteTaskFolderTree(const std::string& folder, bool noStop);
bool TaskExists(const std::string& name, const std::string& folder);
// The folder of a program path, or of a program path followed by arguments.
std::string ProgramFolderOf(const std::string& text);

}  // namespace unin
