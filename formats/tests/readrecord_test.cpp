// Readers that return what they read: run on strings with scripted answers
// (the record's notes, questions and structure), and the dispatcher that
// shows the notes and asks the questions once each, in the reader's order.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/build.h"           // shxignored, allocinat, kInatAllocFailed
#include "core/import_options.h"  // ImportOptions
#include "core/transform_settings.h"
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "formats/onx.h"
#include "formats/rdcif.h"
#include "formats/rdpdb.h"
#include "formats/rdshelx.h"
#include "formats/readrecord.h"
#include "importfixture.h"

namespace {

std::vector<std::string> notes(const ReadRecord& r) {
    std::vector<std::string> out;
    for (const ReadStep& s : r.steps)
        if (s.kind == ReadStep::Note) out.push_back(s.text);
    return out;
}

// A user who records notes and questions in one list, in the order met, and
// answers from a list.
class Recorder final : public UserInterface {
public:
    explicit Recorder(std::deque<Answer> answers) : answers_(std::move(answers)), previous_(setui(this)) {}
    ~Recorder() override { setui(previous_); }
    std::vector<std::string> met;
    void message(const std::string& text, const std::string&, MsgIcon) override { met.push_back("note: " + text); }
    Answer ask(const std::string& text, const std::string&, Buttons, MsgIcon) override {
        met.push_back("ask: " + text.substr(0, 20));
        if (answers_.empty()) {
            ADD_FAILURE() << "unscripted question " << text;
            return Answer::Cancel;
        }
        Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    void busy(bool on) override { busy_ = on; }
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string&) override { return false; }
    int rundialog(const std::string& key) override {
        met.push_back("dialog: " + key);
        return 2;
    }
    bool busy_ = false;

private:
    std::deque<Answer> answers_;
    UserInterface* previous_;
};

const char kShelx[] =
    "TITL t\n"
    "CELL 0.71 5 6 7 90 90 90\n"
    "LATT 1\nSFAC C\n"
    "ABCD C1\n"                   // asks
    "C1 1 .1 .1 .1\n"
    "ABCD C2\n"                   // on the list once answered Yes
    "WXYZ C3\n"                   // asks
    "Na1 1 0.3\n"                 // an atom left out: the note after the questions
    "END\n";

}  // namespace

// The reader stops at each question it has no answer for; the answers given
// change what it reads, and the
// words answered Yes go into the record, not into the options it was given.
TEST(ReadRecord, ShelxQuestionsOnAString) {
    freshstate();
    ReadRecord r = readscripted(readshelx, kShelx);
    ASSERT_TRUE(r.asking());
    ASSERT_EQ(r.steps.size(), 1u);
    EXPECT_EQ(r.steps[0].kind, ReadStep::Question);
    EXPECT_EQ(r.steps[0].text, "The line \"ABCD C1\" - cannot be interpreted - do youwant to add \"ABCD\" to the "
                               "list of commands to be ignored ?");
    EXPECT_EQ(r.steps[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(Answer(r.steps[0].answer), Answer::Cancel) << "the answer of a closed box";
    EXPECT_EQ(r.structure.natoms(0), 0) << "an unfinished run";

    const struct {
        std::vector<int> answers;
        ReadRecord::End end;
        std::vector<std::string> ignore;
        int questions;
    } cases[] = {
        // Yes: the second ABCD line is passed over; WXYZ is asked.
        {{int(Answer::Yes), int(Answer::No)}, ReadRecord::Done, {"ABCD"}, 2},
        // No: the second ABCD line asks again.
        {{int(Answer::No), int(Answer::No), int(Answer::Yes)}, ReadRecord::Done, {"WXYZ"}, 3},
        // Cancel, then yes to abandoning the import.
        {{int(Answer::Cancel), int(Answer::Yes)}, ReadRecord::Refused, {}, 2},
        // Cancel, then no: the read goes on.
        {{int(Answer::Cancel), int(Answer::No), int(Answer::No), int(Answer::No)}, ReadRecord::Done, {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answers));
        const ImportOptions options = importoptions;
        ReadInput in;
        const std::string text = kShelx;
        in.text = text;
        in.options = options;
        in.answers = c.answers;
        ReadRecord done = runreader(readshelx, in);
        EXPECT_EQ(done.end, c.end);
        EXPECT_EQ(done.ignore, c.ignore);
        int questions = 0;
        for (const ReadStep& s : done.steps) questions += s.kind == ReadStep::Question;
        EXPECT_EQ(questions, c.questions);
        if (c.end == ReadRecord::Done) {
            EXPECT_EQ(done.structure.natoms(0), 1);
            EXPECT_EQ(done.header.cell[2], 7);
            EXPECT_TRUE(done.useops);
        }
        EXPECT_TRUE(importoptions == options) << "the reader wrote a setting";
    }
}

// Include files come through the callback: read in place, a file including
// itself passed over with its note, one that did not open noted, and one
// whose read failed ends the read with its name.
TEST(ReadRecord, ShelxIncludesThroughTheCallback) {
    freshstate();
    const std::string main = "CELL 0.71 5 6 7 90 90 90\nLATT 1\nSFAC C\nC1 1 .1 .1 .1\n+a.inc\n+gone.inc\nEND\n";
    const std::map<std::string, std::string> files = {{"a.inc", "C2 1 .2 .2 .2\n+a.inc\nEND\n"}};
    ReadRecord r = readscripted(readshelx, main, {}, files);
    ASSERT_EQ(r.end, ReadRecord::Done);
    EXPECT_EQ(r.structure.natoms(0), 2);
    const std::vector<std::string> said = notes(r);
    EXPECT_EQ(said, (std::vector<std::string>{"Include file \"a.inc\" includes itself and is not read again",
                                              "Open failed for include file \"gone.inc\" "}));

    ReadRecord failed = readscripted(readshelx, main, {}, {{"a.inc", "<failed>"}});
    EXPECT_EQ(failed.end, ReadRecord::ReadFailed);
    EXPECT_EQ(failed.failed.path, "a.inc");
    EXPECT_TRUE(notes(failed).empty()) << "nothing said of a file cut short";
}

// The data-set chooser is a question like the others: the record stops at
// it with the block names, and the answer picks the block (0 cancels).
TEST(ReadRecord, CifBlockChoice) {
    freshstate();
    const std::string text =
        "data_one\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nNa1 0 0 0\n"
        "data_two\n_cell_length_a 6\n_cell_length_b 6\n_cell_length_c 6\n"
        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
        "Cl1 .5 .5 .5\nCl2 0 .5 .5\n";
    ReadRecord r = readscripted(readcif, text);
    ASSERT_TRUE(r.asking());
    ASSERT_EQ(r.steps.size(), 1u);
    EXPECT_EQ(r.steps[0].kind, ReadStep::Choice);
    EXPECT_EQ(r.steps[0].names.count, 2);
    EXPECT_STREQ(r.steps[0].names.name(2), "two");

    ReadRecord two = readscripted(readcif, text, {2});
    ASSERT_EQ(two.end, ReadRecord::Done);
    EXPECT_EQ(two.structure.natoms(0), 2);
    EXPECT_EQ(two.header.cell[0], 6);
    EXPECT_STREQ(two.header.title, "two");
    EXPECT_EQ(readscripted(readcif, text, {0}).end, ReadRecord::Refused);
    EXPECT_EQ(readscripted(readcif, text, {7}).end, ReadRecord::Refused) << "no such block";
}

// Notes and refusals of the other readers are values of the record.
TEST(ReadRecord, NotesAndRefusals) {
    freshstate();
    const struct {
        RecordReader reader;
        const char* text;
        ReadRecord::End end;
        std::vector<std::string> notes;
    } cases[] = {
        {readcif, "no block here\n", ReadRecord::Refused, {"No data_ line found"}},
        {readonx, "title\nCELL 1 1 1 1.5 1.5 1.5\n", ReadRecord::Refused, {"Not a valid .ONX file"}},
        {readpdb, "ATOM      1  CA  ALA A   1      1.000   x      3.000  1.00 10.00           C\n",
         ReadRecord::Done, {"Error reading atom coordinate line", "CA: y 'x' is no number - atom not imported"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReadRecord r = readscripted(c.reader, c.text);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(notes(r), c.notes);
    }
}

// Through the dispatcher the user meets every note and question once, in
// the reader's order, although the reader runs again after each answer;
// the words answered Yes go into the options handed to it.
TEST(ReadRecord, DispatcherAsksInOrderAndWritesTheIgnoreList) {
    freshstate();
    Recorder user({Answer::Yes, Answer::No});
    ImportOptions options{};
    TransformSettings xf = xfsettings;
    Document d;
    ASSERT_TRUE(readrecord(d, FmtShelx, readshelx, ImportText{"main.ins", kShelx}, options, xf));
    const std::vector<std::string> expected = {"ask: The line \"ABCD C1\" -", "ask: The line \"WXYZ C3\" -",
                                               "note: Na1: y missing - atom not imported"};
    ASSERT_GE(user.met.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(user.met.begin(), user.met.begin() + 3), expected);
    EXPECT_FALSE(user.busy_);
    EXPECT_TRUE(shxignored(options, "ABCD"));
    EXPECT_FALSE(shxignored(options, "WXYZ"));
    EXPECT_FALSE(shxignored(importoptions, "ABCD")) << "only the options handed in";
    EXPECT_EQ(d.natoms(0), 1);

    // A CIF of two blocks: the chooser (answering 2) before the parse.
    Recorder chooser({});
    Document c;
    const std::string cif = "data_a\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\nloop_\n_atom_site_label\n"
                            "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nNa1 0 0 0\n"
                            "data_b\n_cell_length_a 6\n_cell_length_b 6\n_cell_length_c 6\n"
                            "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                            "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nCl1 .5 .5 .5\nCl2 0 .5 .5\n";
    ASSERT_TRUE(readrecord(c, FmtCif, readcif, ImportText{"two.cif", cif}, options, xf));
    ASSERT_FALSE(chooser.met.empty());
    EXPECT_EQ(chooser.met[0], "dialog: CIF_LIST");
    EXPECT_EQ(c.natoms(0), 2);
}

// Input atoms that cannot grow: the building operation says nothing itself,
// and the record form (what every reader calls) says kInatAllocFailed in the
// record, in its place among the notes, where the dispatcher shows it. The
// room asked for (2^31 - 1 atoms, terabytes) is refused under an address-space
// limit of the test's own. The sanitizer build's allocator ends the process
// on an allocation it refuses rather than throwing, so this runs in the
// normal build.
#if !defined(__SANITIZE_ADDRESS__)
TEST(ReadRecord, InputAtomsThatCannotGrowAreSaidInTheRecord) {
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &was), 0);
    // The process's address space as it stands and a gigabyte more: far
    // below the request.
    unsigned long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%lu", &pages), 1);
    std::fclose(statm);
    rlimit tight = was;
    const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
    if (tight.rlim_cur == RLIM_INFINITY || tight.rlim_cur > room) tight.rlim_cur = room;
    Recorder user({});
    ReadRecord r;
    r.note("before", "Message");
    bool core = true, record = true;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    core = allocinat(r.structure, INT_MAX);
    record = allocinat(r, INT_MAX);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &was), 0);
    EXPECT_FALSE(core);
    EXPECT_FALSE(record);
    EXPECT_TRUE(user.met.empty()) << "nothing shown while a reader runs";
    EXPECT_EQ(notes(r), (std::vector<std::string>{"before", "New allocation for input atoms failed"}));
    EXPECT_EQ(r.steps.back().caption, "Message");
    // What was read stays: the atoms already there and room for more.
    EXPECT_TRUE(allocinat(r, 20));
    EXPECT_EQ(r.steps.size(), 2u);
}
#endif
