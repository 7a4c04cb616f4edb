# SPDX-License-Identifier: MIT
"""One program running in an 80x25 pseudo-terminal, driven key by key.

The session records every byte the program sends to the terminal, with the
moment it arrived, and answers the questions a terminal answers, so that a step's cost is the bytes and the time between
sending its keys and the last byte of the burst they caused. A burst ends when
the output has been quiet for `quiet` seconds; the quiet wait itself is not
counted in the time.
"""

import fcntl
import os
import select
import signal
import struct
import termios
import time

from terminal_answers import TerminalAnswers

ROWS, COLUMNS = 25, 80


class SessionError(Exception):
    """The program did not behave as the script expects (no screen, no exit)."""


class Burst:
    def __init__(self, data, started, last_byte):
        self.data = data
        self.started = started
        self.last_byte = last_byte
        self.writes = None  # write calls the program made, where counted

    @property
    def size(self):
        return len(self.data)

    @property
    def seconds(self):
        return self.last_byte - self.started if self.data else 0.0


class PtySession:
    def __init__(self, argv, cwd, env, quiet):
        self.argv = argv
        self.quiet = quiet
        self.output = bytearray()
        self.closed = False
        self.started = time.monotonic()
        self.answers = TerminalAnswers()
        self.pid, self.fd = self._spawn(argv, cwd, env)

    @staticmethod
    def _spawn(argv, cwd, env):
        master, slave = os.openpty()
        # The size is in place before the program starts, so its first look
        # at the terminal already sees 80x25.
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        # posix_spawn (a vfork underneath) rather than fork: forking this
        # interpreter would add its own page-table copy to every start-up
        # time. The child opens the terminal in a new session, which makes
        # it the controlling terminal, as a login shell's would be.
        actions = [
            (os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
            (os.POSIX_SPAWN_DUP2, 0, 1),
            (os.POSIX_SPAWN_DUP2, 0, 2),
        ]
        here = os.getcwd()
        os.chdir(cwd)
        try:
            pid = os.posix_spawnp(argv[0], argv, env, file_actions=actions, setsid=True)
        finally:
            os.chdir(here)
            os.close(slave)
        return pid, master

    # Reading ------------------------------------------------------------

    def _read_chunk(self, timeout):
        """Returns the next bytes, b"" on timeout, None once the program has
        closed the terminal."""
        if self.closed:
            return None
        ready, _, _ = select.select([self.fd], [], [], max(timeout, 0.0))
        if not ready:
            return b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return None
        self.output += data
        answers = self.answers.feed(data)
        if answers:
            os.write(self.fd, answers)  # as the terminal would, at once
        return data

    def burst(self, started, until=None, limit=5.0, quiet=None):
        """Collects output until `until` (a test on the bytes so far) holds
        and the output has then been quiet for `quiet` seconds."""
        quiet = self.quiet if quiet is None else quiet
        data = bytearray()
        last_byte = started
        deadline = started + limit
        while True:
            now = time.monotonic()
            satisfied = until is None or until(bytes(data))
            if satisfied:
                wait = (last_byte if data else started) + quiet - now
                if wait <= 0:
                    break
            else:
                wait = deadline - now
                if wait <= 0:
                    raise SessionError("timed out waiting for " + describe(until))
            chunk = self._read_chunk(min(wait, quiet))
            if chunk is None:
                if satisfied:
                    break
                raise SessionError("the program ended while waiting for " + describe(until))
            if chunk:
                data += chunk
                last_byte = time.monotonic()
        return Burst(bytes(data), started, last_byte)

    def settle(self):
        """Drops whatever is still arriving, so the next step starts clean."""
        self.burst(time.monotonic())

    def press(self, keys, until=None):
        """One measured step: the keys, then the burst they cause, with the
        number of write calls the program made meanwhile."""
        self.settle()
        writes_before = self.write_calls()
        started = time.monotonic()
        os.write(self.fd, keys)
        burst = self.burst(started, until)
        writes_after = self.write_calls()
        if writes_before is not None and writes_after is not None:
            burst.writes = writes_after - writes_before
        return burst

    def tap(self, keys):
        """An unmeasured step on the way to a measured one: only waits long
        enough for the program to have answered."""
        started = time.monotonic()
        os.write(self.fd, keys)
        self.burst(started, quiet=0.03)

    # Keys as the terminal would send them --------------------------------

    def application_cursor_keys(self):
        """True when the program last switched the cursor keys to their
        application form (DECCKM), as an xterm would then send ESC O B."""
        on = self.output.rfind(b"\x1b[?1h")
        off = self.output.rfind(b"\x1b[?1l")
        return on > off

    def cursor_key(self, final):
        prefix = b"\x1bO" if self.application_cursor_keys() else b"\x1b["
        return prefix + final

    # Resources and ending ---------------------------------------------------

    def peak_resident_kib(self):
        """VmHWM: the peak resident set of the program itself. ru_maxrss
        from wait4 would also count the memory the forking interpreter had
        before exec, which swamps a small program."""
        try:
            with open("/proc/%d/status" % self.pid) as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def private_kib(self):
        """The memory resident for the program alone, at the session's end:
        Private_Clean plus Private_Dirty of /proc/<pid>/smaps_rollup (what
        shared libraries' pages cost it is not counted, their relocated
        tables are)."""
        total = 0
        try:
            with open("/proc/%d/smaps_rollup" % self.pid) as rollup:
                for line in rollup:
                    if line.startswith(("Private_Clean:", "Private_Dirty:")):
                        total += int(line.split()[1])
        except OSError:
            return None
        return total

    def write_calls(self):
        """The program's write system calls so far (syscw in
        /proc/<pid>/io), or None where the kernel does not say."""
        try:
            with open("/proc/%d/io" % self.pid) as io:
                for line in io:
                    if line.startswith("syscw:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def finish(self, keys, limit=5.0):
        """Sends the quitting keys, reads until the program closes the
        terminal and returns (exit status, user+system CPU seconds)."""
        self.settle()
        os.write(self.fd, keys)
        deadline = time.monotonic() + limit
        while not self.closed and time.monotonic() < deadline:
            self._read_chunk(deadline - time.monotonic())
        return self._reap(deadline)

    def _reap(self, deadline):
        while True:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                break
            if time.monotonic() > deadline:
                self.kill()
                pid, status, usage = os.wait4(self.pid, 0)
                os.close(self.fd)
                raise SessionError("the program did not end after its quitting keys")
            time.sleep(0.01)
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status), usage.ru_utime + usage.ru_stime

    def kill(self):
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.kill(self.pid, sig)
            except ProcessLookupError:
                return
            time.sleep(0.1)

    def abandon(self):
        """Ends a session that failed half-way, leaving no process behind."""
        self.kill()
        try:
            os.wait4(self.pid, 0)
        except ChildProcessError:
            pass
        try:
            os.close(self.fd)
        except OSError:
            pass


def contains_all(*markers):
    def test(data):
        return all(marker in data for marker in markers)

    test.markers = markers
    return test


def describe(until):
    markers = getattr(until, "markers", None)
    if not markers:
        return "output"
    return " and ".join(repr(m.decode("utf-8", "replace")) for m in markers)
