// Connects the main window's commands to the subsystems that carry them out
// (shell/gui/mainhooks.h): the own data file, the structure dialogs, the export
// dialog and writers and the diffraction commands.
#pragma once

void installmainhooks();
