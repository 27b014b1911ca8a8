// What a structure-file reader returns: the structure it read, the notes it
// would show and the questions it asks, in the order the user meets them.
//
// How a reader works
//   A reader is a function of its inputs alone,
//       void reader(const ReadInput& in, ReadRecord& out);
//   in: the file's text and path, the import options, the way to read a file
//   the text includes, and the answers given so far to its questions. It
//   fills out: the header (cell, symbols, title), the structure (data set 0's
//   operator lines, the input atoms), the notes it has for the user
//   (out.note) and its questions (out.ask, out.choose), each in its place.
//   A reader shows nothing, opens no file and writes no setting: a setting
//   that an answer changes (the SHELX ignore list) is named in the record
//   and written by the dispatcher.
//
// Questions
//   out.ask returns the answer in.answers holds for that question. When there
//   is none yet, the question is recorded as the last step and the reader is
//   left at once (ReadRecord::asking; an exception that runreader catches, so
//   a reader keeps what it holds in objects that free themselves, never in
//   state beyond the run); the dispatcher shows the notes before
//   it, asks it, and runs the reader again from the start with the answer
//   added. Given the same inputs a reader records the same steps, so the
//   notes already shown are not shown again, and a question whose answer
//   changes what is read keeps its place among the notes.
//
// The end of a read
//   A reader that refuses the file says why in a note and calls out.refuse();
//   an included file that cannot be read whole ends the read with
//   out.fail(). Otherwise the import finishing (finishrecord,
//   formats/importkit.h) builds the document from the record.
//
// Tests run a reader on a string with scripted answers (runreader below):
//   ReadInput in{text};
//   in.answers = {int(Answer::Yes)};
//   ReadRecord r = runreader(readshelx, in);
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/import_options.h"  // ImportOptions
#include "core/ui.h"              // Answer, Buttons
#include "core/xtal.h"            // Document, ImportHeader, DataSetNames

// A file that the text names (a SHELX "+name" include), as the dispatcher
// read it. A reader compares ids to find a file that includes itself.
struct IncludedFile {
    enum Status {
        Read,       // text holds the whole file
        NotOpened,  // no plain file of that name, or it did not open
        Failed,     // a read failed part way: the import is refused (path names it)
        TooLong,    // a line beyond the cap: the import is refused (line is its number)
    };
    Status status = NotOpened;
    std::string text;
    std::string id;    // the same file under any name has the same id
    std::string path;  // where the file was looked for
    long line = 0;
};
// Reads the file a text names, name as the text gives it.
using IncludeReader = std::function<IncludedFile(const std::string& name)>;

// What a reader reads from.
struct ReadInput {
    std::string_view text;
    std::string path;  // where the text was read (messages, files named beside it)
    std::string id;    // the file's id as IncludedFile gives it ("" for a text of no file)
    ImportOptions options{};
    IncludeReader include;    // unset: every included file is NotOpened
    std::vector<int> answers;  // the answers to the reader's questions, in order
};

// One thing the user meets while a file is read: a note (a message box), a
// question with its buttons, or the data-set chooser over names.
struct ReadStep {
    enum Kind { Note, Question, Choice };
    Kind kind = Note;
    std::string text;
    std::string caption;
    MsgIcon icon = MsgIcon::None;
    bool beep = false;              // a Note the information beep goes before
    Buttons buttons = Buttons::Ok;  // a Question's
    DataSetNames names;             // a Choice's data sets
    // A question's answer (an Answer, or the data set chosen, 0 cancelled);
    // for the question the read stopped at, not answered yet, its default:
    // what a closed box answers (No, Cancel, OK; the chooser 0).
    int answer = 0;
    bool answered = false;
};

struct ReadRecord;
using RecordReader = void (*)(const ReadInput& in, ReadRecord& out);

struct ReadRecord {
    ImportHeader header{};
    // Data set 0 (operator lines, the symmetry kind) and the input atoms as
    // read, built through core/build.h (addinat, addsymline); it starts as
    // resetset(structure, 0) leaves it. The finishing moves it into the
    // document.
    Document structure;
    // Operator lines read from the file win over the symbol (SHELX, PDB).
    bool useops = false;
    // Everything the user meets, in order; a question's answer beside it.
    std::vector<ReadStep> steps;
    // Words the answers add to the SHELX ignore list, in order.
    std::vector<std::string> ignore;

    enum End { Done, Asking, Refused, ReadFailed };
    End end = Done;
    // ReadFailed: the file whose read failed, or the line too long (path and line).
    IncludedFile failed;

    bool asking() const { return end == Asking; }

    // The reader's side.
    void note(const std::string& text, const std::string& caption, MsgIcon icon = MsgIcon::None);
    // The warning of a limit met (limitmsg, core/helpers.h): the beep and
    // "Limit reached for <what>: <limit>", with how many <noun>s were left out.
    void limit(int limit, const char* what, long leftout, const char* noun);
    // The answer to the next question (text, caption, buttons and icon as the
    // message box shows them); leaves the reader when it has none yet.
    Answer ask(const std::string& text, const std::string& caption, Buttons buttons,
               MsgIcon icon = MsgIcon::Question);
    // The data-set chooser over names 1..names.count: the data set chosen
    // (1-based), 0 when cancelled; leaves the reader when it has no answer yet.
    int choose(const DataSetNames& names);
    // Where the read starts in a file of data sets beginning at starts (as
    // many as names lists): of two or more, the one the user chooses; the only
    // one; or the text's start when it lists none. false when the chooser was
    // closed; leaves the reader when it has no answer yet.
    bool choosestart(const std::vector<long>& starts, const DataSetNames& names, long& start);
    // Ends the read: the file is refused (its reason already noted).
    void refuse() { end = Refused; }
    // Ends the read: file could not be read whole.
    void fail(const IncludedFile& file);

private:
    friend ReadRecord runreader(RecordReader reader, const ReadInput& in);
    const std::vector<int>* answers_ = nullptr;  // the answers of the run in progress
    std::size_t asked_ = 0;                      // questions met so far
    // The next question: its answer, or (none yet) the read ends there.
    int answer(ReadStep step, int fallback);
};

// The building of the record's input atoms (allocinat, addinat of
// core/build.h on out.structure), saying kInatAllocFailed in the record when
// they cannot grow (false then).
bool allocinat(ReadRecord& out, int n);
bool addinat(ReadRecord& out, const AtomSite& atom, const char* labeltext, const char* typetext,
             const ImportOptions& opts);

// One run of reader on in: the record as far as the answers reach (Asking
// when it stopped at a question with no answer yet).
ReadRecord runreader(RecordReader reader, const ReadInput& in);
