# SPDX-License-Identifier: MIT
"""Job control: the menu stops and continues as a well-made full-screen program
does, with the terminal given back while it is stopped and taken again, the
screen repainted whole, when it is brought back."""

import os
import shlex
import signal
import unittest

from harness import MenuModel, Session, SessionTestCase

PROMPT = "job-shell$ "
GIVEN_BACK = {"cursor_flag": "1", "alternate_on": "0", "keypad_flag": "0",
              "keypad_cursor_flag": "0"}


def proc_stat(pid):
    """State, parent, process group and the terminal's foreground group of a
    process, from /proc; None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2 :].split()
    return {"state": fields[0], "ppid": int(fields[1]), "pgrp": int(fields[2]),
            "tpgid": int(fields[5])}


def child_of(session, parent):
    """The one child process of parent (the transfer program of a menu)."""
    found = []

    def look():
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                stat = proc_stat(int(entry))
                if stat and stat["ppid"] == parent:
                    found.append(int(entry))
                    return True
        return False

    session.wait_until(look, f"a child of process {parent}")
    return found[0]


class JobShellSession(Session):
    """The menu started from an interactive shell with job control, typed at
    its prompt, so that it runs as a job: in its own process group, with the
    shell's fg to bring it back."""

    def _write_script(self, program, prefix, locale):
        q = shlex.quote
        env = self._program_environment(locale)
        assignments = " ".join(f"{name}={q(value)}" for name, value in env.items())
        self.menu_command = f"env -i {assignments} {' '.join(q(p) for p in prefix + [program])}"
        out = q(self.out)
        shell_env = f"PATH={q(env['PATH'])} TERM={q(self.term)} HOME={q(self.demo)} PS1={q(PROMPT)}"
        script = f"""#!/bin/bash
until [ -e {out}/go ]; do sleep 0.02; done
cd {q(self.demo)}
exec env -i {shell_env} bash --norc --noprofile -i
"""
        self.script = os.path.join(self.base, "run.sh")
        with open(self.script, "w") as f:
            f.write(script)

    def shell(self, command):
        """Types a command at the prompt."""
        self.wait_text(PROMPT.strip())
        self.send_text(command)
        self.send("Enter")

    def start_menu(self):
        out = shlex.quote(self.out)
        self.shell(f"stty -g > {out}/stty.before")
        self.wait_until(lambda: os.path.exists(os.path.join(self.out, "stty.before")),
                        "the shell's terminal modes")
        self.shell(f"{self.menu_command}{self.recording_status()}")

    def recording_status(self):
        """What follows a command that runs the menu (or brings it back) in
        the foreground: its exit status, once it has ended rather than
        stopped (the shell then goes on with 148)."""
        out = shlex.quote(self.out)
        return f"; st=$?; [ $st = 148 ] || echo $st > {out}/exit"

    def bring_back(self):
        self.shell("fg" + self.recording_status())

    def stty_now(self, name):
        """The terminal's modes as a command run from the shell sees them."""
        path = os.path.join(self.out, name)
        self.shell(f"stty -g > {shlex.quote(path)}")
        self.wait_until(lambda: os.path.exists(path) and os.path.getsize(path) > 0,
                        "the terminal modes")
        with open(path) as f:
            return f.read().strip()


def mouse_reporting(session):
    return session.pane_format("#{mouse_any_flag}") == "1"


class JobControlTest(SessionTestCase):
    def open_job_shell(self, **options):
        session = JobShellSession(**options)
        self.addCleanup(session.close)
        session.start()
        session.start_menu()
        return session

    def assert_given_back(self, session, pid, name):
        session.wait_until(
            lambda: proc_stat(pid)["state"] == "T" and session.flags() == GIVEN_BACK,
            "the menu stopped with the terminal given back",
        )
        self.assertEqual(session.stty_now(f"stty.{name}"), session.stty_before())

    def test_stopped_and_brought_back_with_fg(self):
        # With mouse reports asked for, so that they are seen to go and come back.
        session = self.open_job_shell(environment={"QUILLBARROW_MOUSE": "1"})
        model = MenuModel()
        self.assert_main_screen(session, model)
        pid = session.program_pid()
        ways = [
            ("SIGTSTP sent", lambda: os.kill(pid, signal.SIGTSTP)),
            ("Ctrl-Z typed", lambda: session.send("C-z")),
        ]
        for number, (name, stop) in enumerate(ways):
            with self.step(name):
                self.assertTrue(mouse_reporting(session))
                stop()
                self.assert_given_back(session, pid, f"stopped{number}")
                self.assertFalse(mouse_reporting(session))
                session.bring_back()
                self.assert_main_screen(session, model)
                self.assertEqual(session.flags()["alternate_on"], "1")
                self.assertTrue(mouse_reporting(session))
                # One key acts without Enter: raw mode is back.
                session.send("P")
                model.down()
                self.assert_main_screen(session, model)
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(session.stty_now("stty.after"), session.stty_before())

    def test_stopped_while_the_transfer_program_runs(self):
        # Ctrl-Z stops the transfer program and the menu, one job; SIGTSTP
        # sent to the menu stops the transfer program with it. fg continues
        # both.
        session = self.open_job_shell()
        model = MenuModel()
        self.assert_main_screen(session, model)
        pid = session.program_pid()
        ways = [
            ("Ctrl-Z typed", lambda: session.send("C-z")),
            ("SIGTSTP sent to the menu", lambda: os.kill(pid, signal.SIGTSTP)),
        ]
        for number, (name, stop) in enumerate(ways):
            with self.step(name):
                session.send("F2")
                session.wait_text("Press Enter to return to the menu.")
                standin = child_of(session, pid)
                stop()
                self.assert_given_back(session, pid, f"stopped{number}")
                self.assertEqual(proc_stat(standin)["state"], "T")
                # What is typed at the shell reaches the shell: fg works.
                session.bring_back()
                session.wait_until(
                    lambda: proc_stat(standin)["state"] != "T"
                    and proc_stat(standin)["tpgid"] == proc_stat(standin)["pgrp"]
                    == proc_stat(pid)["pgrp"],
                    "the transfer program continued in the foreground",
                )
                session.send("Enter")
                self.assert_main_screen(session, model)
                self.assertEqual(len(session.standin_runs()), number + 1)
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)


    def test_stopped_on_a_terminal_without_alternate_screen(self):
        # tmux with alternate-screen off stands for GNU screen as Debian sets
        # it up, xterm's titeInhibit and the Linux console: the shell's lines
        # come below the menu's picture, not over the list.
        session = JobShellSession()
        self.addCleanup(session.close)
        session.start()
        session.menu.run("set-option", "-w", "-t", "menu", "alternate-screen", "off")
        session.start_menu()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.send("C-z")
        screen = session.wait_text("Stopped")
        stopped_row = screen.find("Stopped")[1]
        menu_line = screen.find("F5: QUIT ME !")
        self.assertIsNotNone(menu_line, f"the menu's picture is gone:\n{screen.dump()}")
        self.assertGreater(stopped_row, menu_line[1], screen.dump())
        session.bring_back()
        self.assert_main_screen(session, model)
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)


class WithoutJobControlTest(SessionTestCase):
    """Started by a shell without job control the menu cannot be brought back
    once stopped, so a stop does nothing."""

    def test_ctrl_z_and_sigtstp_do_nothing(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        pid = session.program_pid()
        for name, stop in [("Ctrl-Z typed", lambda: session.send("C-z")),
                           ("SIGTSTP sent", lambda: os.kill(pid, signal.SIGTSTP))]:
            with self.step(name):
                stop()
                session.send("P")
                model.down()
                self.assert_main_screen(session, model)
                self.assertEqual(session.flags()["alternate_on"], "1")
                self.assertFalse(session.exited())

    def test_ctrl_z_during_the_transfer_program_is_undone(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.send("F2")
        session.wait_text("Press Enter to return to the menu.")
        session.send("C-z")
        session.send("Enter")
        self.assert_main_screen(session, model)
        self.assertEqual(len(session.standin_runs()), 1)


if __name__ == "__main__":
    unittest.main()
