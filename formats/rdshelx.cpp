// The SHELX reader: instruction (.ins) and result (.res) files with their
// include files, free variables, continuation lines and the ignore list of
// instructions that carry nothing for the structure.
#include "formats/rdshelx.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/constants.h"  // kDegree
#include "core/elements.h"   // namedelement, elementsymbol
#include "core/build.h"    // resetset, allocinat, addinat, addsymline, shxignored, shxignore
#include "core/helpers.h"  // leftouttext
#include "core/lines.h"    // decimaltext, integertext
#include "core/sginfo.h"   // ParseSymXYZ, DeterminantRotMx, RTMx2XYZ
#include "core/textcursor.h"
#include "core/xtal.h"
#include "formats/importkit.h"   // centricp1, NoNumberNote, nonumbertext, missingtext
#include "formats/readframe.h"
#include "formats/readrecord.h"
#include "formats/textlines.h"  // roundwithin, blankwords, startsnocase
#include "core/textutil.h"  // copytext

namespace {

constexpr int kLineLen = 128;
constexpr int kMaxIncludes = 4;
// Include files opened in one import, at any depth: without a bound on their
// number a few files that include each other many times would be opened
// some k^4 times.
constexpr int kMaxIncludeFiles = 64;
constexpr int kMaxFvar = 100;
constexpr int kMaxSfac = 20;
constexpr std::size_t kJoinedLen = 255;
constexpr int kMaxExyz = 10;

// The whole word as a decimal number (decimaltext: "1/4", "0x10", "1e" and
// "nan" are none); false when it is none.
bool number(std::string_view w, double& v) { return decimaltext(w, v); }

bool integer(std::string_view w, int& v) {
    long n = 0;
    if (!integertext(w, n) || n > 1000000 || n < -1000000) return false;
    v = int(n);
    return true;
}

// The first four characters of a line in capitals as one number, the key by
// which instructions are told apart (a shorter line padded with NULs).
std::uint32_t key4(std::string_view s) {
    std::uint32_t k = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        unsigned char c = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        k = (k << 8) | c;
    }
    return k;
}

constexpr std::uint32_t key(const char (&s)[5]) {
    return std::uint32_t(static_cast<unsigned char>(s[0])) << 24 | std::uint32_t(static_cast<unsigned char>(s[1])) << 16 |
           std::uint32_t(static_cast<unsigned char>(s[2])) << 8 | std::uint32_t(static_cast<unsigned char>(s[3]));
}

// The key of the first three characters ("END", "REM"): the fourth masked.
constexpr std::uint32_t kFirstThree = 0xFFFFFF00u;

// The instructions of SHELX's refinement and structure-solution programs,
// which no atom name may be: a line beginning with one is never an atom's.
const std::vector<std::uint32_t>& instructionkeys() {
    static const std::vector<std::uint32_t> keys = [] {
        static const char* const kWords[] = {
            "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BEDE", "BIND", "BLOC", "BOND", "BUMP", "CELL",
            "CGLS", "CHIV", "CONF", "CONN", "CRYS", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DIRE", "DISP", "DMAT",
            "EADP", "EGEN", "EMPI", "EQIV", "ESEL", "EXTI", "EXYZ", "FACE", "FEND", "FIND", "FLAT", "FMAP", "FRAG",
            "FREE", "FRES", "FVAR", "GRID", "HFIX", "HKLF", "HOPE", "HTAB", "INIT", "ISOR", "LAUE", "LATT", "LIST",
            "LONE", "L.S.", "MERG", "MIND", "MOLE", "MORE", "MOVE", "MPLA", "NCSY", "NEUT", "NTRY", "OMIT", "PART",
            "PATS", "PATT", "PLAN", "PLOP", "PRIG", "PSEE", "RESI", "RIGU", "RTAB", "SADI", "SAME", "SAMU", "SEED",
            "SFAC", "SHEL", "SIMU", "SIZE", "SKIP", "SLIM", "SPEC", "SPIN", "STIR", "SUMP", "SWAT", "SYMM", "TANG",
            "TEMP", "TEXP", "TIME", "TITL", "TREF", "TWIN", "TWST", "UNIT", "VECT", "WEED", "WGHT", "WIGL", "WPDB",
            "XNPD", "ZERR"};
        std::vector<std::uint32_t> k;
        for (const char* w : kWords) k.push_back(key4(w));
        std::sort(k.begin(), k.end());
        return k;
    }();
    return keys;
}

bool instructionkey(std::uint32_t k) {
    // Most atom labels share their first two letters with no instruction.
    static const std::vector<bool> pairs = [] {
        std::vector<bool> p(1 << 16);
        for (std::uint32_t key : instructionkeys()) p[key >> 16] = true;
        for (const char* w : {"END ", "REM ", "HKL "}) p[key4(w) >> 16] = true;
        return p;
    }();
    if (!pairs[k >> 16]) return false;
    if ((k & kFirstThree) == (key("END ") & kFirstThree) || (k & kFirstThree) == (key("REM ") & kFirstThree) ||
        (k & kFirstThree) == (key("HKL ") & kFirstThree))
        return true;
    const std::vector<std::uint32_t>& sorted = instructionkeys();
    return std::binary_search(sorted.begin(), sorted.end(), k);
}

// The next line of cursor as rdline reads it (LF, CR, CR LF and LF CR each
// end one; a line longer than kLineLen - 1 characters gives its first
// kLineLen - 1 and the rest is the next line's), without its line end and
// cut at a NUL, as a view into the text; false at the end of the text.
// lfonly: the text holds no CR and no NUL (lfonlytext), which are not
// looked for.
bool lineview(TextCursor& cursor, std::string_view& line, bool lfonly = false) {
    if (cursor.atend()) return false;
    const std::string_view text = cursor.text();
    std::size_t pos = std::size_t(cursor.tell());
    const char* const p = text.data() + pos;
    std::size_t len = std::min(text.size() - pos, std::size_t(kLineLen - 1));
    if (const void* lf = std::memchr(p, '\n', len)) len = std::size_t(static_cast<const char*>(lf) - p);
    line = std::string_view(p, len);
    if (!lfonly) {
        if (const void* cr = std::memchr(p, '\r', len)) len = std::size_t(static_cast<const char*>(cr) - p);
        line = std::string_view(p, len);
        if (const void* nul = std::memchr(p, 0, len)) line = line.substr(0, std::size_t(static_cast<const char*>(nul) - p));
    }
    pos += len;
    if (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) {
        const char pair = text[pos] == '\n' ? '\r' : '\n';
        ++pos;
        if (pos < text.size() && text[pos] == pair) ++pos;
    }
    cursor.seek(long(pos));
    return true;
}

// An ASCII letter, as isalpha in the C locale.
bool letter(char c) {
    const char l = char(c | 0x20);
    return l >= 'a' && l <= 'z';
}

// Copies a view into a text field, cut to fit with its NUL.
template <std::size_t N>
void copyview(char (&field)[N], std::string_view v) {
    const std::size_t n = std::min(v.size(), N - 1);
    std::memcpy(field, v.data(), n);
    field[n] = 0;
}

// Whether a text holds no CR and no NUL: its lines end at LF alone.
bool lfonlytext(std::string_view text) {
    return !std::memchr(text.data(), '\r', text.size()) && !std::memchr(text.data(), 0, text.size());
}

// Whether s begins with prefix, case ignored.
bool beginsnocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if ((letter(s[i]) ? s[i] | 0x20 : s[i]) != (letter(prefix[i]) ? prefix[i] | 0x20 : prefix[i])) return false;
    return true;
}

// The words of a line between blanks and tabs, as views into it. A line of
// the reader holds at most kJoinedLen characters: as many words as fit.
struct Words {
    std::array<std::string_view, kJoinedLen / 2 + 1> w;
    std::size_t n = 0;
    std::size_t size() const { return n; }
    const std::string_view& operator[](std::size_t i) const { return w[i]; }
};

void splitwords(std::string_view s, Words& out) {
    const char* p = s.data();
    const char* const end = p + s.size();
    std::size_t n = 0;
    while (n < out.w.size()) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        if (p == end) break;
        const char* q = p;
        while (q < end && *q != ' ' && *q != '\t') ++q;
        out.w[n++] = std::string_view(p, std::size_t(q - p));
        p = q;
    }
    out.n = n;
}

// Whether a word is written as a number, whether or not it is one: it begins
// with a digit, a sign or a point ("0.25", "1/4", "0,5", "-").
bool numberlike(std::string_view w) {
    const char c = w.empty() ? 0 : w[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// Whether the words of a line make an atom line: a label (a word beginning
// with a letter that is no instruction), then an SFAC number (a whole
// number), or at least two more words written as numbers. Such a line is
// read as an atom whatever its values, and never offered for the list of
// instructions to ignore.
bool atomshaped(const Words& w, int& sfac, bool& sfacwhole) {
    sfacwhole = false;
    if (w.size() < 2 || !letter(w[0][0]) || instructionkey(key4(w[0]))) return false;
    if ((sfacwhole = integer(w[1], sfac))) return true;
    int numbers = 0;
    for (std::size_t i = 1; i < w.size(); ++i) numbers += numberlike(w[i]) ? 1 : 0;
    return numbers >= 2;
}

// The equivalent isotropic U of anisotropic U's (11, 22, 33, 12, 13, 23) in
// the cell (angstroms, degrees): a third of the trace of U in Cartesian axes.
double ueq(const double u[6], const double cell[6]) {
    const double k = kDegree;
    double a = cell[0], b = cell[1], c = cell[2];
    double ca = std::cos(cell[3] * k), cb = std::cos(cell[4] * k), cg = std::cos(cell[5] * k);
    double root = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    if (!(a > 0 && b > 0 && c > 0 && root > 0)) return (u[0] + u[1] + u[2]) / 3;
    double v = a * b * c * std::sqrt(root);
    double as = b * c * std::sin(cell[3] * k) / v, bs = a * c * std::sin(cell[4] * k) / v,
           cs = a * b * std::sin(cell[5] * k) / v;
    return (u[0] * a * a * as * as + u[1] * b * b * bs * bs + u[2] * c * c * cs * cs +
            2 * u[3] * a * b * as * bs * cg + 2 * u[4] * a * c * as * cs * cb +
            2 * u[5] * b * c * bs * cs * ca) / 3;
}

// An operator text as an operator line: the text itself where it fits the
// line, else the operator it gives in the program's form. False when the text
// is no operator of a crystal (no rotation of determinant 1 or -1).
bool operatorline(const std::string& text, std::string& line) {
    SeitzMx m;
    if (ParseSymXYZ(text.c_str(), &m, 12) != 0 || std::abs(DeterminantRotMx(m.Rot)) != 1) return false;
    if (text.size() < std::size_t(kSymLineLen)) {
        line = text;
        return true;
    }
    char buf[80];
    if (!RTMx2XYZ(&m, 1, 12, 0, 1, 0, ",", buf, sizeof buf)) return false;
    line = buf;
    return true;
}

class ShelxReader : public TextFrame {
public:
    // The main file's text is in.text; in.include reads the files it includes.
    ShelxReader(const ReadInput& in, ReadRecord& out, TextCursor& text)
        : TextFrame(out, in.options, text), input_(in), list_(in.options) {
        listkeys();
    }
    // False when the user abandons the import, the file is refused or an
    // include file cannot be read whole (out says which).
    bool run();
    // Notes each limit met and each kind of include that was not read, once
    // for the import, with the number of what was left out.
    void sayskipped() const;
    // Notes, once for the import, the atoms left out for a value that is no
    // number and the lines left out for beginning with an atom's word.
    void saynotes();
    bool lattseen() const { return latt_; }
    bool symmseen() const { return symm_; }

private:
    const ReadInput& input_;
    // The ignore list of the import options with the words the answers add
    // (the record names them for the dispatcher, which writes them into the
    // options); the words answered Yes that the full list could not take are
    // passed over for the rest of this import only.
    ImportOptions list_;
    std::vector<std::string> beyondlist_;
    // The list's words of four characters as keys (key4), sorted, and its
    // shorter words ("REM", "$H"), which match the beginning of a line.
    std::vector<std::uint32_t> ignorekeys_;
    std::vector<std::string> ignoreshort_;
    void listkeys();
    // An include file being read: its text and where the reading stands.
    struct Level {
        std::string text;
        TextCursor cursor{text};
        bool lfonly = lfonlytext(text);
        explicit Level(std::string t) : text(std::move(t)) {}
    };
    const bool lfonly_ = lfonlytext(in_.text());  // the main text's lines end at LF alone
    std::vector<std::unique_ptr<Level>> includes_;  // the open include files, innermost (the one being read) last
    // The ids of the main file and the open include files, innermost last,
    // so that a file including itself, directly or through another, is found.
    std::vector<std::string> chain_;
    int included_ = 0;  // include files opened, or tried, in this import
    // What was left out, said once per import by sayskipped: include lines
    // beyond the depth or the number, of files including themselves, of files
    // that did not open (the first one's name kept); free variables, SFAC
    // names and EXYZ lines beyond their bounds.
    long nestskipped_ = 0, countskipped_ = 0, selfskipped_ = 0, openfailed_ = 0;
    std::string firstself_, firstfailed_;
    long fvarskipped_ = 0, sfacskipped_ = 0, exyzskipped_ = 0;
    // The free variables in FVAR order; one that FVAR gives as no number is
    // NaN, with its text kept.
    std::vector<double> fvar_;
    std::vector<std::string> fvartext_;
    // The SFAC names, numbered from 1 over every SFAC line in order, and the
    // element each names (0 for none).
    std::vector<std::string> sfac_;
    std::vector<int> sfacelement_;
    std::string sfacbad_;  // the note of the first long-form coefficient that is no number
    std::string kept_;  // the part of a line before its "=", waiting for the next line
    bool continued_ = false;
    bool frag_ = false;
    // The site factor of a PART instruction (free-variable code as written),
    // which the atoms of its part take in place of their own; 0 for none.
    // partbad_: the PART's site factor as written where it is no number (the
    // atoms of that part are left out).
    double partsof_ = 0;
    std::string partsoftext_, partbad_;
    // The number of the residue (RESI) the atoms that follow belong to, 0
    // for none, and the labels given so far (each packed into one number):
    // a name is one atom's only within its residue, and SHELXL calls an atom
    // of residue n name_n.
    int resi_ = 0;
    std::unordered_set<std::uint64_t> labels_;
    // Each name's label in each residue it was met in: a name met again in
    // its residue is that atom given again, under the label it had.
    std::unordered_map<std::uint64_t, std::vector<std::pair<int, std::string>>> named_;
    // The label of the atom line being read (its name, or name_n).
    std::string shown_;
    // The characters of a label an atom holds.
    static constexpr std::size_t kLabelRoom = sizeof(AtomSite::label) - 1;
    static std::uint64_t packedlabel(std::string_view label) {
        std::uint64_t k = 0;
        for (std::size_t i = 0; i < 8 && i < label.size(); ++i)
            k |= std::uint64_t(static_cast<unsigned char>(label[i])) << (8 * i);
        return k;
    }
    bool latt_ = false;
    bool symm_ = false;
    int nexyz_ = 0;
    // The U that a riding atom's U (-0.5 to -5) multiplies: the Ueq of the
    // last earlier atom with a U of its own. An atom whose own U has no value
    // leaves none: lost_ says why, for the note of an atom that rides on it,
    // which is left out. An atom whose line gives no U leaves none either:
    // bare_ names it, and the atoms riding on it are read without a U, as it
    // is (never with the U of an atom before it).
    bool hasueq_ = false;
    double lastueq_ = 0;
    std::string lost_, bare_;
    // Atoms read without a U for riding on an atom whose line gives none:
    // the first (its note) and how many, said once for the import.
    std::string firstbare_;
    long bareriders_ = 0;
    // The words of the line being read, as views into it.
    Words words_;

    // The next line of the file being read (lineview); false at the end of
    // the main file. An include file that ends returns the reading to the
    // file that included it, as its END would.
    bool nextline(std::string_view& line);
    // False when the file cannot be read whole (out_ ends the read).
    bool include(const std::string& line);
    // Ends the file being read; false when it was the main file.
    bool endfile();
    // A parameter with its free-variable code resolved (the same rule for
    // coordinates, occupancies and U's) into v; false when the code names a
    // free variable that FVAR does not give as a number, why then saying so.
    // Most values are no code: taken as they stand.
    bool resolve(double code, double& v, std::string& why) const {
        if (std::fabs(code) <= 8) {
            v = code;
            return true;
        }
        return resolvecode(code, v, why);
    }
    bool resolvecode(double code, double& v, std::string& why) const;
    // Handles the line whose key (key4) is k.
    bool instruction(std::string_view line, std::uint32_t k, bool& stop);
    bool cell(std::string_view line);
    bool latt();
    bool symm(std::string_view line);
    void fvar();
    void sfac();
    void part();
    void resi();
    // Whether the line's instruction is on the ignore list or was answered
    // Yes in this import.
    bool ignored(std::string_view line, std::uint32_t k) const;
    // The question on a line that cannot be interpreted; false when the user
    // abandons the import.
    bool offer(const std::string& line);
    // What a line is to the atom reader: no atom, an atom (read, left out
    // with the note, or a residual-density peak passed over), or the refusal
    // of the file (an atom whose U rides on a U that has no value).
    enum class AtomLine { No, Atom, Refused };
    AtomLine atom(std::string_view line);
    // The fields of an atom line: its label, its SFAC number, and the words
    // after them (at most ten: x, y, z, the occupancy and the U's), nf of
    // them, each with its number where it is one.
    struct AtomFields {
        std::string_view label, sfac;
        int sfacno = 0;
        bool sfacwhole = false;
        int nf = 0;
        std::string_view field[10];
        double num[10] = {};
        bool isnum[10] = {};
    };
    AtomFields f_;
    // Whether the line is atom-shaped (atomshaped), its fields then in f_.
    bool atomfields(std::string_view line);
    // The U of the atom line in f_ into a: its type, its values, and whether
    // it rides on the last atom's; false when it has no value, item then
    // naming the field and why saying why ("" for a field missing).
    bool displacement(AtomSite& a, bool& rides, int& item, std::string& why);
    // The instruction words (first four characters as keys) of the atom
    // lines of the file: never offered for the ignore list, so that an
    // answer to the question cannot drop atoms from this or a later import.
    // Found at the first question.
    std::vector<std::uint32_t> atomwords_;
    bool atomwordsfound_ = false;
    void findatomwords();
    bool atomword(std::string_view line);
    // Lines that cannot be interpreted and begin with an atom's word (the
    // first, and how many): said once for the import.
    std::string firstuninterpreted_;
    long uninterpreted_ = 0;
};

void ShelxReader::listkeys() {
    ignorekeys_.clear();
    ignoreshort_.clear();
    for (int i = 0; i < list_.nshxcmds; ++i) {
        const std::size_t n = strnlen(list_.shxcmds[i], sizeof list_.shxcmds[i]);
        if (n == 0) continue;
        const std::string_view word(list_.shxcmds[i], n);
        if (n >= 4) ignorekeys_.push_back(key4(word));
        else ignoreshort_.emplace_back(word);
    }
    std::sort(ignorekeys_.begin(), ignorekeys_.end());
}

bool ShelxReader::nextline(std::string_view& line) {
    while (!includes_.empty()) {
        if (lineview(includes_.back()->cursor, line, includes_.back()->lfonly)) return true;
        // The whole include file was read (a read that failed never gets
        // here: the dispatcher refused the import).
        endfile();
    }
    return lineview(in_, line, lfonly_);
}

bool ShelxReader::include(const std::string& line) {
    std::string rest = line.substr(1, line.find('\n') - 1);
    std::vector<std::string> w = blankwords(rest);
    if (int(includes_.size()) >= kMaxIncludes) {
        ++nestskipped_;
        return true;
    }
    if (included_ >= kMaxIncludeFiles) {
        ++countskipped_;
        return true;
    }
    std::string name = w.empty() ? std::string() : w[0];
    // The dispatcher finds a relative name beside the file that was imported,
    // and reads only a plain file.
    IncludedFile file = name.empty() || !input_.include ? IncludedFile{} : input_.include(name);
    if (!file.id.empty()) {
        for (const std::string& id : chain_) {
            if (id != file.id) continue;
            if (selfskipped_++ == 0) firstself_ = name;
            return true;
        }
    }
    // A file that does not open counts against the bound as one that does:
    // a file naming thousands of missing files is not tried thousands of times.
    ++included_;
    if (file.status == IncludedFile::Failed || file.status == IncludedFile::TooLong) {
        // Nothing of a file cut short is read.
        out_.fail(file);
        return false;
    }
    if (file.status != IncludedFile::Read) {
        if (openfailed_++ == 0) firstfailed_ = name;
        return true;
    }
    chain_.push_back(file.id);
    includes_.push_back(std::make_unique<Level>(std::move(file.text)));
    return true;
}

void ShelxReader::sayskipped() const {
    if (selfskipped_ > 0) {
        std::string text = "Include file \"" + firstself_ + "\" includes itself and is not read again";
        if (selfskipped_ > 1) text += "\n" + leftouttext(selfskipped_, "include line") + " for files including themselves";
        error(text);
    }
    if (openfailed_ > 0) {
        std::string text = "Open failed for include file \"" + firstfailed_ + "\" ";
        if (openfailed_ > 1) text += "\n" + std::to_string(openfailed_) + " include files could not be opened";
        error(text);
    }
    if (nestskipped_ > 0) out_.limit(kMaxIncludes + 1, "nested include files", nestskipped_, "include line");
    if (countskipped_ > 0) out_.limit(kMaxIncludeFiles + 1, "include files", countskipped_, "include line");
    if (fvarskipped_ > 0) out_.limit(kMaxFvar, "free variables", fvarskipped_, "free variable");
    if (sfacskipped_ > 0) out_.limit(kMaxSfac, "SFAC names", sfacskipped_, "SFAC name");
    if (exyzskipped_ > 0)
        out_.limit(kMaxExyz, "EXYZ commands (multi-atom positions)", exyzskipped_, "EXYZ line");
}

bool ShelxReader::endfile() {
    if (includes_.empty()) return false;
    chain_.pop_back();
    includes_.pop_back();
    return true;
}

bool ShelxReader::resolvecode(double code, double& v, std::string& why) const {
    const double a = std::fabs(code);
    if (a < 17) {
        v = code < 0 ? -(a - 10) : a - 10;
        return true;
    }
    // m beyond the table names a free variable that no FVAR gives.
    const int m = roundwithin(code / 10, -kMaxFvar - 1, kMaxFvar + 1);
    const double p = code - 10.0 * (code < 0 ? std::ceil(code / 10 - 0.5) : std::floor(code / 10 + 0.5));
    const int k = std::abs(m);
    if (k < 1 || k > int(fvar_.size())) {
        why = "uses free variable " + std::to_string(k) + ", which FVAR does not give";
        return false;
    }
    const double f = fvar_[std::size_t(k - 1)];
    if (std::isnan(f)) {
        why = "uses free variable " + std::to_string(k) + ", which FVAR gives as '" + fvartext_[std::size_t(k - 1)] +
              "', no number";
        return false;
    }
    v = m > 0 ? p * f : p * (f - 1);
    return true;
}

void ShelxReader::findatomwords() {
    atomwordsfound_ = true;
    TextCursor scan(in_.text());
    std::string_view line;
    Words w;
    while (lineview(scan, line)) {
        if (line.empty() || !letter(line[0])) continue;
        splitwords(line.substr(0, line.find_first_of("!=")), w);
        int sfac = 0;
        bool whole = false;
        if (atomshaped(w, sfac, whole)) atomwords_.push_back(key4(line));
    }
    std::sort(atomwords_.begin(), atomwords_.end());
}

bool ShelxReader::atomword(std::string_view line) {
    if (!atomwordsfound_) findatomwords();
    return std::binary_search(atomwords_.begin(), atomwords_.end(), key4(line));
}

void ShelxReader::saynotes() {
    sayleftout();
    if (!sfacbad_.empty()) message(sfacbad_);
    if (bareriders_ > 0) {
        std::string text = firstbare_;
        if (bareriders_ > 1)
            text += "\n" + std::to_string(bareriders_ - 1) + " more riding " + (bareriders_ == 2 ? "atom" : "atoms") +
                    " read without a U";
        message(text);
    }
    if (uninterpreted_ > 0) {
        std::string text = "The line \"" + firstuninterpreted_ + "\" - cannot be interpreted - not imported";
        if (uninterpreted_ > 1)
            text += "\n" + std::to_string(uninterpreted_ - 1) + " more such " +
                    (uninterpreted_ == 2 ? "line" : "lines") + " not imported";
        message(text);
    }
}

bool ShelxReader::run() {
    if (!input_.id.empty()) chain_.push_back(input_.id);
    std::string joined;  // a continued line with the lines before it
    for (;;) {
        std::string_view line;
        if (!nextline(line)) {
            error("End of file or read error");
            line = "END";
        }
        if (!line.empty() && line[0] == '+') {
            if (!include(std::string(line))) return false;
            continue;
        }
        if (continued_) {
            joined = kept_ + " ";
            joined += line;
            if (joined.size() > kJoinedLen) joined.resize(kJoinedLen);
            line = joined;
            continued_ = false;
        }
        std::uint32_t k = key4(line);
        if (k == key("TITL")) {
            std::string_view t = line.size() > 5 ? line.substr(5) : std::string_view();
            t = t.substr(0, t.find('!'));
            copytext(h_.title, std::string(t.substr(0, 75)).c_str());
            continue;
        }
        if (const void* bang = std::memchr(line.data(), '!', line.size()))
            line = line.substr(0, std::size_t(static_cast<const char*>(bang) - line.data()));
        if (const void* eq = std::memchr(line.data(), '=', line.size())) {
            line = line.substr(0, std::size_t(static_cast<const char*>(eq) - line.data()));
            continued_ = true;
        }
        if (continued_) {
            kept_ = line;
            continue;
        }
        if (line.size() < 4) k = key4(line);
        if (line.find_first_not_of(' ') == std::string_view::npos) continue;
        if (line.compare(0, 4, "    ") == 0 || line[0] == '+') continue;
        bool stop = false;
        if (!instruction(line, k, stop)) return false;
        if (stop) return true;
    }
}

// Handles one complete line. stop is set at the end of the main file; false
// when the user abandons the import or the file is refused.
bool ShelxReader::instruction(std::string_view line, std::uint32_t k, bool& stop) {
    if (k == key("HKLF") || (k & kFirstThree) == (key("END ") & kFirstThree)) {
        stop = !endfile();
        return true;
    }
    switch (k) {
    case key("CELL"): return cell(line);
    case key("FVAR"): splitwords(line, words_); fvar(); return true;
    case key("LATT"): splitwords(line, words_); return latt();
    case key("SYMM"): return symm(line);
    case key("FRAG"): frag_ = true; return true;
    case key("FEND"): frag_ = false; return true;
    case key("PART"): splitwords(line, words_); part(); return true;
    case key("RESI"): splitwords(line, words_); resi(); return true;
    case key("SFAC"): splitwords(line, words_); sfac(); return true;
    case key("EXYZ"):
        if (nexyz_ >= kMaxExyz) ++exyzskipped_;
        else ++nexyz_;
        return true;
    default: break;
    }
    if (ignored(line, k) || frag_) return true;
    switch (atom(line)) {
    case AtomLine::No: return offer(std::string(line));
    case AtomLine::Refused: return false;
    case AtomLine::Atom: break;
    }
    return true;
}

// CELL: the wavelength (not used, said where it is no number), then a, b,
// c and the three angles. A
// value missing, no number, or no edge or angle of a cell refuses the file
// naming it: the crystal has no cell without it.
bool ShelxReader::cell(std::string_view line) {
    splitwords(line, words_);
    static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
    double v[6];
    for (std::size_t k = 0; k < 6; ++k) {
        if (k + 2 >= words_.size()) {
            error("Error reading CELL line\n" + missingtext(kCell[k]));
            return false;
        }
        if (!number(words_[k + 2], v[k])) {
            error("Error reading CELL line\n" + nonumbertext(kCell[k], std::string(words_[k + 2])));
            return false;
        }
        // An edge of 0 or less, or an angle outside 0 to 180 degrees, makes
        // no cell.
        if (k < 3 ? v[k] <= 0 : v[k] <= 0 || v[k] >= 180) {
            error("Error reading CELL line\n" + std::string(kCell[k]) + " '" + std::string(words_[k + 2]) +
                  (k < 3 ? "' is no cell edge" : "' is no cell angle") + " - file not imported");
            return false;
        }
    }
    for (int i = 0; i < 6; ++i) h_.cell[i] = v[i];
    h_.cellfound = true;
    // The wavelength is not used: one that is no number is said, the cell
    // kept.
    if (double w = 0; words_.size() > 1 && !number(words_[1], w))
        message("CELL wavelength '" + std::string(words_[1].substr(0, 40)) + "' is no number - not used");
    return true;
}

// LATT N: N 1 to 7 (its sign the centre of symmetry) names the lattice;
// without N it is 1, as SHELX takes it. Any other N names no lattice and
// refuses the file.
bool ShelxReader::latt() {
    latt_ = true;
    int n = 1;
    if (words_.size() > 1 && (!integer(words_[1], n) || n == 0 || std::abs(n) > 7)) {
        const std::string text(words_[1]);
        int whole = 0;
        error("Error reading LATT line\n" + (integer(words_[1], whole) ? "LATT '" + text + "' names no lattice - file not imported"
                                                                      : nonumbertext("LATT", text)));
        return false;
    }
    h_.acentric = n < 0 ? 1 : 0;
    static const char kLetters[] = "PIRFABC";
    static const int kCodes[] = {1, 6, 7, 5, 2, 3, 4};
    const int k = std::abs(n);
    h_.lattice[0] = kLetters[k - 1];
    h_.lattice[1] = 0;
    h_.latcode = kCodes[k - 1];
    return true;
}

// SYMM: the operator from the sixth character on, without its blanks. One
// that is no operator refuses the file naming it: read without it, the
// crystal would miss the positions it gives.
bool ShelxReader::symm(std::string_view line) {
    std::string op;
    for (std::size_t i = 5; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\t') op += line[i];
    std::string stored;
    if (!operatorline(op, stored)) {
        error("Error reading SYMM line\nSYMM '" + op.substr(0, 40) + "' is no symmetry operator - file not imported");
        return false;
    }
    addsymline(doc_.xtal[doc_.iset], stored.c_str());
    h_.hasops = true;
    symm_ = true;
    return true;
}

// FVAR: every word after the keyword is the next free variable; one that is
// no number is kept as none, and the atoms that use it are left out.
void ShelxReader::fvar() {
    for (std::size_t i = 1; i < words_.size(); ++i) {
        if (int(fvar_.size()) >= kMaxFvar) {
            ++fvarskipped_;
            continue;
        }
        double v = 0;
        const bool given = number(words_[i], v);
        fvar_.push_back(given ? v : std::numeric_limits<double>::quiet_NaN());
        fvartext_.emplace_back(given ? std::string_view() : words_[i]);
    }
}

// SFAC: the long form (an element name and its scattering-factor numbers)
// names one type, the short form one type a word; the types are numbered in
// order over every SFAC line, as SHELX numbers them. An element name begins
// with a letter: a line whose third word is written as a number is the long
// form, and so is one with any later word written as a number, whatever its
// numbers hold (a coefficient that is no number, "13,27" or "nan", is said
// and not used; read as names, the words would renumber every type after
// them).
void ShelxReader::sfac() {
    bool longform = false;
    for (std::size_t i = 2; i < words_.size() && !longform; ++i) longform = numberlike(words_[i]);
    if (longform && sfacbad_.empty())
        for (std::size_t i = 2; i < words_.size(); ++i)
            if (double v = 0; !number(words_[i], v)) {
                sfacbad_ = "SFAC " + std::string(words_[1].substr(0, 6)) + ": '" + std::string(words_[i].substr(0, 40)) +
                           "' is no number - not used";
                break;
            }
    for (std::size_t i = 1; i < words_.size() && (i == 1 || !longform); ++i) {
        if (int(sfac_.size()) >= kMaxSfac) {
            ++sfacskipped_;
            continue;
        }
        sfac_.emplace_back(words_[i].substr(0, 6));
        sfacelement_.push_back(namedelement(sfac_.back().c_str()));
    }
}

// PART n sof: the atoms of part n (not 0) take sof as their site factor
// until the next PART.
void ShelxReader::part() {
    int p = 0;
    partsof_ = 0;
    partbad_.clear();
    if (words_.size() > 2 && integer(words_[1], p) && p != 0) {
        double sof = 0;
        if (number(words_[2], sof)) partsof_ = sof;
        else partbad_ = words_[2];
        partsoftext_ = words_[2];
    }
}

// RESI class number (either order, as SHELXL takes it): the residue number
// is the word that is a whole number; none, or 0, ends the residues.
void ShelxReader::resi() {
    resi_ = 0;
    for (std::size_t i = 1; i < words_.size() && i < 3; ++i)
        if (integer(words_[i], resi_)) break;
}

bool ShelxReader::ignored(std::string_view line, std::uint32_t k) const {
    if (std::binary_search(ignorekeys_.begin(), ignorekeys_.end(), k)) return true;
    for (const std::string& word : ignoreshort_)
        if (beginsnocase(line, word)) return true;
    for (const std::string& word : beyondlist_)
        if (beginsnocase(line, word)) return true;
    return false;
}

bool ShelxReader::offer(const std::string& line) {
    std::string word = line.substr(0, 4);
    // A word of an atom of the file is never offered for the ignore list:
    // the line is left out and said.
    if (atomword(line)) {
        if (uninterpreted_++ == 0) firstuninterpreted_ = line;
        return true;
    }
    Answer a = ask("The line \"" + line + "\" - cannot be interpreted - do youwant to add \"" + word +
                       "\" to the list of commands to be ignored ?",
                   Buttons::YesNoCancel);
    if (a == Answer::Yes) {
        // The dispatcher writes the word into the import options' list.
        if (shxignore(list_, word.c_str())) {
            out_.ignore.push_back(word);
            listkeys();
        } else {
            // Said once, at the first word the list cannot take.
            if (beyondlist_.empty()) out_.limit(kMaxShxCmds, "SHELX instructions to ignore", 0, "");
            beyondlist_.push_back(word);
        }
    } else if (a == Answer::Cancel && ask("Do you really want to abort input?", Buttons::YesNo) != Answer::No) {
        // Yes, or Escape, which leaves the import as Cancel did.
        return false;
    }
    return true;
}

// The fields of an atom line after its label and SFAC number, as the atom
// note names them.
const char* const kAtomItems[] = {"x", "y", "z", "occupancy", "U", "U22", "U33", "U23", "U13", "U12"};

// The U of an atom line: none (no U given); one U (isotropic, or -0.5 to -5:
// riding on the last atom's); one U and the peak height a solution program
// writes after it (not read); or the six U's, in the file's order 11, 22, 33,
// 23, 13, 12 (stored 11, 22, 33, 12, 13, 23); two to five of the six give no
// tensor. The riding base follows each atom with a U of its own, also one
// that is left out for another field: the atoms after it ride on it as they
// would in the file. An atom whose own U has no value leaves no base (lost_).
bool ShelxReader::displacement(AtomSite& a, bool& rides, int& item, std::string& why) {
    const int nf = f_.nf;
    const double* const num = f_.num;
    rides = false;
    if (nf < 5) {
        // No U: the atoms riding on this one have none to take.
        hasueq_ = false;
        lost_.clear();
        bare_ = shown_;
        return true;
    }
    const int nu = nf <= 6 ? 1 : nf >= 10 ? 6 : nf - 4;
    auto lose = [&](int k, const std::string& what) {
        item = k;
        why = what;
        hasueq_ = false;
        bare_.clear();
        lost_ = shown_ + ": " + kAtomItems[k] + " '" + std::string(f_.field[k]) + "' " + what;
        return false;
    };
    for (int k = 4; k < 4 + nu; ++k)
        if (!f_.isnum[k]) return lose(k, "is no number");
    if (nu > 1 && nu < 6) {
        item = 4 + nu;
        why.clear();
        hasueq_ = false;
        bare_.clear();
        lost_ = shown_ + ": " + kAtomItems[item] + " missing";
        return false;
    }
    if (nu == 1 || num[5] == 0) {
        // One U; or six whose U22 is 0, the first then isotropic.
        a.tftype = TfIsoU;
        rides = num[4] <= -0.5 && num[4] >= -5;
        if (rides && !hasueq_ && !bare_.empty()) {
            // Riding on an atom whose line gives no U: read without one, as
            // that atom is, and said.
            a.tftype = TfNone;
            if (bareriders_++ == 0)
                firstbare_ = shown_ + ": U '" + std::string(f_.field[4]) + "' rides on " + bare_ +
                             ", whose line gives no U - read without a U";
            return true;
        }
        if (rides) {
            if (!hasueq_) {
                item = 4;
                why = lost_.empty() ? "rides on no earlier atom's U" : "rides on the U of " + lost_;
                return false;
            }
            a.tfiso = std::fabs(num[4]) * lastueq_;
        } else if (std::string w; !resolve(num[4], a.tfiso, w)) {
            return lose(4, w);
        }
        for (double& u : a.tfaniso) u = 0;
        a.tfaniso[0] = a.tfiso;
        if (!rides) {
            lastueq_ = a.tfiso;
            hasueq_ = true;
            lost_.clear();
            bare_.clear();
        }
        return true;
    }
    static constexpr int kStored[] = {0, 1, 2, 5, 4, 3};
    for (int f = 0; f < 6; ++f)
        if (std::string w; !resolve(num[4 + f], a.tfaniso[kStored[f]], w)) return lose(4 + f, w);
    a.tftype = TfUTwice;
    lastueq_ = ueq(a.tfaniso, h_.cell);
    hasueq_ = true;
    lost_.clear();
    bare_.clear();
    return true;
}

// Appends the atom of the line. An atom line (atomshaped) with a value that
// is missing or no number (a "1/4", an occupancy "2/5", a U "0.0,2"), or that
// names a free variable or an SFAC type that the file does not give, is left
// out with the note naming the atom and the field; it is never read without
// that value nor offered for the ignore list.
bool ShelxReader::atomfields(std::string_view line) {
    AtomFields& f = f_;
    const char* p = line.data();
    const char* const end = p + line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    auto word = [&]() {
        while (p < end && blank(*p)) ++p;
        const char* q = p;
        while (q < end && !blank(*q)) ++q;
        const std::string_view w(p, std::size_t(q - p));
        p = q;
        return w;
    };
    // Most atom lines: a label and an SFAC number of a few digits, read
    // here; any other line by its words.
    f.label = word();
    f.sfac = word();
    f.sfacwhole = false;
    if (f.sfac.size() >= 1 && f.sfac.size() <= 6 &&
        std::all_of(f.sfac.begin(), f.sfac.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        f.sfacno = 0;
        for (char c : f.sfac) f.sfacno = f.sfacno * 10 + (c - '0');
        f.sfacwhole = true;
        if (!letter(f.label[0]) || instructionkey(key4(f.label))) return false;
    } else {
        splitwords(line, words_);
        if (!atomshaped(words_, f.sfacno, f.sfacwhole)) return false;
    }
    // The numbers: the common form (an optional sign, at most 15 digits with
    // at most one point) read as the word is found, every other through
    // number(), with the same value.
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    f.nf = 0;
    while (f.nf < 10) {
        while (p < end && blank(*p)) ++p;
        if (p == end) break;
        const char* q = p;
        const bool negative = *q == '-';
        if (*q == '-' || *q == '+') ++q;
        const char* const first = q;
        const char* point = nullptr;
        unsigned long long digits = 0;
        for (;; ++q) {
            if (q == end) break;
            const unsigned d = unsigned(*q - '0');
            if (d < 10) digits = digits * 10 + d;
            else if (*q == '.' && !point) point = q;
            else break;
        }
        const long count = long(q - first) - (point ? 1 : 0);
        const int k = f.nf++;
        if ((q == end || blank(*q)) && count > 0 && count <= 15) {
            const double x = double(digits) / kTens[point ? q - point - 1 : 0];
            f.num[k] = negative ? -x : x;
            f.isnum[k] = true;
        } else {
            while (q < end && !blank(*q)) ++q;
            f.num[k] = 0;
            f.isnum[k] = number(std::string_view(p, std::size_t(q - p)), f.num[k]);
        }
        f.field[k] = std::string_view(p, std::size_t(q - p));
        p = q;
    }
    return true;
}

ShelxReader::AtomLine ShelxReader::atom(std::string_view line) {
    // An atom's label begins the line (a line beginning with a blank is
    // none: a comment, a continuation).
    if (line.empty() || !letter(line[0])) return AtomLine::No;
    if (!atomfields(line)) return AtomLine::No;
    const AtomFields& f = f_;
    // A residual-density peak (Q1, Q2, ... of a result file) is no atom,
    // whatever its SFAC number says and its values hold: the line is passed
    // over.
    if (f.label[0] == 'Q' || f.label[0] == 'q') return AtomLine::Atom;
    // The atom's label: its name, or, in an atom of a residue whose name an
    // earlier atom has, the name as SHELXL calls it there (O1_5): a name is
    // one atom's only within its residue, and two atoms of one name must
    // never be taken for one atom given twice. The notes name it so. The
    // label is taken whether or not the atom is read, so that an atom left
    // out changes no other atom's label.
    shown_.assign(f.label.substr(0, kLabelRoom));
    auto& met = named_[packedlabel(shown_)];
    const auto again = std::find_if(met.begin(), met.end(), [&](const auto& m) { return m.first == resi_; });
    if (again != met.end()) {
        // The same name in the same residue: the atom given again.
        shown_ = again->second;
    } else {
        const std::string name = shown_;
        if (!labels_.insert(packedlabel(shown_)).second && resi_ != 0) {
            const std::string named = shown_ + "_" + std::to_string(resi_);
            if (named.size() <= kLabelRoom && labels_.insert(packedlabel(named)).second) shown_ = named;
        }
        named_[packedlabel(name)].emplace_back(resi_, shown_);
    }
    const int nf = f.nf;
    const bool* const isnum = f.isnum;
    const double* const num = f.num;

    AtomSite a{};
    a.tftype = TfNone;
    a.nocc = 1;
    // The U first: the atoms after this one ride on it whether or not this
    // one is read.
    bool rides = false;
    int uitem = -1;
    std::string uwhy;
    const bool uread = displacement(a, rides, uitem, uwhy);

    // What is said of an atom left out: its label, and the text of field k.
    auto label = [&] { return shown_; };
    auto text = [&](int k) { return std::string(f.field[k]); };
    if (!f.sfacwhole) {
        leftout_.add(label(), "SFAC number", std::string(f.sfac));
        return AtomLine::Atom;
    }
    std::string why;
    for (int k = 0; k < 3; ++k) {
        if (k >= nf) leftout_.missing(label(), kAtomItems[k]);
        else if (!isnum[k]) leftout_.add(label(), kAtomItems[k], text(k));
        else if (!resolve(num[k], a.xyz[k], why)) leftout_.refuse(label(), kAtomItems[k], text(k), why);
        else continue;
        return AtomLine::Atom;
    }
    // The occupancy: the PART's site factor where its part gives one, else
    // the atom's own, 1 when the line gives none.
    if (nf > 3 && !isnum[3]) {
        leftout_.add(label(), kAtomItems[3], text(3));
        return AtomLine::Atom;
    }
    if (!partbad_.empty()) {
        leftout_.add(label(), "occupancy (PART)", partbad_);
        return AtomLine::Atom;
    }
    const double code = partsof_ != 0 ? partsof_ : nf > 3 ? num[3] : 1.0;
    const bool sof = resolve(code, a.occ[0].sof, why);
    if (!sof || a.occ[0].sof < 0) {
        const std::string written = partsof_ != 0 ? partsoftext_ : text(3);
        leftout_.refuse(label(), partsof_ != 0 ? "occupancy (PART)" : kAtomItems[3], written, sof ? "is negative" : why);
        return AtomLine::Atom;
    }
    if (!uread) {
        if (uitem >= nf) {
            leftout_.missing(label(), kAtomItems[uitem]);
        } else {
            // Also an atom riding on a U that has no value: nor has its own,
            // and it is left out as the atom it rides on is.
            leftout_.refuse(label(), kAtomItems[uitem], text(uitem), uwhy);
        }
        return AtomLine::Atom;
    }
    if (f.sfacno < 1 || f.sfacno > int(sfac_.size())) {
        leftout_.refuse(label(), "SFAC number", std::string(f.sfac),
                        "names no SFAC type (" + std::to_string(sfac_.size()) + " given)");
        return AtomLine::Atom;
    }
    copyview(a.label, shown_);
    copytext(a.occ[0].label, a.label);
    // The SFAC name that is an element symbol is the atom's element, under
    // either import option; the scattering number is then that element's
    // (addinat). The element of each name is looked up once.
    const std::size_t t = std::size_t(f.sfacno - 1);
    if (const int element = sfacelement_[t]; element > 0) {
        a.type = element;
        copytext(a.occ[0].element, elementsymbol(element));
    }
    a.occ[0].type = a.type;
    addinat(out_, a, a.label, sfac_[t].c_str(), opts_);
    return AtomLine::Atom;
}

}  // namespace

void readshelx(const ReadInput& in, ReadRecord& out) {
    resetset(out.structure, 2);
    if (!allocinat(out, 20)) return out.refuse();
    out.header = centricp1();
    out.useops = true;
    ImportHeader& h = out.header;
    TextCursor text(in.text);
    ShelxReader reader(in, out, text);
    if (!reader.run()) {
        if (out.end == ReadRecord::Done) out.refuse();
        return;
    }
    reader.sayskipped();
    reader.saynotes();
    if (!reader.lattseen()) out.note("LATT command not found - centric P lattice will be assumed", "Warning");
    if (!reader.symmseen() && h.latcode > LatP) {
        // No SYMM line on a centred lattice without a centre (LATT -4
        // alone is F 1): the identity line with the lattice's centring.
        h.hasops = true;
    } else if (!reader.symmseen()) {
        copytext(h.hmsymbol, h.acentric == 1 ? "P1" : "P-1");
        copytext(h.hallsymbol, h.acentric == 1 ? "P 1" : "-P 1");
    }
}
