// What the import tests share: a fresh program state, files in a private
// temporary folder, and a look at the open file descriptors.
#pragma once

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/testing/scripted_ui.h"
#include "core/defs.h"  // FileFormat
#include "core/xtal.h"
#include "formats/readrecord.h"  // RecordReader, ReadRecord

// Built-in settings records, format tables and an empty document, each reset
// whole.
void freshstate();
// Writes text into name inside the test's temporary folder; the full path.
std::string writefile(const std::string& name, const std::string& text);
// A path in the temporary folder where no file is.
std::string missingfile();
// Number of open file descriptors of this process.
int openfds();

// Hands the reader of code the text of the file at path (through readimport),
// from a fresh state; false, with a test failure, when the file cannot be read.
bool readwith(FileFormat code, const std::string& path);
// Hands the reader of code text, as a file at path would give it.
bool readtextwith(FileFormat code, const std::string& text, const std::string& path = "import.txt");
// Runs a reader that returns what it read once on text ("main.ins" its path
// and id) under the import options as they stand (freshstate gives the
// built-in ones), with the answers given so far
// (Answer values, or the data set chosen); files holds the texts of the
// files it includes by name (their names are their ids), "<failed>" for one
// whose read fails. The record: Asking when it stopped at a question.
ReadRecord readscripted(RecordReader reader, const std::string& text, std::vector<int> answers = {},
                        std::map<std::string, std::string> files = {});

// The free-form file of low quartz.
extern const char kQuartz[];

// A file of the readers' test data (formats/tests/data/, sources in its README);
// the test fails when it is missing.
std::string datafile(const std::string& relative);
// The bytes of that file of the readers' test data.
std::string datatext(const std::string& relative);
// Imports path with the reader of code through the import entry point, as the
// command line does (no options dialog, no file chooser); its result.
bool importpath(FileFormat code, const std::string& path);
// Positions of data set 0's atoms in one unit cell (the expansion's count).
int cellcount();

// A byte copy of the open document: what a failed import must leave.
struct Snapshot {
    std::vector<unsigned char> sets;
    std::vector<unsigned char> atoms;
    AtomSite* block;
    int count;  // input atoms
    std::string title;
    std::string filepath;
    bool modified;

    Snapshot();
    void expectsame() const;
};

// Imports the quartz file as the open document.
void openquartz();

// True when text ends inside its field.
template <std::size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

// Makes user answer every question at random from answers: two times in three
// the first button (OK, Yes), else Cancel or No.
void answerrandomly(ScriptedUi& user, std::mt19937& answers);

// What every import leaves behind it, read or not: as many open file
// descriptors as fds and the hourglass of user off. Fails the
// running test otherwise.
void checkclosed(const ScriptedUi& user, int fds);

// What every import leaves, whatever the file held: counts inside their
// arrays (atoms, operator lines, data-set names) and every name, title and
// symbol terminated inside its field. Fails the running test otherwise.
void checkimported();
