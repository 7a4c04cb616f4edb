# SPDX-License-Identifier: MIT
"""Enter and F2 run VGS.EXE with the right command line and come back."""

import unittest

from harness import BLUE, MenuModel, SessionTestCase

# Keys that bring the bar to an entry, the moves they make, the key that
# runs the transfer program and the one argument it must receive (None: no
# argument at all). The cases run one after the other in one menu.
CASES = [
    ("first alphabetical entry", [], [], "Enter", "E:\\SF12M\\SF1221  "),
    ("third alphabetical entry", ["P", "P"], ["down"] * 2, "Enter", "E:\\SF08M\\SF8282  "),
    ("catalogue position 1", ["F4", "H", "H"], ["toggle", "up", "up"], "Enter",
     "E:\\SF04M\\SF4001   "),
    ("catalogue position 546", ["NPage"] * 28, ["page_down"] * 28, "Enter",
     "E:\\SF16M\\SF1615.1 "),
    ("catalogue position 497", ["PPage"] + ["Up"] * 11, ["page_up"] + ["up"] * 11, "Enter",
     "E:\\SF10M\\SF1001  "),
    ("F2", [], [], "F2", None),
    ("Enter again on the same entry", [], [], "Enter", "E:\\SF10M\\SF1001  "),
]


class TransferTest(SessionTestCase):
    def run_transfer(self, session, keys, expected_argument):
        runs_before = len(session.standin_runs())
        session.send(*keys)
        if expected_argument is None:
            shown = "Command line: empty"
        else:
            shown = f"Command line: [{expected_argument}] ({len(expected_argument)} characters)"
        screen = session.wait_text("Press Enter to return to the menu.")
        self.assertEqual(screen.text(2).rstrip(), shown)
        # It starts on an empty blue screen, keypad mode off.
        for row in range(4, 26):
            self.assertEqual(screen.text(row).strip(), "", f"row {row}")
            self.assertEqual(screen.cell(1, row).bg, BLUE, f"row {row}")
        self.assertEqual(session.flags()["keypad_flag"], "0")
        runs = session.standin_runs()
        self.assertEqual(len(runs), runs_before + 1)
        self.assertEqual(runs[-1], [] if expected_argument is None else [expected_argument])

    def test_command_line_of_each_directory_and_f2(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        for name, keys, moves, launch, argument in CASES:
            with self.step(name):
                session.send(*keys)
                for move in moves:
                    getattr(model, move)()
                self.assert_main_screen(session, model)
                self.run_transfer(session, [launch], argument)
                session.send("Enter")
                # Rebuilt whole, with the bar where it was.
                self.assert_main_screen(session, model)

    def test_keys_typed_during_the_run_reach_the_menu(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        self.run_transfer(session, ["Enter"], "E:\\SF12M\\SF1221  ")
        # The Enter ends the stand-in's line; the P after it waits in the
        # terminal until the menu reads it as Down.
        session.send("Enter", "P")
        model.down()
        self.assert_main_screen(session, model)
        self.assertEqual(len(session.standin_runs()), 1)


if __name__ == "__main__":
    unittest.main()
