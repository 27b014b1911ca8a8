// The run the native tests work on: each test starts it afresh
// (ResetUninstallerState) and hands it to the steps it calls.
#pragma once

#include "uninstaller/run.h"

inline unin::UninstallRun urun;
