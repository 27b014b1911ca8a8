#!/usr/bin/env python3
"""Checks that includes never run upward between the subsystems.

Reads every `#include "..."` line of the sources below the given root (default:
the repository this script is in), and every `#include <...>` line that names a
file of the tree, and reports each one that breaks a rule.

The logic folders stand in one order, lowest first (LAYERS below). A folder
includes its own headers and those of folders on lower layers only; two folders
on one layer include nothing of each other:

    core  <  output, tools  <  diffraction  <  formats, dialogs  <  shell

So core/ includes only core/; the graphics output reaches the patterns only
through its host hooks; no logic outside shell/ includes shell/. Logic code
includes no window code, and the uninstaller (uninstaller/) and the main program
share no code.

The window code reads bottom-up too:

- the dialog framework (ui/) includes only core/ and itself;
- the window code of a subsystem (its gui/ folder) stands on the framework and
  includes the logic of its own folder and of the folders below it, but nothing
  of shell/ (the application) and no other subsystem's window code;
- the application's windows (shell/gui/) and the program's entry (shell/app/)
  may include everything.

Test code (tests/ folders, the fuzz targets in fuzz/ and the benchmarks in
bench/) may use the logic of every subsystem, but no window code unless it is
itself window code (in a gui/ folder or in ui/), which may include anything.
Test support (testing/ folders, the uninstaller's fake machine in fake/ and its
Windows tests in wintests/) keeps the rules of its folder. No file outside
these test folders includes one inside them: the program never builds on test,
fixture, fuzz or benchmark code.

A folder that the rules do not name is no lower layer: logic and window code
include nothing of it but from the same folder.

An include is read as the compiler reads it: a quoted one first relative to the
including file's folder, then, like an angle-bracket one, in the root and in the
folders that the CMake files add to the include path (`include_directories` and
`target_include_directories`, with a folder named from the top
(`${CMAKE_SOURCE_DIR}`, `${PROJECT_SOURCE_DIR}`), from the CMake file's folder
(`${CMAKE_CURRENT_SOURCE_DIR}`, `${CMAKE_CURRENT_LIST_DIR}`) or relative to it).
A quoted include found nowhere is read relative to the root when it names a
folder; any other include found nowhere is a system header or one the build
writes. Every file the compiler may read is checked, whatever header or source
ending it has (.h, .hh, .inl, .ipp, ...). An include written through a macro
(`#include HEADER`) is judged by each header that a `#define HEADER "..."` of the
tree gives; one that no such definition names (or a function-like macro) is a
break of its own, since what it includes cannot be told.

Exit status 0 when every include keeps the rules, 1 otherwise (one line per
broken include: file, line, include, rule).
"""

import os
import re
import subprocess
import sys

# Every file the compiler may read as a source or a header.
SOURCE_EXTS = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tcc", ".inc",
               ".c", ".cc", ".cpp", ".cxx", ".c++", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
# An include whose file a macro names: #include HEADER or #include HEADER(x).
MACRO_INCLUDE = re.compile(r'^\s*#\s*include\s+([A-Za-z_]\w*)\s*(\()?')
# An object-like macro that stands for a header name.
DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_]\w*)\s+(?:"([^"]+)"|<([^>]+)>)\s*(?://.*|/\*.*)?$')
# A folder of the tree in a CMake include path, by any of the variables that name
# the top or the current folder.
INCLUDE_DIR = re.compile(r'\$\{(CMAKE_SOURCE_DIR|PROJECT_SOURCE_DIR|tessaro_SOURCE_DIR|'
                         r'CMAKE_CURRENT_SOURCE_DIR|CMAKE_CURRENT_LIST_DIR)\}(/[^\s)"]*)?')
# The CMake commands that add folders to the include path.
INCLUDE_CALL = re.compile(r"\b((?:target_)?include_directories)\s*\(([^)]*)\)", re.I)
# Words of those commands that are no folder.
INCLUDE_KEYWORDS = {"PRIVATE", "PUBLIC", "INTERFACE", "SYSTEM", "BEFORE", "AFTER"}
# Folders of test code and test support, wherever they lie.
TEST_FOLDERS = ("tests", "testing", "fake", "wintests")
TOP_TEST_FOLDERS = ("fuzz", "bench")
# The logic folders, lowest layer first. Folders on one layer are siblings.
LAYERS = [("core",), ("output", "tools"), ("diffraction",), ("formats", "dialogs"), ("shell",)]
LAYER = {folder: n for n, layer in enumerate(LAYERS) for folder in layer}
ORDER = "  <  ".join(", ".join(layer) for layer in LAYERS)

MAIN_PROGRAM = {"core", "ui", "shell", "dialogs", "formats", "diffraction", "output", "tools",
                "bench", "fuzz", "data"}


def source_files(root):
    """Source files below root."""
    return list_files(root, SOURCE_EXTS)


def list_files(root, endings):
    """Files below root whose names end so: git's tracked and untracked (not
    ignored) files when root is a work tree, else every file outside build
    folders."""
    try:
        out = subprocess.run(
            ["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
            check=True, capture_output=True, text=True).stdout
        files = [f for f in out.splitlines() if os.path.isfile(os.path.join(root, f))]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for dirpath, dirnames, filenames in os.walk(root):
            dirnames[:] = [d for d in dirnames
                           if not d.startswith(".") and not d.startswith("build")]
            for name in filenames:
                files.append(os.path.relpath(os.path.join(dirpath, name), root))
    return sorted(f.replace(os.sep, "/") for f in files if f.endswith(endings))


def include_dirs(root, files):
    """The root-relative folders that the CMake files put on the include path,
    the root first."""
    dirs = [""]
    for rel in files:
        if os.path.basename(rel) != "CMakeLists.txt" and not rel.endswith(".cmake"):
            continue
        try:
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        here = os.path.dirname(rel)
        for command, call in INCLUDE_CALL.findall(text):
            words = [w.strip('"') for w in call.split()]
            if command.lower().startswith("target_"):
                words = words[1:]  # the target's name
            for word in words:
                m = INCLUDE_DIR.match(word)
                if m:
                    base, sub = m.group(1), m.group(2)
                    where = "" if base in ("CMAKE_SOURCE_DIR", "PROJECT_SOURCE_DIR",
                                           "tessaro_SOURCE_DIR") else here
                elif word and not word.startswith(("$", "/", "<")) and \
                        word not in INCLUDE_KEYWORDS:
                    # A relative folder is read from the CMake file's folder.
                    where, sub = here, word
                else:
                    continue
                d = os.path.normpath(os.path.join(where, (sub or "").lstrip("/")))
                d = "" if d == "." else d.replace(os.sep, "/")
                if d not in dirs and not d.startswith("..") and os.path.isdir(os.path.join(root, d)):
                    dirs.append(d)
    return dirs


def resolve(root, including, included, quoted=True, dirs=("",)):
    """The root-relative path of an include, or None for an angle-bracket
    include that names no file of the tree."""
    candidates = [os.path.join(os.path.dirname(including), included)] if quoted else []
    candidates += [os.path.join(d, included) for d in dirs]
    for c in candidates:
        local = os.path.normpath(c)
        if os.path.isfile(os.path.join(root, local)):
            return local.replace(os.sep, "/")
    if not quoted or "/" not in included:
        return None
    return os.path.normpath(included).replace(os.sep, "/")


def is_window_code(parts):
    return "gui" in parts[:-1] or parts[:2] == ["shell", "app"] or parts[0] == "ui"


def is_application(parts):
    return parts[0] == "shell" and is_window_code(parts)


def is_test(parts):
    return "tests" in parts[:-1] or parts[0] in TOP_TEST_FOLDERS


def is_test_code(parts):
    """Test code or test support: what only tests may include."""
    return parts[0] in TOP_TEST_FOLDERS or any(p in TEST_FOLDERS for p in parts[:-1])


def downward(stop, dtop):
    """Whether logic of folder stop may include logic of folder dtop."""
    if stop == dtop:
        return True
    if dtop not in LAYER:
        return False
    if stop not in LAYER:
        return False
    return LAYER[dtop] < LAYER[stop]


# The rules, each with the text a broken include is reported with. Two texts
# name the folders: {s} the including one, {d} the included one.
RULES = {
    "test-code": "only test code includes test, fixture, fuzz or benchmark code",
    "uninstaller": "the uninstaller and the main program share no code",
    "framework": "the dialog framework includes only core/ and itself",
    "below-application": "window code below the application includes nothing of shell/",
    "other-windows": "only the application includes another subsystem's window code",
    "no-windows": "logic code includes no window code",
    "shell": "logic outside shell/ includes nothing of shell/",
    "core": "core/ includes only core/",
    "hooks": "the graphics output reaches the patterns only through its host hooks",
    "downward": "{s}/ includes nothing of {d}/ (includes run downward: " + ORDER + ")",
    "unlisted": "{s}/ includes nothing of {d}/ (a folder outside the layers)",
    "macro": "an include through a macro names a header that a #define of the tree gives",
}


def rule(name, stop="", dtop=""):
    return RULES[name].format(s=stop, d=dtop)


def layer_rule(stop, dtop):
    if dtop not in LAYER and dtop != "ui":
        return rule("unlisted", stop, dtop)
    if dtop == "shell":
        return rule("shell")
    if stop == "core":
        return rule("core")
    if stop == "output" and dtop == "diffraction":
        return rule("hooks")
    return rule("downward", stop, dtop)


def broken_rule(src, dst):
    """The rule that an include of dst from src breaks, or None."""
    s, d = src.split("/"), dst.split("/")
    stop, dtop = s[0], d[0]
    if is_test_code(d) and not is_test_code(s):
        return rule("test-code")
    if (stop == "uninstaller") != (dtop == "uninstaller") and not is_test(s) and (
            stop in MAIN_PROGRAM or dtop in MAIN_PROGRAM):
        return rule("uninstaller")
    if is_window_code(s):
        if is_test(s) or is_application(s):
            return None
        if stop == "ui":
            return None if dtop in ("ui", "core") else rule("framework")
        if dtop == "shell":
            return rule("below-application")
        if is_window_code(d):
            return None if dtop in ("ui", stop) else rule("other-windows")
        return None if downward(stop, dtop) else layer_rule(stop, dtop)
    if is_window_code(d):
        return rule("no-windows")
    if is_test(s):
        return None
    return None if downward(stop, dtop) else layer_rule(stop, dtop)


def read_lines(root, rel):
    try:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            return f.readlines()
    except OSError:
        return None


def header_macros(texts):
    """Object-like macros of the tree that stand for a header name:
    name -> (quoted, header). A name defined to two headers keeps each."""
    macros = {}
    for lines in texts.values():
        for line in lines or ():
            m = DEFINE.match(line)
            if m:
                quoted = m.group(2) is not None
                macros.setdefault(m.group(1), []).append(
                    (quoted, m.group(2) if quoted else m.group(3)))
    return macros


def includes_of(line, macros):
    """The includes a line makes: (quoted, header, as written) for each header
    it may name, or None for a macro include that names no header the tree
    defines."""
    m = INCLUDE.match(line)
    if m:
        quoted = m.group(1) is not None
        name = m.group(1) if quoted else m.group(2)
        return [(quoted, name, f'"{name}"' if quoted else f"<{name}>")]
    m = MACRO_INCLUDE.match(line)
    if not m:
        return []
    if m.group(2) or m.group(1) not in macros:
        return None
    return [(quoted, name, m.group(1)) for quoted, name in macros[m.group(1)]]


def check(root):
    problems = []
    files = source_files(root)
    dirs = include_dirs(root, list_files(root, ("CMakeLists.txt", ".cmake")))
    texts = {rel: read_lines(root, rel) for rel in files}
    macros = header_macros(texts)
    for rel in files:
        lines = texts[rel]
        if lines is None:
            continue
        for number, line in enumerate(lines, 1):
            found = includes_of(line, macros)
            if found is None:
                written = re.sub(r"^\s*#\s*include\s*", "", line.split("//")[0]).strip()
                problems.append(f"{rel}:{number}: #include {written}: {rule('macro')}")
                continue
            for quoted, name, written in found:
                dst = resolve(root, rel, name, quoted, dirs)
                if dst is None:
                    continue
                broken = broken_rule(rel, dst)
                if broken:
                    problems.append(f"{rel}:{number}: #include {written}: {broken}")
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.abspath(root)
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layering rules", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
