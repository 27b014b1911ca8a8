// The record a structure-file reader returns, and one run of a reader.
#include "formats/readrecord.h"

#include "core/build.h"    // resetset, allocinat, addinat, kInatAllocFailed
#include "core/helpers.h"  // limittext

namespace {
// Leaves a reader at a question that has no answer yet; runreader catches it.
struct Unanswered {};
}  // namespace

void ReadRecord::note(const std::string& text, const std::string& caption, MsgIcon icon) {
    ReadStep step;
    step.text = text;
    step.caption = caption;
    step.icon = icon;
    steps.push_back(std::move(step));
}

bool allocinat(ReadRecord& out, int n) {
    if (allocinat(out.structure, n)) return true;
    out.note(kInatAllocFailed, "Message");
    return false;
}

bool addinat(ReadRecord& out, const AtomSite& atom, const char* labeltext, const char* typetext,
             const ImportOptions& opts) {
    if (addinat(out.structure, atom, labeltext, typetext, opts)) return true;
    out.note(kInatAllocFailed, "Message");
    return false;
}

void ReadRecord::limit(int limit, const char* what, long leftout, const char* noun) {
    note(limittext(limit, what, leftout, noun), "Warning", MsgIcon::Warning);
    steps.back().beep = true;
}

int ReadRecord::answer(ReadStep step, int fallback) {
    const std::size_t k = asked_++;
    if (!answers_ || k >= answers_->size()) {
        step.answer = fallback;
        steps.push_back(std::move(step));
        end = Asking;
        throw Unanswered{};
    }
    step.answer = (*answers_)[k];
    step.answered = true;
    steps.push_back(std::move(step));
    return steps.back().answer;
}

Answer ReadRecord::ask(const std::string& text, const std::string& caption, Buttons buttons, MsgIcon icon) {
    ReadStep step;
    step.kind = ReadStep::Question;
    step.text = text;
    step.caption = caption;
    step.buttons = buttons;
    step.icon = icon;
    // Unanswered, a question takes the answer of a closed box.
    const Answer fallback = buttons == Buttons::YesNo ? Answer::No : buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    return Answer(answer(std::move(step), int(fallback)));
}

int ReadRecord::choose(const DataSetNames& names) {
    ReadStep step;
    step.kind = ReadStep::Choice;
    step.names = names;
    const int n = answer(std::move(step), 0);
    return n >= 1 && n <= names.count ? n : 0;
}

bool ReadRecord::choosestart(const std::vector<long>& starts, const DataSetNames& names, long& start) {
    start = 0;
    if (starts.size() >= 2) {
        const int n = choose(names);
        if (n < 1) return false;
        start = starts[std::size_t(n - 1)];
    } else if (starts.size() == 1) {
        start = starts[0];
    }
    return true;
}

void ReadRecord::fail(const IncludedFile& file) {
    failed = file;
    end = ReadFailed;
}

ReadRecord runreader(RecordReader reader, const ReadInput& in) {
    ReadRecord out;
    resetset(out.structure, 0);
    out.answers_ = &in.answers;
    try {
        reader(in, out);
    } catch (const Unanswered&) {
        // The question is the record's last step.
    }
    out.answers_ = nullptr;
    return out;
}
