# SPDX-License-Identifier: MIT
"""The menu in a pseudo-terminal of the test's own, for what tmux cannot do:
bytes typed faster than send-keys can type them, the terminal's own modes
changed from outside, and the terminal closed under the program.

The program runs either directly as the session leader of the terminal (as a
terminal emulator starts it, without job control) or typed at the prompt of
an interactive bash (a job with job control). Output is only searched for
text, never parsed into a screen: the screen tests use tmux. As a terminal
would, it answers the questions the menu asks after its frames.
"""

import os
import pty
import select
import shlex
import shutil
import signal
import struct
import tempfile
import termios
import fcntl
import time

from harness import DEADLINE, required_binary

PROMPT = "pty-shell$ "
# The questions a terminal answers, and xterm's answers.
ANSWERS = {b"\x1b[c": b"\x1b[?1;2c", b"\x1b[5n": b"\x1b[0n"}
STANDIN_PROMPT = "Press Enter to return to the menu."
MAIN_SCREEN_TEXT = "F5: QUIT ME !"


def process_state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    return stat[stat.rindex(")") + 2]


def children_of(parent):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            if int(stat[stat.rindex(")") + 2 :].split()[1]) == parent:
                found.append(int(entry))
    return found


class PtyMenu:
    """shell: run the menu from an interactive bash. ignore: signal numbers
    the program starts with ignored. vgs: the VGS.EXE to lay out (None for
    the stand-in, False for none)."""

    def __init__(self, shell=False, ignore=(), vgs=None):
        self.folder = tempfile.mkdtemp(prefix="quill-pty-")
        self.program = required_binary("QUILLBARROW_BIN")
        if vgs is None:
            shutil.copy(required_binary("VGS_STANDIN_BIN"), os.path.join(self.folder, "VGS.EXE"))
        elif vgs:
            path = os.path.join(self.folder, "VGS.EXE")
            with open(path, "w") as f:
                f.write(vgs)
            os.chmod(path, 0o755)
        with open(os.path.join(self.folder, "CDDRIVE.CDI"), "wb") as f:
            f.write(b"E\r\n")
        self.shell = shell
        self.output = b""
        self._asked = 0  # the output up to here has had its questions answered
        self.environment = {
            "TERM": "xterm-256color",
            "PATH": "/usr/bin:/bin",
            "HOME": self.folder,
            "LANG": "C.UTF-8",
            "QUILLBARROW_LPT1": os.path.join(self.folder, "printer.txt"),
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.environment[name] = os.environ[name]
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            self._child(ignore)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.status = None
        self.menu_pid = self.pid
        if shell:
            self.wait_output(PROMPT)
            self.type_line(shlex.quote(self.program))
            self.menu_pid = self._find_menu()

    def _child(self, ignore):
        try:
            os.chdir(self.folder)
            for number in ignore:
                signal.signal(number, signal.SIG_IGN)
            if self.shell:
                env = dict(self.environment, PS1=PROMPT)
                os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)
            os.execve(self.program, [self.program], self.environment)
        finally:
            os._exit(127)

    def _find_menu(self):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            for child in children_of(self.pid):
                try:
                    with open(f"/proc/{child}/comm") as f:
                        # The kernel keeps 15 bytes of a command's name.
                        if f.read().strip() == os.path.basename(self.program)[:15]:
                            return child
                except OSError:
                    pass
            self.read_for(0.02)
        raise AssertionError("the menu did not start from the shell")

    # -- input and output -------------------------------------------------

    def write(self, data):
        os.write(self.fd, data)

    def type_for(self, data, seconds, pause=0.0002):
        """Types data over and over for a while, as fast as the terminal takes
        it: what it has no room for is not typed."""
        os.set_blocking(self.fd, False)
        try:
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                try:
                    os.write(self.fd, data)
                except BlockingIOError:
                    pass
                time.sleep(pause)
        finally:
            os.set_blocking(self.fd, True)

    def type_line(self, text):
        self.write(text.encode() + b"\r")

    def read_for(self, seconds):
        """Reads what the terminal shows for a while; False once it has closed."""
        if self.fd is None:
            time.sleep(seconds)
            return False
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            ready, _, _ = select.select([self.fd], [], [], max(0.0, left))
            if ready:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:
                    return False
                if not chunk:
                    return False
                self.output += chunk
                self._answer_questions()
            if left <= 0:
                return True

    def _answer_questions(self):
        """Answers the terminal questions in the output, as xterm does."""
        while True:
            found = [(self.output.find(q, self._asked), q) for q in ANSWERS]
            found = [(at, q) for at, q in found if at >= 0]
            if not found:
                return
            at, question = min(found)
            self._asked = at + len(question)
            os.write(self.fd, ANSWERS[question])

    def mark(self):
        """A place in the output; wait_output looks only after it."""
        return len(self.output)

    def wait_output(self, text, since=0, deadline=DEADLINE):
        wanted = text.encode()
        end = time.monotonic() + deadline
        while wanted not in self.output[since:]:
            if time.monotonic() > end:
                raise AssertionError(
                    f"timed out waiting for {text!r}; the last output: {self.output[-400:]!r}"
                )
            if not self.read_for(0.02):
                if wanted in self.output[since:]:
                    break
                raise AssertionError(f"the terminal closed before {text!r} showed")

    # -- the program ------------------------------------------------------

    def menu_state(self):
        return process_state(self.menu_pid)

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def wait_menu_gone(self, deadline=DEADLINE):
        end = time.monotonic() + deadline
        while self.menu_state() not in (None, "Z"):
            if time.monotonic() > end:
                raise AssertionError(f"the menu did not end; last output {self.output[-300:]!r}")
            self.read_for(0.02)

    def wait_exit(self, deadline=DEADLINE):
        end = time.monotonic() + deadline
        while not self.ended():
            if time.monotonic() > end:
                raise AssertionError(f"the program did not end; last output {self.output[-300:]!r}")
            self.read_for(0.02)
        return self.status

    def modes(self):
        return termios.tcgetattr(self.fd)

    def set_modes(self, modes):
        termios.tcsetattr(self.fd, termios.TCSANOW, modes)

    def hang_up(self):
        """Closes the terminal under the program, as a closed window does."""
        os.close(self.fd)
        self.fd = None

    def close(self):
        if not self.ended():
            os.system(f"pkill -KILL -s {self.pid} 2>/dev/null")
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            os.waitpid(self.pid, 0)
        if self.fd is not None:
            os.close(self.fd)
        shutil.rmtree(self.folder, ignore_errors=True)
