# SPDX-License-Identifier: MIT
"""The transfer program runs as system() runs a command: in the menu's own
process group, which keeps the terminal's foreground, and the menu takes the
terminal back afterwards in a known state."""

import os
import resource
import signal
import sys
import time
import unittest

from harness import DEADLINE, FAREWELL_FIXED_ROWS, MenuModel, SessionTestCase, transfer_script
from pty_terminal import MAIN_SCREEN_TEXT, PtyMenu
from test_job_control import child_of, proc_stat


F2 = b"\x1bOQ"
F5 = b"\x1b[15~"


def read_file(path):
    with open(path) as f:
        return f.read()


def run_and_wait_back(session, key="F2"):
    """Runs a VGS.EXE script that ends by touching out/ran, and waits until the
    menu holds the terminal's foreground again."""
    ran = os.path.join(session.out, "ran")
    if os.path.exists(ran):
        os.unlink(ran)
    pid = session.program_pid()
    menu = proc_stat(pid)
    session.send(key)
    session.wait_until(
        lambda: os.path.exists(ran) and proc_stat(pid)["tpgid"] == menu["pgrp"],
        "the transfer program run and the terminal back with the menu",
    )


class TransferJobTest(SessionTestCase):
    def open_with_script(self, body):
        """A session whose VGS.EXE runs body ({out} names the results folder)
        and then touches out/ran."""
        session = self.open_session(start=False)
        transfer_script(session, body.replace("{out}", session.out) + f": > {session.out}/ran\n")
        session.start()
        return session

    def test_runs_in_the_menus_own_process_group(self):
        session = self.open_session(start=False)
        job = os.path.join(session.out, "job")
        # pid, process group, the terminal's foreground group.
        transfer_script(session, f"cut -d' ' -f1,5,8 /proc/$$/stat > {job}.tmp && mv {job}.tmp {job}\n")
        session.start()
        model = MenuModel()
        self.assert_main_screen(session, model)
        menu = proc_stat(session.program_pid())
        session.send("F2")
        session.wait_until(lambda: os.path.exists(job), "the transfer program's report")
        pid, group, foreground = (int(v) for v in read_file(job).split())
        self.assertEqual(group, menu["pgrp"], "the menu's process group")
        self.assertEqual(foreground, menu["pgrp"], "the foreground stays the menu's group")
        self.assert_main_screen(session, model)

    def test_the_transfer_program_sees_the_cursor(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        self.assertEqual(session.flags()["cursor_flag"], "0")
        session.send("F2")
        session.wait_text("Press Enter to return to the menu.")
        session.wait_until(lambda: session.flags()["cursor_flag"] == "1",
                           "the cursor shown to the transfer program")
        session.send("Enter")
        self.assert_main_screen(session, model)
        session.wait_until(lambda: session.flags()["cursor_flag"] == "0",
                           "the cursor hidden again")

    def test_ctrl_c_around_a_transfer_program_that_ends_at_once(self):
        session = self.open_session(start=False)
        runs = os.path.join(session.out, "runs")
        transfer_script(session, f"echo run >> {runs}\n")
        session.start()
        model = MenuModel()
        self.assert_main_screen(session, model)
        # Sent one at a time, each Ctrl-C lands before, during or after a run:
        # none may end the menu.
        for _ in range(60):
            session.send("F2")
            session.send("C-c")
        # A slow start (the sanitized build's) may let every Ctrl-C end its
        # run before the echo; each such end is told until a key. Space takes
        # the last line away (or does nothing), and one more F2 runs it whole.
        session.wait_input_read()
        session.send("Space")
        session.wait_input_read()
        if not os.path.exists(runs):
            session.send("F2")
        session.wait_until(lambda: os.path.exists(runs), "a run of the transfer program")
        session.wait_input_read()
        self.assert_main_screen(session, model)
        session.send("P")
        model.down()
        self.assert_main_screen(session, model)
        self.assertFalse(session.exited(), "Ctrl-C ended the menu")

    def test_ctrl_c_while_it_runs_ends_it_alone(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.send("F2")
        session.wait_text("Press Enter to return to the menu.")
        session.send("C-c")
        # Ended by the signal, the program's end is told until a key.
        session.wait_text("VGS.EXE was ended by signal 2 (Interrupt)")
        self.assertFalse(session.exited())
        session.send("Space")
        self.assert_main_screen(session, model)
        self.assertFalse(session.exited())

    def test_modes_it_leaves_set_are_reset(self):
        # Insert mode, the line-drawing set in G0 and (shifted in) G1, origin
        # mode with a scroll region, no autowrap, reverse video.
        session = self.open_with_script(
            r"printf '\033[4h\033(0\033)0\016\033[?6h\033[5;12r\033[?7l\033[7m'" "\n"
        )
        model = MenuModel()
        self.assert_main_screen(session, model)
        run_and_wait_back(session)
        self.assert_main_screen(session, model)
        for key, move in [("P", "down"), ("Q", "page_down"), ("H", "up")]:
            session.send(key)
            getattr(model, move)()
            self.assert_main_screen(session, model)
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)
        screen = session.wait_text(FAREWELL_FIXED_ROWS[1])
        for row, text in FAREWELL_FIXED_ROWS.items():
            self.assertEqual(screen.text(row).rstrip(), text, f"farewell row {row}")
        # The shell after it gets plain text too.
        session.send_text("typed qx afterwards")
        screen = session.wait_text("typed qx afterwards")
        column, row = screen.find("typed qx afterwards")
        cell = screen.cell(column, row)
        self.assertEqual((cell.fg, cell.bg, cell.bold), (None, None, False))
        self.assertEqual(session.stty_after(), session.stty_before())

    def test_foreground_it_passed_on_is_taken_back(self):
        # It runs a job of its own in the foreground, as a shell would, and
        # leaves it there when it ends.
        session = self.open_session(start=False)
        path = os.path.join(session.demo, "VGS.EXE")
        with open(path, "w") as f:
            f.write(
                "#!/usr/bin/env python3\n"
                "import os, signal, time\n"
                "signal.signal(signal.SIGTTOU, signal.SIG_IGN)\n"
                "job = os.fork()\n"
                "if job == 0:\n"
                "    os.setpgid(0, 0)\n"
                "    time.sleep(60)\n"
                "    os._exit(0)\n"
                "os.setpgid(job, job)\n"
                "os.tcsetpgrp(0, job)\n"
                f"open('{session.out}/job', 'w').write(str(job))\n"
                f"open('{session.out}/ran', 'w').close()\n"
            )
        os.chmod(path, 0o755)
        session.start()
        model = MenuModel()
        self.assert_main_screen(session, model)
        run_and_wait_back(session)
        job = int(read_file(os.path.join(session.out, "job")))
        self.addCleanup(lambda: proc_stat(job) and os.kill(job, signal.SIGKILL))
        self.assert_main_screen(session, model)
        session.send("P")
        model.down()
        self.assert_main_screen(session, model)
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(session.stty_after(), session.stty_before())

    def test_sigterm_or_sighup_while_it_runs_reaches_it_first(self):
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal.Signals(number).name):
                session = self.open_session()
                self.assert_main_screen(session, MenuModel())
                pid = session.program_pid()
                session.send("F2")
                session.wait_text("Press Enter to return to the menu.")
                standin = child_of(session, pid)
                os.kill(pid, number)
                self.assertEqual(session.wait_exit(), 128 + number)
                self.assertIsNone(proc_stat(standin), "the transfer program outlived the menu")
                self.assertEqual(session.stty_after(), session.stty_before())
                self.assertEqual(session.flags()["alternate_on"], "0")
                self.assertEqual(session.flags()["cursor_flag"], "1")


class IgnoredSignalsTest(unittest.TestCase):
    def test_signals_ignored_at_start_stay_ignored_in_the_transfer_program(self):
        # As under nohup: SIGHUP stays ignored for VGS.EXE, SIGINT and SIGQUIT
        # (ignored by the menu only while it waits) are at their defaults.
        script = ("#!/bin/sh\nwhile IFS= read -r line; do case $line in SigIgn*)"
                  " echo \"$line\";; esac; done < /proc/$$/status > ignored\n")
        menu = PtyMenu(vgs=script, ignore=[signal.SIGHUP])
        self.addCleanup(menu.close)
        menu.wait_output(MAIN_SCREEN_TEXT)
        menu.write(F2)
        path = os.path.join(menu.folder, "ignored")
        end = time.monotonic() + DEADLINE
        while not (os.path.exists(path) and os.path.getsize(path)) and time.monotonic() < end:
            menu.read_for(0.02)
        mask = int(read_file(path).split()[1], 16)
        ignored = {n for n in range(1, 32) if mask >> (n - 1) & 1}
        # Python, which starts the menu here, ignores SIGPIPE and SIGXFSZ
        # itself: the menu found them ignored too.
        inherited = {n for n in (signal.SIGPIPE, signal.SIGXFSZ)
                     if signal.getsignal(n) == signal.SIG_IGN}
        self.assertEqual(ignored, {signal.SIGHUP} | inherited)
        menu.write(F5)
        self.assertEqual(menu.wait_exit(), 0)


NOT_A_PROGRAM = "not a program this system can run"


def lay_out(content, mode):
    """A way to lay out VGS.EXE: its bytes and its mode."""
    def write(session):
        path = os.path.join(session.demo, "VGS.EXE")
        with open(path, "wb") as f:
            f.write(content)
        os.chmod(path, mode)
    return write


def fewest_descriptors(session):
    """The menu's open descriptors as its limit: the next pipe fails."""
    pid = session.program_pid()
    count = len(os.listdir(f"/proc/{pid}/fd"))
    resource.prlimit(pid, resource.RLIMIT_NOFILE, (count, count))


# Started as an ordinary user (the superuser has no process limit) with no
# process left to it.
NO_MORE_PROCESSES = [sys.executable, "-c",
                     "import os, resource, sys\n"
                     "resource.setrlimit(resource.RLIMIT_NPROC, (0, 0))\n"
                     "os.execv(sys.argv[1], sys.argv[1:])"]


def deleted(session):
    os.unlink(os.path.join(session.demo, "VGS.EXE"))


# (name, how VGS.EXE is laid out, what happens after start-up, the reason
# shown, the launcher)
START_FAILURES = [
    ("not executable", lay_out(b"#!/bin/sh\n", 0o644), None, "Permission denied", None),
    ("no #! line", lay_out(b"echo hello\n", 0o755), None, NOT_A_PROGRAM, None),
    ("#! line ending in CR", lay_out(b"#!/bin/sh\r\necho hello\r\n", 0o755), None,
     "the interpreter its first line names is not there", None),
    ("empty", lay_out(b"", 0o755), None, NOT_A_PROGRAM, None),
    ("deleted after start-up", lay_out(b"#!/bin/sh\n", 0o755), deleted,
     "No such file or directory", None),
    ("descriptor limit", lay_out(b"#!/bin/sh\n", 0o755), fewest_descriptors,
     "Too many open files", None),
    ("process limit", lay_out(b"#!/bin/sh\n", 0o755), None,
     "Resource temporarily unavailable", NO_MORE_PROCESSES),
]


class StartFailureTest(SessionTestCase):
    def test_each_way_a_start_fails_is_told(self):
        for name, layout, after_start, reason, launcher in START_FAILURES:
            with self.subTest(name):
                options = {"unprivileged": True, "launcher": launcher} if launcher else {}
                session = self.open_session(start=False, **options)
                layout(session)
                session.start()
                model = MenuModel()
                self.assert_main_screen(session, model)
                if after_start:
                    after_start(session)
                session.send("F2")
                notice = f"VGS.EXE: {reason}"
                screen = session.wait_text(notice)
                column, row = screen.find(notice)
                self.assertEqual(row, 12)
                self.assertEqual(screen.text(11, column - 2, column - 2), "╔")
                self.assertEqual(screen.text(13, column - 2, column - 2), "╚")
                session.send("Down")  # taken by the notice: the bar stays
                self.assert_main_screen(session, model)
                session.send("F5")
                self.assertEqual(session.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
