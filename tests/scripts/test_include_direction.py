#!/usr/bin/env python3
"""The include-direction check against small trees with one fault each, so it is known to fail."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_include_direction as checker  # noqa: E402


class IncludeDirection(unittest.TestCase):
    def tree(self, files):
        root = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory())) / "src"
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return root

    def problems(self, files, full_tree=False):
        return checker.check(self.tree(files), full_tree=full_tree)

    def test_downward_and_listed_sideways_includes_pass(self):
        self.assertEqual(self.problems({
            "plan/Plan.h": "#include <string>\n",
            "state/AppState.h": '#include "plan/Plan.h"\n',
            "planview/ProjectsPage.cpp": '#include "state/AppState.h"\n#include "dialogs/EventProperty.h"\n',
            "dialogs/EventProperty.h": '#include "plan/Plan.h"\n',
            "shell/HovedForm.cpp": '#include "reports/ReportsHost.h"\n#include "planview/ProjectsPage.h"\n',
            "reports/ReportsHost.h": '#include "timemgmt/TimeManagementPage.h"\n',
            "timemgmt/TimeManagementPage.h": "",
            "main.cpp": '#include "shell/HovedForm.h"\n',
        }), [])

    def test_each_fault_is_named_with_its_file_line_and_rule(self):
        cases = [
            ("upward", {"state/AppState.h": '#include "plan/Plan.h"\n#include "planview/ViewState.h"\n',
                        "plan/Plan.h": "", "planview/ViewState.h": ""},
             "src/state/AppState.h:2:", "a room only looks down"),
            ("page into shell", {"timemgmt/Page.cpp": '// x\n#  include "shell/StatusFeedback.h"\n',
                                 "shell/StatusFeedback.h": ""},
             "src/timemgmt/Page.cpp:2:", "a room only looks down"),
            ("reports into shell", {"reports/R.cpp": '#include "shell/HovedForm.h"\n', "shell/HovedForm.h": ""},
             "src/reports/R.cpp:1:", "a room only looks down"),
            ("unlisted sideways", {"dialogs/E.cpp": '#include "planview/ViewState.h"\n', "planview/ViewState.h": ""},
             "src/dialogs/E.cpp:1:", "SIDEWAYS does not allow"),
            ("sideways, other header", {"timemgmt/T.cpp": '#include "dialogs/EventProperty.h"\n',
                                        "dialogs/EventProperty.h": ""},
             "src/timemgmt/T.cpp:1:", "SIDEWAYS does not allow"),
            ("climbing", {"plan/P.cpp": '#include "../shell/Settings.h"\n', "shell/Settings.h": ""},
             "src/plan/P.cpp:1:", "climbs"),
            ("bare name", {"plan/P.cpp": '#include "Q.h"\n', "plan/Q.h": ""},
             "src/plan/P.cpp:1:", "names no room"),
            ("unknown room", {"gadgets/G.cpp": "", "plan/P.h": ""},
             "src/gadgets/G.cpp:1:", "not in the table"),
        ]
        for name, files, where, rule in cases:
            with self.subTest(name):
                problems = self.problems(files)
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(where), problems)
                self.assertIn(rule, problems[0])

    def test_library_headers_are_not_rooms(self):
        self.assertEqual(self.problems({
            "plan/P.cpp": "#include <gtest/gtest.h>\n#include <QtCore/QString>\n#include \"curl/curl.h\"\n"}), [])

    def test_an_exception_lets_its_line_through_and_fails_once_stale(self):
        files = {"state/AppState.h": '#include "planview/ViewState.h"\n', "planview/ViewState.h": ""}
        saved = dict(checker.EXCEPTIONS)
        checker.EXCEPTIONS[("src/state/AppState.h", "planview/ViewState.h")] = "being moved"
        try:
            self.assertEqual(self.problems(files), [])
            stale = self.problems({"state/AppState.h": "", "plan/P.h": ""}, full_tree=True)
            self.assertTrue(any("no longer needed" in p for p in stale), stale)
        finally:
            checker.EXCEPTIONS.clear()
            checker.EXCEPTIONS.update(saved)


if __name__ == "__main__":
    unittest.main()
