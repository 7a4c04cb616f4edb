#include "terminal/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quill {
namespace {

constexpr int inputFd = STDIN_FILENO;
constexpr int outputFd = STDOUT_FILENO;

// Everything the restore path needs, in static storage for the signal handlers.
struct RestoreState {
    termios savedModes{};
    bool modesSaved = false;
    bool raw = false;
    char sequence[512]{};
    std::size_t sequenceLength = 0;
};
RestoreState restoreState;

volatile sig_atomic_t interruptFlag = 0;
volatile sig_atomic_t resizeFlag = 0;

void writeFully(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void onInterrupt(int) {
    interruptFlag = 1;
}
void onResize(int) {
    resizeFlag = 1;
}

// Ends the program at once with the terminal given back, then lets the signal
// take its usual course so the parent sees how the program ended.
void onFatalSignal(int signalNumber) {
    Terminal::restore();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void installHandler(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

bool Terminal::available() {
    const char* term = std::getenv("TERM");
    return isatty(inputFd) && isatty(outputFd) && term != nullptr && *term != '\0';
}

void Terminal::open() {
    if (tcgetattr(inputFd, &restoreState.savedModes) == 0) {
        restoreState.modesSaved = true;
    }
    // No SA_RESTART for SIGINT and SIGWINCH: they must wake a waiting poll.
    installHandler(SIGINT, onInterrupt, 0);
    installHandler(SIGWINCH, onResize, 0);
    for (int fatal : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        installHandler(fatal, onFatalSignal, SA_RESETHAND);
    }
    signal(SIGPIPE, SIG_IGN);
    enterRawMode();
}

void Terminal::enterRawMode() {
    if (!restoreState.modesSaved) {
        return;
    }
    termios raw = restoreState.savedModes;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(inputFd, TCSANOW, &raw);
    restoreState.raw = true;
}

void Terminal::leaveRawMode() {
    if (restoreState.modesSaved) {
        tcsetattr(inputFd, TCSANOW, &restoreState.savedModes);
    }
    restoreState.raw = false;
}

void Terminal::setRestoreSequence(std::string_view bytes) {
    const std::size_t length =
        bytes.size() < sizeof restoreState.sequence ? bytes.size() : sizeof restoreState.sequence;
    std::memcpy(restoreState.sequence, bytes.data(), length);
    restoreState.sequenceLength = length;
}

void Terminal::restore() {
    if (restoreState.sequenceLength > 0) {
        writeFully(outputFd, restoreState.sequence, restoreState.sequenceLength);
        restoreState.sequenceLength = 0;
    }
    if (restoreState.modesSaved) {
        // TCSANOW keeps keys typed ahead for the shell.
        tcsetattr(inputFd, TCSANOW, &restoreState.savedModes);
    }
    restoreState.raw = false;
}

void Terminal::write(std::string_view bytes) {
    writeFully(outputFd, bytes.data(), bytes.size());
}

bool Terminal::waitForInput(int timeoutMs) {
    pollfd input{inputFd, POLLIN, 0};
    return poll(&input, 1, timeoutMs) > 0;
}

long Terminal::readAvailable(char* buffer, std::size_t capacity) {
    if (!inputWaiting()) {
        return 0;
    }
    ssize_t got = 0;
    do {
        got = ::read(inputFd, buffer, capacity);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return 0;
    }
    return got > 0 ? static_cast<long>(got) : -1;
}

bool Terminal::inputWaiting() {
    return waitForInput(0);
}

bool Terminal::size(int& columns, int& rows) const {
    winsize window{};
    if (ioctl(outputFd, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
        return false;
    }
    columns = window.ws_col;
    rows = window.ws_row;
    return true;
}

bool Terminal::takeInterrupt() {
    const bool pending = interruptFlag != 0;
    interruptFlag = 0;
    return pending;
}

bool Terminal::interruptPending() {
    return interruptFlag != 0;
}

bool Terminal::takeResize() {
    const bool pending = resizeFlag != 0;
    resizeFlag = 0;
    return pending;
}

long long Terminal::nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace quill
