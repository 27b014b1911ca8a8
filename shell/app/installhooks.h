// Connects the main window's commands to the subsystems that carry them out
// (shell/gui/mainhooks.h): the own data file, the structure dialogs, the export
// dialog and writers and the diffraction commands.
#pragma once

void installmainhooks();
// Everything the program connects before its start-up sequence runs: the main
// window's hooks, the import chooser and runner, the import and pattern
// dialogs, the pattern windows and their print, PostScript, raster and
// metafile output.
void installprogramhooks();
