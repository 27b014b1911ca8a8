#!/usr/bin/env python3
"""Tests of check_includes.py on small planted source trees: each row plants one
file of the repository's layout with one include and the file it names, and
says which rule, if any, the include breaks. Every rule has a planted row."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_includes  # noqa: E402

# (including file, include as written, the file it names, broken rule or None)
CASES = [
    ("core/bonds.cpp", '"core/bonds.h"', "core/bonds.h", None),
    ("core/bonds.cpp", '"dialogs/stdmatrices.h"', "dialogs/stdmatrices.h", "core"),
    ("core/finish.cpp", '"formats/options.h"', "formats/options.h", "core"),
    ("core/sgrefl.cpp", '"diffraction/settings.h"', "diffraction/settings.h", "core"),
    ("core/getfname.cpp", '"shell/defaults.h"', "shell/defaults.h", "shell"),
    ("core/tests/bonds_test.cpp", '"shell/defaults.h"', "shell/defaults.h", None),
    ("core/tests/bonds_test.cpp", '"fixtures.h"', "core/tests/fixtures.h", None),
    ("core/tests/bonds_test.cpp", '"ui/validialog.h"', "ui/validialog.h", "no-windows"),
    ("formats/rdshelx.cpp", '"core/build.h"', "core/build.h", None),
    ("formats/rdshelx.cpp", '"shell/startup.h"', "shell/startup.h", "shell"),
    ("formats/rdshelx.cpp", '"formats/gui/cimpgen.h"', "formats/gui/cimpgen.h", "no-windows"),
    ("formats/gui/cimpgen.cpp", '"ui/validialog.h"', "ui/validialog.h", None),
    ("formats/gui/cimpgen.cpp", '"core/appstate.h"', "core/appstate.h", None),
    ("formats/gui/cimpgen.cpp", '"shell/startup.h"', "shell/startup.h", "below-application"),
    ("formats/gui/cimpgen.cpp", '"formats/options.h"', "formats/options.h", None),
    ("formats/gui/cimpgen.cpp", '"diffraction/settings.h"', "diffraction/settings.h", None),
    ("formats/gui/tests/cimpgen_test.cpp", '"ui/testing/wxtest.h"', "ui/testing/wxtest.h", None),
    ("formats/gui/tests/cimpgen_test.cpp", '"shell/defaults.h"', "shell/defaults.h", None),
    ("dialogs/gui/ctransform.cpp", '"core/transform_settings.h"', "core/transform_settings.h", None),
    ("dialogs/hkltransform.cpp", '"ui/guiglobals.h"', "ui/guiglobals.h", "no-windows"),
    ("diffraction/powder.cpp", '"output/hooks.h"', "output/hooks.h", None),
    ("diffraction/gui/patframes.cpp", '"output/gui/cpostsc.h"', "output/gui/cpostsc.h",
     "other-windows"),
    ("diffraction/gui/tests/patframes_test.cpp", '"output/gui/cpostsc.h"', "output/gui/cpostsc.h",
     None),
    ("output/psout.cpp", '"diffraction/settings.h"', "diffraction/settings.h", "hooks"),
    ("output/gui/cpostsc.cpp", '"diffraction/gui/patframes.h"', "diffraction/gui/patframes.h",
     "other-windows"),
    ("fuzz/fuzz_cif.cpp", '"formats/rdcif.h"', "formats/rdcif.h", None),
    ("fuzz/fuzz_archive.cpp", '"shell/archive.h"', "shell/archive.h", None),
    ("fuzz/fuzz_switches.cpp", '"uninstaller/start.h"', "uninstaller/start.h", None),
    ("fuzz/fuzz_cif.cpp", '"shell/gui/appgui.h"', "shell/gui/appgui.h", "no-windows"),
    ("bench/bench_sg.cpp", '"core/sginfo.h"', "core/sginfo.h", None),
    ("shell/archive.cpp", '"shell/startup.h"', "shell/startup.h", None),
    ("shell/archive.cpp", '"shell/gui/appgui.h"', "shell/gui/appgui.h", "no-windows"),
    ("shell/gui/app.cpp", '"shell/startup.h"', "shell/startup.h", None),
    ("shell/app/main.cpp", '"formats/gui/cbutimport.h"', "formats/gui/cbutimport.h", None),
    ("shell/gui/initframe.cpp", '"formats/gui/cbutimport.h"', "formats/gui/cbutimport.h", None),
    ("ui/validialog.cpp", '"core/helppage.h"', "core/helppage.h", None),
    ("ui/widgets.cpp", '"ui/guiglobals.h"', "ui/guiglobals.h", None),
    ("ui/wxui.h", '"shell/archive.h"', "shell/archive.h", "framework"),
    ("ui/widgets.cpp", '"formats/options.h"', "formats/options.h", "framework"),
    ("ui/tests/wxui_test.cpp", '"shell/defaults.h"', "shell/defaults.h", None),
    ("tools/findsym/findsym.cpp", '"core/sginfo.h"', "core/sginfo.h", None),
    ("tools/findsym/findsym.cpp", '"shell/startup.h"', "shell/startup.h", "shell"),
    ("uninstaller/files.cpp", '"uninstaller/state.h"', "uninstaller/state.h", None),
    ("uninstaller/files.cpp", '"core/helpers.h"', "core/helpers.h", "uninstaller"),
    ("core/helpers.cpp", '"uninstaller/text.h"', "uninstaller/text.h", "uninstaller"),
    # The logic folders' order: core < output, tools < diffraction < formats, dialogs < shell.
    ("diffraction/powder.cpp", '"formats/import.h"', "formats/import.h", "downward"),
    ("output/psout.cpp", '"dialogs/stdmatrices.h"', "dialogs/stdmatrices.h", "downward"),
    ("dialogs/hkltransform.cpp", '"formats/import.h"', "formats/import.h", "downward"),
    ("formats/rdcif.cpp", '"dialogs/fieldtext.h"', "dialogs/fieldtext.h", "downward"),
    ("output/psout.cpp", '"tools/findsym/spgcell.h"', "tools/findsym/spgcell.h", "downward"),
    ("tools/findsym/findsym.cpp", '"output/psout.h"', "output/psout.h", "downward"),
    ("formats/owndata.cpp", '"diffraction/settings.h"', "diffraction/settings.h", None),
    ("dialogs/translateonly.cpp", '"diffraction/settings.h"', "diffraction/settings.h", None),
    ("diffraction/powder.cpp", '"output/psout.h"', "output/psout.h", None),
    ("shell/archive.cpp", '"dialogs/stdmatrices.h"', "dialogs/stdmatrices.h", None),
    ("shell/archive.cpp", '"formats/options.h"', "formats/options.h", None),
    ("diffraction/gui/cpowder.cpp", '"formats/import.h"', "formats/import.h", "downward"),
    # Angle brackets: a file of the tree is judged as a quoted include is.
    ("core/finish.cpp", "<formats/import.h>", "formats/import.h", "core"),
    ("formats/import.cpp", "<core/finish.h>", "core/finish.h", None),
    ("diffraction/powder.cpp", "<dialogs/stdmatrices.h>", "dialogs/stdmatrices.h", "downward"),
    # Test code, fixtures, fuzz targets and benchmarks are for tests only.
    ("core/finish.cpp", '"core/tests/fixtures.h"', "core/tests/fixtures.h", "test-code"),
    ("core/finish.cpp", '"core/testing/scripted_ui.h"', "core/testing/scripted_ui.h", "test-code"),
    ("formats/rdcif.cpp", '"fuzz/fuzz_import.h"', "fuzz/fuzz_import.h", "test-code"),
    ("diffraction/powder.cpp", "<bench/bigcell.h>", "bench/bigcell.h", "test-code"),
    ("ui/wxui.cpp", '"ui/testing/wxtest.h"', "ui/testing/wxtest.h", "test-code"),
    ("uninstaller/sequence.cpp", '"uninstaller/fake/fake_machine.h"',
     "uninstaller/fake/fake_machine.h", "test-code"),
    ("shell/gui/mainframe.cpp", '"shell/testing/mainfixture.h"', "shell/testing/mainfixture.h",
     "test-code"),
    ("ui/testing/wxtest.h", '"core/testing/scripted_ui.h"', "core/testing/scripted_ui.h", None),
    ("formats/tests/rdcif_test.cpp", '"core/testing/scripted_ui.h"', "core/testing/scripted_ui.h",
     None),
    ("bench/bench_readers.cpp", '"fuzz/fuzz_import.h"', "fuzz/fuzz_import.h", None),
    # A folder the rules do not name is no lower layer.
    ("core/helpers.cpp", '"scripts/gen/table.h"', "scripts/gen/table.h", "unlisted"),
    ("formats/rdcif.cpp", '"data/table.inc"', "data/table.inc", "unlisted"),
    ("ui/widgets.cpp", '"data/table.inc"', "data/table.inc", "framework"),
    ("dialogs/gui/symopt.cpp", '"cmake/x.h"', "cmake/x.h", "unlisted"),
    # Headers and sources by every ending the compiler reads.
    ("core/bonds.hh", '"shell/defaults.h"', "shell/defaults.h", "shell"),
    ("core/bonds.cpp", '"dialogs/stdmatrices.inl"', "dialogs/stdmatrices.inl", "core"),
    ("formats/rdcif.ipp", '"dialogs/fieldtext.hxx"', "dialogs/fieldtext.hxx", "downward"),
    ("core/sgxyz.cxx", '"formats/options.tcc"', "formats/options.tcc", "core"),
]

# Includes through a macro: (including file, its #define, the include line, the
# file the macro names or None, broken rule or None). A macro the tree does not
# define to a header is refused: the checker cannot tell what it includes.
MACRO_CASES = [
    ("core/finish.cpp", '#define OPTIONS "formats/options.h"', "#include OPTIONS",
     "formats/options.h", "core"),
    ("core/finish.cpp", "#define OPTIONS <shell/defaults.h>", "#include OPTIONS",
     "shell/defaults.h", "shell"),
    ("formats/import.cpp", '#define FINISH "core/finish.h"  // the finishing', "#include FINISH",
     "core/finish.h", None),
    ("core/finish.cpp", "", "#include SOMEWHERE", None, "macro"),
    ("core/finish.cpp", '#define PICK(x) "formats/x.h"', "#include PICK(options)", None, "macro"),
]


def write(root, rel, text, mode="w"):
    """Writes text into root/rel, making its folders."""
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as f:
        f.write(text)


def expected(name, src, dst):
    if name is None:
        return None
    return check_includes.rule(name, src.split("/")[0], dst.split("/")[0])


class IncludeRules(unittest.TestCase):
    def test_each_include_is_judged_by_its_rule(self):
        for src, inc, dst, name in CASES:
            with self.subTest(src=src, inc=inc), tempfile.TemporaryDirectory() as root:
                write(root, dst, "// the included file\n")
                write(root, src, f"// a file\n#include <vector>\n#include {inc}  // what for\n")
                problems = check_includes.check(root)
                if name is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(problems, [f"{src}:3: #include {inc}: {expected(name, src, dst)}"])

    def test_include_through_a_macro_is_judged_by_the_header_it_names(self):
        for src, define, line, dst, name in MACRO_CASES:
            with self.subTest(src=src, line=line), tempfile.TemporaryDirectory() as root:
                if dst:
                    write(root, dst, "// the included file\n")
                write(root, src, f"{define}\n// a file\n{line}\n")
                problems = check_includes.check(root)
                if name is None:
                    self.assertEqual(problems, [])
                else:
                    written = line.split(None, 1)[1]
                    self.assertEqual(problems,
                                     [f"{src}:3: #include {written}: {expected(name, src, dst or src)}"])

    def test_every_rule_has_a_planted_row(self):
        planted = {name for _, _, _, name in CASES} | {name for *_, name in MACRO_CASES}
        self.assertEqual(set(check_includes.RULES) - planted, set())

    def test_angle_bracket_include_outside_the_tree_is_a_system_header(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "core/finish.cpp", "#include <formats/import.h>\n#include <wx/wx.h>\n")
            self.assertEqual(check_includes.check(root), [])

    def test_include_folders_come_from_the_cmake_files(self):
        # A fixture header found through a test program's include folder: the
        # benchmark may take it, the reader may not.
        with tempfile.TemporaryDirectory() as root:
            write(root, "formats/tests/docfixture.h", "\n")
            write(root, "bench/CMakeLists.txt",
                  "target_include_directories(owndata_bench PRIVATE ${CMAKE_SOURCE_DIR}/formats/tests)\n")
            write(root, "bench/owndata_bench.cpp", '#include "docfixture.h"\n')
            self.assertEqual(check_includes.check(root), [])
            write(root, "formats/rdcif.cpp", '#include "docfixture.h"\n')
            self.assertEqual(check_includes.check(root),
                             ['formats/rdcif.cpp:1: #include "docfixture.h": '
                              + check_includes.rule("test-code")])
            write(root, "dialogs/CMakeLists.txt",
                  "target_include_directories(t PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../core/tests)\n")
            write(root, "core/tests/fixtures.h", "\n")
            write(root, "dialogs/gui/ccoord.cpp", "#include <fixtures.h>\n")
            self.assertEqual(len(check_includes.check(root)), 2)

    def test_every_way_cmake_names_an_include_folder(self):
        # The top folder by another variable, a plain include_directories and a
        # folder relative to the CMake file each put the fixtures on the path.
        for cmake in ("target_include_directories(t PRIVATE ${PROJECT_SOURCE_DIR}/core/tests)",
                      "include_directories(${CMAKE_SOURCE_DIR}/core/tests)",
                      'include_directories("${CMAKE_CURRENT_LIST_DIR}/tests")',
                      "target_include_directories(core_tests PRIVATE tests)",
                      "include_directories(BEFORE SYSTEM tests)"):
            with self.subTest(cmake=cmake), tempfile.TemporaryDirectory() as root:
                write(root, "core/CMakeLists.txt", cmake + "\n")
                write(root, "core/tests/fixtures.h", "\n")
                write(root, "core/finish.cpp", "#include <fixtures.h>\n")
                self.assertEqual(check_includes.check(root),
                                 ["core/finish.cpp:1: #include <fixtures.h>: "
                                  + check_includes.rule("test-code")])

    def test_local_include_is_read_beside_the_including_file(self):
        # "data/x.inc" beside a core file is core's own file, not the top data/ folder.
        with tempfile.TemporaryDirectory() as root:
            write(root, "core/data/x.inc", "\n")
            write(root, "core/lines.cpp", '#include "data/x.inc"\n')
            write(root, "core/gui/w.h", "\n")
            write(root, "core/helpers.cpp", '#include "gui/w.h"\n')
            self.assertEqual(check_includes.check(root),
                             ['core/helpers.cpp:1: #include "gui/w.h": ' + check_includes.rule("no-windows")])

    def test_upward_include_from_a_dialog_fails_the_check(self):
        # A dialog that reaches the main window through the application's header.
        with tempfile.TemporaryDirectory() as root:
            write(root, "dialogs/gui/symopt.cpp",
                  '#include "ui/apphooks.h"\n#include "shell/gui/appgui.h"  // mainframe\n')
            self.assertEqual(check_includes.main(["x", root]), 1)
            self.assertEqual(check_includes.check(root),
                             ['dialogs/gui/symopt.cpp:2: #include "shell/gui/appgui.h": '
                              + check_includes.rule("below-application")])

    def test_exit_status_reports_breaks(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "core/a.cpp", '#include "core/b.h"\n')
            self.assertEqual(check_includes.main(["x", root]), 0)
            write(root, "core/a.cpp", '#include "shell/appstate.h"\n', mode="a")
            self.assertEqual(check_includes.main(["x", root]), 1)


if __name__ == "__main__":
    unittest.main()
