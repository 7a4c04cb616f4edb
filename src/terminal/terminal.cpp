// SPDX-License-Identifier: MIT
#include "terminal/terminal.h"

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

// The start of the last row: a row beyond the last is taken as the last.
constexpr std::string_view toLastRow = "\x1b[999;1H";

}  // namespace

State state;

void setModes(const termios& modes) {
    // TCSANOW keeps keys typed ahead.
    tcsetattr(inputFd, TCSANOW, &modes);
}

void writeAllSignalSafe(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = retryInterrupted([&] { return ::write(fd, bytes, length); });
        if (written <= 0) {
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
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
    // A read returns as soon as one byte is there.
    raw.c_cc[VMIN] = 1;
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
    // From the background (continued there) the tty would otherwise stop the
    // program with SIGTTOU on its way out.
    const SignalsHeld ttou({SIGTTOU});
    if (state.screenTaken != 0) {
        state.screenTaken = 0;
        // On a terminal without alternate screen the shell's lines then come
        // below the menu's picture; leaving the alternate screen undoes it.
        writeAllSignalSafe(outputFd, toLastRow.data(), toLastRow.size());
        writeAllSignalSafe(outputFd, state.sequence, state.sequenceLength);
    }
    if (state.modesSaved) {
        // TCSANOW keeps keys typed ahead for the shell.
        tcsetattr(inputFd, TCSANOW, &state.savedModes);
    }
}

void markScreenTaken() {
    state.screenTaken = 1;
}

bool takeContinued() {
    const bool continued = state.continuedFlag != 0;
    state.continuedFlag = 0;
    return continued;
}

void write(std::string_view bytes) {
    const SignalsHeld stop({SIGTSTP});
    writeAllSignalSafe(outputFd, bytes.data(), bytes.size());
}

bool waitForInput(int timeoutMs) {
    pollfd watched[] = {{inputFd, POLLIN, 0}, {wakeDescriptor(), POLLIN, 0}};
    const nfds_t count = wakeDescriptor() >= 0 ? 2 : 1;
    if (takeWakeUps() || poll(watched, count, timeoutMs) <= 0) {
        return false;
    }
    takeWakeUps();
    return watched[0].revents != 0;
}

bool hungUp() {
    pollfd input{inputFd, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

long readAvailable(char* buffer, std::size_t capacity) {
    if (!inputWaiting()) {
        return 0;
    }
    const ssize_t got = retryInterrupted([&] { return ::read(inputFd, buffer, capacity); });
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return 0;
    }
    return got > 0 ? static_cast<long>(got) : -1;
}

bool inputWaiting() {
    pollfd input{inputFd, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

std::size_t outputQueued() {
    int queued = 0;
    if (ioctl(outputFd, TIOCOUTQ, &queued) != 0 || queued < 0) {
        return 0;
    }
    return static_cast<std::size_t>(queued);
}

TerminalSize size() {
    winsize window{};
    if (ioctl(outputFd, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
        return {TextScreen::columns, TextScreen::rows};
    }
    return {window.ws_col, window.ws_row};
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
