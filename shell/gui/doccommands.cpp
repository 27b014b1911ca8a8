#include "shell/gui/doccommands.h"

#include "shell/startup.h"

void newfile() { notavailable("Entering a new structure"); }

void openfile() { notavailable("Opening a data file"); }

void openrecent(int) { notavailable("Opening a recent file"); }

void importfile(int) { notavailable("Importing a structure file"); }

void showmain() {}
