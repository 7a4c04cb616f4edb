# SPDX-License-Identifier: MIT
"""The hand-over to the transfer program and back: no hang whatever is typed
as it starts, keys typed ahead go to it, the modes it leaves are undone, and
signals act whatever the menu inherited."""

import fcntl
import os
import random
import signal
import struct
import sys
import termios
import time
import unittest

from harness import DEADLINE, MenuModel, SessionTestCase, transfer_script
from pty_terminal import MAIN_SCREEN_TEXT, STANDIN_PROMPT, PtyMenu, children_of, process_state

HERE = os.path.dirname(os.path.abspath(__file__))
CTRL_Z = b"\x1a"
F2 = b"\x1bOQ"
F5 = b"\x1b[15~"
TRIES = min(15, int(os.environ.get("QUILL_STRESS_TRIES", "15")))  # at most that many


def with_signals(block=(), ignore=()):
    """The launcher that starts the menu with these signals blocked or ignored."""
    command = [sys.executable, os.path.join(HERE, "with_signals.py")]
    if block:
        command += ["--block", ",".join(block)]
    if ignore:
        command += ["--ignore", ",".join(ignore)]
    return command


def back_to_the_main_screen(menu):
    """Answers the stand-in with Enter while it waits and brings a stopped
    menu back with fg, until the main screen shows with no child left. The
    stand-in's prompt is not looked for, nor is one Enter trusted: a Ctrl-Z
    the terminal had still to act on flushes what it held, either way."""
    answered_at = 0.0
    back = None
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        menu.read_for(0.05)
        if menu.shell and menu.menu_state() == "T":
            menu.type_line("fg")
            menu.read_for(0.2)
            continue
        children = children_of(menu.menu_pid)
        waiting = any(process_state(c) == "S" for c in children)
        if waiting and time.monotonic() - answered_at > 0.5:
            answered_at = time.monotonic()
            menu.write(b"\r")
            back = menu.mark()
            continue
        if not children and back is not None and MAIN_SCREEN_TEXT.encode() in menu.output[back:]:
            return
    raise AssertionError(
        f"no way back to the main screen: menu state {menu.menu_state()}, "
        f"last output {menu.output[-300:]!r}"
    )


def quit_and_expect_a_clean_end(test, menu):
    """F5 at the main screen: the menu ends with 0, asked of the shell where
    there is one (a stopped command line is not taken up again by fg)."""
    menu.write(F5)
    if menu.shell:
        menu.wait_menu_gone()
        mark = menu.mark()
        menu.type_line("echo status-$?")
        menu.wait_output("status-0", since=mark)
    else:
        test.assertEqual(menu.wait_exit(), 0)


class StopAsTheTransferProgramStartsTest(unittest.TestCase):
    """Enter, then Ctrl-Z typed in a tight loop for 0.3 s: whichever moment a
    Ctrl-Z lands in, the menu ends up back with its screen, and F5 ends it."""

    def run_tries(self, shell):
        for attempt in range(TRIES):
            with self.subTest(attempt=attempt):
                menu = PtyMenu(shell=shell)
                try:
                    menu.wait_output(MAIN_SCREEN_TEXT)
                    menu.write(b"\r")
                    menu.type_for(CTRL_Z, 0.3)
                    back_to_the_main_screen(menu)
                    quit_and_expect_a_clean_end(self, menu)
                finally:
                    menu.close()

    def test_without_job_control(self):
        self.run_tries(shell=False)

    def test_from_a_shell_with_job_control(self):
        self.run_tries(shell=True)


# Transfer programs as users install them: a /bin/sh script that runs a
# command, and one that runs many. dash starts each command with every signal
# held, so a stop can land in a process between fork and exec.
ONE_COMMAND = "#!/bin/sh\n/bin/true\necho ran >> runs\n"
MANY_COMMANDS = ("#!/bin/sh\ni=0\nwhile [ $i -lt 300 ]; do /bin/true; i=$((i + 1)); done\n"
                 "echo ran >> runs\n")
# QUILL_STORM_TRIES runs more of them.
STORM_TRIES = int(os.environ.get("QUILL_STORM_TRIES") or min(30, int(os.environ.get("QUILL_STRESS_TRIES", "30"))))


def runs_of(menu):
    try:
        with open(os.path.join(menu.folder, "runs")) as f:
            return len(f.read().splitlines())
    except FileNotFoundError:
        return 0


def stopped_processes(menu):
    """The menu's descendants that are stopped."""
    stopped, waiting = [], [menu.menu_pid]
    while waiting:
        for child in children_of(waiting.pop()):
            waiting.append(child)
            if process_state(child) == "T":
                stopped.append(child)
    return stopped


def back_after_the_script(menu):
    """Brings a stopped menu back with fg until the script has run and the
    main screen shows again with no child left. A process stopped that
    nothing continues (the menu waiting, not stopped) is a hang."""
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        menu.read_for(0.05)
        if menu.shell and menu.menu_state() == "T":
            menu.type_line("fg")
            menu.read_for(0.2)
            continue
        if runs_of(menu) and not children_of(menu.menu_pid):
            mark = menu.mark()
            menu.write(b"\x0c")  # Ctrl-L: the whole screen again
            try:
                menu.wait_output(MAIN_SCREEN_TEXT, since=mark, deadline=1.0)
                return
            except AssertionError:
                continue
    raise AssertionError(
        f"hung: menu state {menu.menu_state()}, stopped below it {stopped_processes(menu)}, "
        f"runs {runs_of(menu)}, last output {menu.output[-300:]!r}"
    )


class CtrlZStormAtTheScriptTest(unittest.TestCase):
    """With a shell script as the transfer program, Ctrl-Z a millisecond
    apart from Enter on, until the stop struck (the menu stopped) or the
    script ran: none may leave a process stopped that nothing continues.
    And F2 with a script of many commands, 40 Ctrl-Z 3 ms apart."""

    def storm_tries(self, shell, script, start_key, stop_keys):
        hung = 0
        for attempt in range(STORM_TRIES):
            with self.subTest(attempt=attempt):
                menu = PtyMenu(shell=shell, vgs=script)
                try:
                    menu.wait_output(MAIN_SCREEN_TEXT)
                    menu.write(start_key)
                    stop_keys(menu)
                    try:
                        back_after_the_script(menu)
                    except AssertionError:
                        hung += 1
                        raise
                    quit_and_expect_a_clean_end(self, menu)
                finally:
                    menu.close()
        self.assertEqual(hung, 0, f"{hung} of {STORM_TRIES} tries hung")

    @staticmethod
    def until_stopped_or_run(menu):
        os.set_blocking(menu.fd, False)
        try:
            end = time.monotonic() + 2.0
            while time.monotonic() < end and not runs_of(menu):
                if menu.shell and menu.menu_state() == "T":
                    return
                try:
                    menu.write(CTRL_Z)
                except BlockingIOError:
                    pass
                menu.read_for(0.001)
        finally:
            os.set_blocking(menu.fd, True)

    @staticmethod
    def forty_apart(menu):
        for _ in range(40):
            menu.write(CTRL_Z)
            menu.read_for(0.003)

    def test_enter_without_job_control(self):
        self.storm_tries(False, ONE_COMMAND, b"\r", self.until_stopped_or_run)

    def test_enter_from_a_shell_with_job_control(self):
        self.storm_tries(True, ONE_COMMAND, b"\r", self.until_stopped_or_run)

    def test_many_commands_without_job_control(self):
        self.storm_tries(False, MANY_COMMANDS, F2, self.forty_apart)

    def test_many_commands_from_a_shell_with_job_control(self):
        self.storm_tries(True, MANY_COMMANDS, F2, self.forty_apart)


def menu_with_signal_keys_on(test):
    """A menu on its main screen with the terminal's signal keys switched on
    from outside, so that they signal the menu for certain."""
    menu = PtyMenu()
    test.addCleanup(menu.close)
    menu.wait_output(MAIN_SCREEN_TEXT)
    modes = menu.modes()
    modes[3] |= termios.ISIG
    menu.set_modes(modes)
    return menu


class SignalKeysTest(unittest.TestCase):
    def test_a_signal_sent_by_the_signal_keys_is_not_ctrl_break(self):
        # The terminal sends its signal keys' signals to whichever group holds
        # it when it gets round to them, which can be the menu just after it
        # took the terminal back; here the keys are switched on from outside
        # to send them to the menu for certain.
        menu = menu_with_signal_keys_on(self)
        for key in (b"\x03", b"\x1c"):  # Ctrl-C, Ctrl-backslash
            menu.write(key)
            menu.read_for(0.3)
            self.assertFalse(menu.ended(), f"{key!r} ended the menu")
        menu.write(F5)
        self.assertEqual(menu.wait_exit(), 0)

    def test_a_quit_after_one_from_the_signal_keys_gives_the_terminal_back(self):
        # The Ctrl-\ of the keys is let pass; a SIGQUIT sent afterwards still
        # finds the handler that gives the terminal back before the end.
        menu = menu_with_signal_keys_on(self)
        menu.write(b"\x1c")
        menu.read_for(0.3)
        self.assertFalse(menu.ended(), "Ctrl-\\ ended the menu")
        mark = menu.mark()
        os.kill(menu.pid, signal.SIGQUIT)
        self.assertEqual(menu.wait_exit(), -signal.SIGQUIT)
        self.assertIn(b"\x1b[?1049l", menu.output[mark:], "the alternate screen left")
        lflag = menu.modes()[3]
        self.assertTrue(lflag & termios.ECHO and lflag & termios.ICANON, "line mode back")

    def test_f2_and_ctrl_c_typed_over_and_over(self):
        # Ctrl-C lands before, during and after each run of the transfer
        # program; none may end the menu. QUILL_STRESS_SECONDS runs it longer.
        seconds = float(os.environ.get("QUILL_STRESS_SECONDS", "5"))
        menus = [PtyMenu() for _ in range(3)]
        for menu in menus:
            self.addCleanup(menu.close)
            menu.wait_output(MAIN_SCREEN_TEXT)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            for key in (F2, b"\x03"):
                for menu in menus:
                    menu.write(key)
                for menu in menus:
                    menu.read_for(random.uniform(0, 0.02))
            for menu in menus:
                self.assertFalse(menu.ended(), f"the menu ended with {menu.status}")
        for menu in menus:
            back_to_the_main_screen_or_standin(menu)
            menu.write(F5)
            self.assertEqual(menu.wait_exit(), 0)


def back_to_the_main_screen_or_standin(menu):
    """Ends a run of the stand-in that may still wait, then waits for the
    menu's screen."""
    menu.read_for(0.3)
    tail = menu.output[-2000:]
    if tail.rfind(STANDIN_PROMPT.encode()) > tail.rfind(MAIN_SCREEN_TEXT.encode()):
        mark = menu.mark()
        menu.write(b"\r")
        menu.wait_output(MAIN_SCREEN_TEXT, since=mark)


class HangUpTest(unittest.TestCase):
    def test_terminal_gone_during_a_notice_under_nohup(self):
        # SIGHUP ignored: the hang-up is seen as the terminal's end all the same.
        menu = PtyMenu(vgs=False, ignore=[signal.SIGHUP])
        self.addCleanup(menu.close)
        menu.wait_output("NOT FOUND")
        menu.read_for(0.2)
        menu.hang_up()
        self.assertEqual(menu.wait_exit(), 129)


class IgnoredInterruptTest(unittest.TestCase):
    def test_sigint_ignored_at_start_stays_ignored(self):
        menu = PtyMenu(ignore=[signal.SIGINT])
        self.addCleanup(menu.close)
        menu.wait_output(MAIN_SCREEN_TEXT)
        os.kill(menu.pid, signal.SIGINT)
        menu.read_for(0.5)
        self.assertFalse(menu.ended(), "SIGINT ended the menu")
        menu.write(F5)
        self.assertEqual(menu.wait_exit(), 0)


def lines_script(session, name):
    """VGS.EXE as a script that reads one line and records it, and each run."""
    record = os.path.join(session.out, name)
    transfer_script(session, f"echo run >> {record}.runs\nIFS= read -r line\n"
                    f"printf '[%s]\\n' \"$line\" >> {record}\n")
    return record


def read_lines(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


class TypedAheadTest(SessionTestCase):
    def run_typed_ahead(self, keys, expected_line):
        session = self.open_session(start=False)
        record = lines_script(session, "lines")
        session.start()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.send(*keys)  # one burst, typed before the transfer program reads
        session.wait_until(lambda: read_lines(record), "the transfer program's line")
        self.assert_main_screen(session, model)
        session.wait_input_read()
        self.assertEqual(read_lines(record), [expected_line])
        self.assertEqual(read_lines(record + ".runs"), ["run"], "VGS.EXE ran once")

    def test_a_second_enter_goes_to_the_transfer_program(self):
        self.run_typed_ahead(["Enter", "Enter"], "[]")

    def test_a_line_typed_ahead_goes_to_the_transfer_program(self):
        self.run_typed_ahead(["Enter", "a", "b", "c", "Enter"], "[abc]")


REPORT_MODES = ["mouse_any_flag", "mouse_standard_flag", "mouse_button_flag", "mouse_all_flag",
                "mouse_sgr_flag"]


class ModesLeftOnTest(SessionTestCase):
    """A transfer program that turns on mouse reports, bracketed paste and
    focus events and ends without turning them off."""

    def report_flags(self, session):
        values = session.pane_format(" ".join("#{%s}" % n for n in REPORT_MODES)).split()
        return dict(zip(REPORT_MODES, values))

    def run_leaving_modes(self, mouse):
        environment = {"QUILLBARROW_MOUSE": "1"} if mouse else {}
        session = self.open_session(start=False, environment=environment)
        ran = os.path.join(session.out, "ran")
        transfer_script(session, "printf '\\033[?1000h\\033[?1002h\\033[?1003h\\033[?1006h"
                        f"\\033[?2004h\\033[?1004h'\n: > {ran}\n")
        written = os.path.join(session.out, "written")
        session.start()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.menu.run("pipe-pane", "-t", "menu", "-o", f"cat >> {written}")
        session.send("F2")
        session.wait_until(lambda: os.path.exists(ran), "the transfer program")
        self.assert_main_screen(session, model)
        on = "1" if mouse else "0"
        self.assertEqual(self.report_flags(session), {
            "mouse_any_flag": on, "mouse_standard_flag": on, "mouse_button_flag": "0",
            "mouse_all_flag": "0", "mouse_sgr_flag": on})
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(set(self.report_flags(session).values()), {"0"})
        with open(written, "rb") as f:
            after_child = f.read()
        after_child = after_child[after_child.rindex(b"\x1b[?1004h") + 1:]
        for mode in (b"2004", b"1004"):
            self.assertGreaterEqual(after_child.count(b"\x1b[?" + mode + b"l"), 2,
                                    f"mode {mode} turned off after the child and at the end")

    def test_without_the_mouse_setting(self):
        self.run_leaving_modes(mouse=False)

    def test_with_the_mouse_setting(self):
        self.run_leaving_modes(mouse=True)


def resize_pty(menu, columns, rows):
    """The window's size, as the terminal sets it (SIGWINCH to the menu)."""
    fcntl.ioctl(menu.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class ScreenModesLeftSetTest(SessionTestCase):
    """A transfer program that leaves reverse screen on, 132 columns set and
    the alternate screen left (a curses program's rmcup)."""

    def test_reverse_screen_and_the_normal_screen_are_undone(self):
        session = self.open_session(start=False)
        ran = os.path.join(session.out, "ran")
        transfer_script(session, f"printf '\\033[?5h\\033[?3h\\033[?1049l'\n: > {ran}\n")
        written = os.path.join(session.out, "written")
        session.start()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.menu.run("pipe-pane", "-t", "menu", "-o", f"cat >> {written}")
        session.send("F2")
        session.wait_until(lambda: os.path.exists(ran), "the transfer program")
        self.assert_main_screen(session, model)
        self.assertEqual(session.flags()["alternate_on"], "1", "the alternate screen again")
        with open(written, "rb") as f:
            after_child = f.read()
        after_child = after_child[after_child.rindex(b"\x1b[?3h"):]
        self.assertIn(b"\x1b[?5l", after_child)
        # tmux has no column mode, so the window kept its width: 80 columns
        # are not asked for.
        self.assertNotIn(b"\x1b[?3l", after_child)

    def run_column_mode(self, columns_before, widened):
        """The pseudo-terminal widens to 132 columns at the child's ?3h where
        widened, as xterm does where column mode is allowed."""
        script = ("#!/bin/sh\nprintf '\\033[?3h'\n"
                  "while [ ! -e resized ]; do sleep 0.01; done\n")
        menu = PtyMenu(vgs=script)
        self.addCleanup(menu.close)
        resize_pty(menu, columns_before, 25)
        menu.wait_output(MAIN_SCREEN_TEXT)
        mark = menu.mark()
        menu.write(F2)
        menu.wait_output("\x1b[?3h", since=mark)
        if widened:
            resize_pty(menu, 132, 25)
        open(os.path.join(menu.folder, "resized"), "w").close()
        menu.wait_output(MAIN_SCREEN_TEXT, since=mark)
        back = menu.output[menu.output.rindex(b"\x1b[?3h"):]
        menu.write(F5)
        self.assertEqual(menu.wait_exit(), 0)
        return b"\x1b[?3l" in back

    def test_column_mode_is_reset_where_it_widened_the_window(self):
        self.assertTrue(self.run_column_mode(80, widened=True))
        self.assertFalse(self.run_column_mode(80, widened=False))
        # A window that was 132 columns wide already is left so.
        self.assertFalse(self.run_column_mode(132, widened=True))


class InheritedMaskTest(SessionTestCase):
    def test_blocked_signals_are_let_through(self):
        session = self.open_session(
            launcher=with_signals(block=["SIGWINCH", "SIGTERM", "SIGINT", "SIGCHLD"]))
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.resize(70, 20)
        session.wait_screen(lambda s: s.contains("80x24"), "the size notice", direct=True)
        session.resize(80, 25)
        self.assert_main_screen(session, model)
        session.send("F2")
        session.wait_text("Press Enter")
        session.send("Enter")
        self.assert_main_screen(session, model)
        os.kill(session.program_pid(), signal.SIGTERM)
        self.assertEqual(session.wait_exit(), 128 + signal.SIGTERM)
        self.assertEqual(session.stty_after(), session.stty_before())


class SizeNoticeTest(SessionTestCase):
    def test_keys_typed_while_the_notice_shows_are_dropped(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.resize(70, 20)
        session.wait_screen(lambda s: s.contains("80x24"), "the size notice", direct=True)
        session.send("Down", "Down", "P", "Enter", "F2")
        session.wait_input_read()
        time.sleep(0.2)
        session.resize(80, 25)
        self.assert_main_screen(session, model)
        self.assertEqual(session.standin_runs(), [])
        session.send("Down")
        model.down()
        self.assert_main_screen(session, model)


if __name__ == "__main__":
    unittest.main()
