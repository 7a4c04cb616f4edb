// SPDX-License-Identifier: MIT
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "posix/retry_interrupted.h"
#include "posix/signals_held.h"
#include "terminal/job_control.h"
#include "terminal/signals.h"
#include "terminal/terminal_state.h"

namespace quill::terminal {
namespace {

// The row below the picture's 25: on a terminal of 25 rows or fewer the
// cursor stops at the last row and the line end scrolls a fresh one in, so
// that the shell's next line (bash writes "Terminated" without a line end
// first) never lands on the picture. Leaving the alternate screen then puts
// the cursor back where the shell had it.
constexpr std::string_view belowThePicture = "\x1b[25;1H\r\n";

// How long the terminal may take no byte before a write gives up.
constexpr int stallLimitMs = 10'000;

// Waits for room in a non-blocking terminal's output queue; false once the
// stall limit has passed without any.
bool waitForRoom(int fd) {
    pollfd output{fd, POLLOUT, 0};
    const int ready = retryInterrupted([&] { return poll(&output, 1, stallLimitMs); });
    return ready > 0 && (output.revents & POLLOUT) != 0;
}

// Another program sharing the terminal's file description (the transfer
// program, the shell between a stop and a continue) may have left it
// non-blocking; the menu's reads and writes expect it to block.
void clearNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
}

// The window size, read again only after a resize or a continue.
TerminalSize knownSize;
volatile sig_atomic_t sizeStale = 1;

// The output queue as last read; read again only after a write or while
// bytes were still queued, since nothing else fills it.
std::size_t knownQueued = 0;
bool queueStale = true;

}  // namespace

State state;

void setModes(const termios& modes) {
    // TCSANOW keeps keys typed ahead.
    tcsetattr(inputFd, TCSANOW, &modes);
}

bool writeAllSignalSafe(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = retryInterrupted([&] { return ::write(fd, bytes, length); });
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitForRoom(fd)) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

void noteSizeChanged() {
    sizeStale = 1;
}

void open() {
    if (tcgetattr(inputFd, &state.savedModes) == 0) {
        state.modesSaved = true;
    }
    noteJobControl();
    installSignalHandlers();
    enterRawMode();
}

bool available() {
    const char* term = std::getenv("TERM");
    return isatty(inputFd) && isatty(outputFd) && term != nullptr && *term != '\0';
}

void enterRawMode() {
    clearNonBlocking(inputFd);
    clearNonBlocking(outputFd);
    if (!state.modesSaved) {
        return;
    }
    termios raw = state.savedModes;
    // No break, parity or CR translation, and no XON/XOFF: every byte reaches
    // the decoder as typed (Enter stays CR, Ctrl-S and Ctrl-Q are keys).
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | IXON);
    // Enter arrives as LF, which the decoder takes as Enter too: keys typed
    // ahead of a transfer program stay in the terminal for it, and a program
    // that reads a line must find the Enter typed meanwhile ending it.
    raw.c_iflag |= ICRNL | INLCR;
    // The presenter sends CR and LF itself.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // No echo, no line editing, no signal keys (Ctrl-C, Ctrl-Z arrive as bytes).
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // A read returns at once with what is there, nothing when nothing is.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    setModes(raw);
}

void leaveRawMode() {
    if (state.modesSaved) {
        setModes(state.savedModes);
    }
}

bool setRestoreSequence(std::string_view bytes) {
    if (bytes.size() > sizeof state.sequence) {
        return false;
    }
    std::memcpy(state.sequence, bytes.data(), bytes.size());
    state.sequenceLength = bytes.size();
    state.screenTaken = 1;
    return true;
}

void restore() {
    // No handler cuts the bytes short, and a signal that ends the program
    // meanwhile finds them still to be written only until they all are out.
    // SIGTTOU among them: from the background (continued there) the tty
    // would otherwise stop the program on its way out.
    const SignalsHeld every{SignalsHeld::Every{}};
    if (state.screenTaken != 0) {
        writeAllSignalSafe(outputFd, belowThePicture.data(), belowThePicture.size());
        writeAllSignalSafe(outputFd, state.sequence, state.sequenceLength);
        state.screenTaken = 0;
    }
    if (state.modesSaved) {
        // TCSANOW keeps keys typed ahead for the shell.
        tcsetattr(inputFd, TCSANOW, &state.savedModes);
    }
}

void markScreenTaken() {
    state.screenTaken = 1;
}

void setEndingCleanup(void (*cleanup)()) {
    state.endingCleanup = cleanup;
}

void runEndingCleanup() {
    if (state.endingCleanup != nullptr) {
        state.endingCleanup();
    }
}

bool takeContinued() {
    const bool continued = state.continuedFlag != 0;
    state.continuedFlag = 0;
    return continued;
}

bool write(std::string_view bytes) {
    queueStale = true;
    const DeferredStop stop;
    return writeAllSignalSafe(outputFd, bytes.data(), bytes.size());
}

// A wake-up that came before the wait is still in the pipe, so the poll
// returns at once for it too.
bool waitForInput(int timeoutMs) {
    pollfd watched[] = {{inputFd, POLLIN, 0}, {wakeDescriptor(), POLLIN, 0}};
    const nfds_t count = wakeDescriptor() >= 0 ? 2 : 1;
    if (poll(watched, count, timeoutMs) <= 0) {
        return false;
    }
    if (count == 2 && watched[1].revents != 0) {
        takeWakeUps();
        return false;
    }
    return watched[0].revents != 0;
}

bool hungUp() {
    pollfd input{inputFd, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// In raw mode a read returns at once, with nothing when nothing waits; only
// then is it asked whether the terminal has gone, which reads nothing too.
long readAvailable(char* buffer, std::size_t capacity) {
    const ssize_t got = retryInterrupted([&] { return ::read(inputFd, buffer, capacity); });
    if (got > 0) {
        return static_cast<long>(got);
    }
    const bool nothingYet = got == 0 || errno == EAGAIN || errno == EWOULDBLOCK;
    return nothingYet && !hungUp() ? 0 : -1;
}

bool inputWaiting() {
    pollfd input{inputFd, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

std::size_t outputQueued() {
    if (!queueStale && knownQueued == 0) {
        return 0;
    }
    int queued = 0;
    const bool known = ioctl(outputFd, TIOCOUTQ, &queued) == 0 && queued >= 0;
    knownQueued = known ? static_cast<std::size_t>(queued) : 0;
    queueStale = false;
    return knownQueued;
}

TerminalSize size() {
    if (sizeStale != 0) {
        sizeStale = 0;
        winsize window{};
        const bool known =
            ioctl(outputFd, TIOCGWINSZ, &window) == 0 && window.ws_col != 0 && window.ws_row != 0;
        knownSize = known ? TerminalSize{window.ws_col, window.ws_row} : TerminalSize{};
    }
    return knownSize;
}

bool takeInterrupt() {
    const bool pending = state.interruptFlag != 0;
    state.interruptFlag = 0;
    return pending;
}

bool interruptPending() {
    return state.interruptFlag != 0;
}

}  // namespace quill::terminal
