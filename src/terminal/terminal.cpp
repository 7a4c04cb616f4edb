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

// Everything the restore path and the stop handler need, in static storage.
struct RestoreState {
    termios savedModes{};
    bool modesSaved = false;
    termios modesAtStop{};
    bool modesAtStopSaved = false;
    char sequence[512]{};
    std::size_t sequenceLength = 0;
};
RestoreState restoreState;

volatile sig_atomic_t screenTaken = 0;
volatile sig_atomic_t interruptFlag = 0;
volatile sig_atomic_t continuedFlag = 0;
// The process group the foreground was lent to; 0 while the program keeps it,
// or once it has lost it to its own shell (continued in the background).
volatile sig_atomic_t handedGroup = 0;

// Job control as found at open. The parent is kept so that its end is seen:
// the process group is then orphaned, and a stop would never be undone.
bool startedAsJob = false;
pid_t jobParent = 0;

// Holds one signal back for its lifetime; usable in a signal handler.
class SignalHeld {
  public:
    explicit SignalHeld(int signalNumber) {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, signalNumber);
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalHeld(const SignalHeld&) = delete;
    SignalHeld& operator=(const SignalHeld&) = delete;

  private:
    sigset_t previous_{};
};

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

// While the foreground is lent to a child, the program changes the modes
// from the background on purpose, with SIGTTOU held. Anywhere else a change
// from the background (after a continue there) stops the program until it is
// brought back, as a job's should.
void setModes(const termios& modes) {
    if (handedGroup != 0) {
        const SignalHeld ttou(SIGTTOU);
        tcsetattr(inputFd, TCSANOW, &modes);
        return;
    }
    // TCSANOW keeps keys typed ahead.
    tcsetattr(inputFd, TCSANOW, &modes);
}

bool ignoredNow(int signalNumber) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
}

// A job of a shell with job control has its own process group, and its
// parent (the shell) is in the same session in another group.
void noteJobControl() {
    jobParent = getppid();
    const pid_t parentGroup = getpgid(jobParent);
    startedAsJob = !ignoredNow(SIGTSTP) && parentGroup > 0 && parentGroup != getpgrp() &&
                   getsid(jobParent) == getsid(0);
}

bool holdsTerminal() {
    return handedGroup != 0 || tcgetpgrp(inputFd) == getpgrp();
}

void onInterrupt(int) {
    interruptFlag = 1;
}
void onResize(int) {}
void onContinue(int) {
    continuedFlag = 1;
}

// Stops the process as SIGTSTP's default action would; returns once continued.
void stopByDefaultAction() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &byDefault, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t previous;
    sigprocmask(SIG_UNBLOCK, &stop, &previous);
    raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
}

// SIGTSTP, sent from outside or by stopAsJob: the terminal is given back as at
// exit and the program stops; once continued, the loop takes the terminal
// again. A child holding the foreground stops first, as a job stops whole:
// left running, a read it had begun would take the keys typed at the shell.
// Where nobody could continue the program (no job control) nothing happens.
void onStop(int) {
    const int savedErrno = errno;
    if (Terminal::jobControl()) {
        const pid_t handed = handedGroup;
        if (handed != 0) {
            kill(-handed, SIGSTOP);
        }
        if (holdsTerminal()) {
            restoreState.modesAtStopSaved = tcgetattr(inputFd, &restoreState.modesAtStop) == 0;
            Terminal::restore();
        }
        stopByDefaultAction();
        continuedFlag = 1;
    }
    errno = savedErrno;
}

// Ends the program at once with the terminal given back, then lets the signal
// take its usual course so the parent sees how the program ended.
void onFatalSignal(int signalNumber) {
    Terminal::restore();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// A SIGPIPE raised by a write of our own (the printer's reader has gone) is
// left to that write, which fails with EPIPE and is reported as a run-time
// error; one sent by another process ends the program like the others.
void onBrokenPipe(int signalNumber, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) {
        return;
    }
    onFatalSignal(signalNumber);
}

void installHandler(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signalNumber, &action, nullptr);
}

// Every signal whose default action ends the process, but SIGINT (Ctrl-Break),
// SIGPIPE (see onBrokenPipe) and the real-time signals, which are numbered at
// run time.
constexpr int endingSignals[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGXFSZ,   SIGPOLL, SIGSYS,  SIGTRAP, SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGABRT,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// A signal ignored when the program started (SIGHUP under nohup) stays ignored.
void installEndingHandlers() {
    for (int ending : endingSignals) {
        if (!ignoredNow(ending)) {
            installHandler(ending, onFatalSignal, SA_RESETHAND);
        }
    }
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) {
        if (!ignoredNow(realTime)) {
            installHandler(realTime, onFatalSignal, SA_RESETHAND);
        }
    }
    if (!ignoredNow(SIGPIPE)) {
        struct sigaction action {};
        action.sa_sigaction = onBrokenPipe;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGPIPE, &action, nullptr);
    }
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
    noteJobControl();
    // No SA_RESTART for SIGINT and SIGWINCH: they must wake a waiting poll.
    installHandler(SIGINT, onInterrupt, 0);
    installHandler(SIGWINCH, onResize, 0);
    // A stop and continue let reads, writes and mode changes in progress
    // finish; the key wait still wakes, since poll is never restarted.
    if (!ignoredNow(SIGTSTP)) {
        installHandler(SIGTSTP, onStop, SA_RESTART);
    }
    installHandler(SIGCONT, onContinue, SA_RESTART);
    installEndingHandlers();
    enterRawMode();
}

void Terminal::enterRawMode() {
    if (!restoreState.modesSaved) {
        return;
    }
    termios raw = restoreState.savedModes;
    // No break, parity or CR translation, and no XON/XOFF: every byte reaches
    // the decoder as typed (Enter stays CR, Ctrl-S and Ctrl-Q are keys).
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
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

void Terminal::leaveRawMode() {
    if (restoreState.modesSaved) {
        setModes(restoreState.savedModes);
    }
}

void Terminal::setRestoreSequence(std::string_view bytes) {
    const std::size_t length =
        bytes.size() < sizeof restoreState.sequence ? bytes.size() : sizeof restoreState.sequence;
    std::memcpy(restoreState.sequence, bytes.data(), length);
    restoreState.sequenceLength = length;
    screenTaken = 1;
}

void Terminal::restore() {
    // From the background (a child holds the foreground) the tty would
    // otherwise stop the program with SIGTTOU on its way out.
    const SignalHeld ttou(SIGTTOU);
    if (screenTaken != 0) {
        screenTaken = 0;
        writeFully(outputFd, restoreState.sequence, restoreState.sequenceLength);
    }
    if (restoreState.modesSaved) {
        // TCSANOW keeps keys typed ahead for the shell.
        tcsetattr(inputFd, TCSANOW, &restoreState.savedModes);
    }
}

void Terminal::markScreenTaken() {
    screenTaken = 1;
}

bool Terminal::jobControl() {
    return startedAsJob && getppid() == jobParent;
}

void Terminal::stopAsJob() {
    if (jobControl()) {
        // The whole group stops, as Ctrl-Z with signal keys would stop it.
        kill(0, SIGTSTP);
    }
}

bool Terminal::takeContinued() {
    const bool continued = continuedFlag != 0;
    continuedFlag = 0;
    return continued;
}

void Terminal::giveForeground(int processGroup) {
    {
        const SignalHeld ttou(SIGTTOU);
        if (tcgetpgrp(inputFd) == getpgrp() && tcsetpgrp(inputFd, processGroup) == 0) {
            handedGroup = processGroup;
        }
    }
    leaveRawMode();
}

// Taken back from whichever group holds it now, as a shell takes it back
// after its job: the child may have passed it on to a group of its own.
void Terminal::takeForeground() {
    enterRawMode();
    if (handedGroup != 0) {
        const SignalHeld ttou(SIGTTOU);
        tcsetpgrp(inputFd, getpgrp());
    }
    handedGroup = 0;
}

void Terminal::forgetForeground() {
    handedGroup = 0;
}

bool Terminal::inForeground() const {
    return tcgetpgrp(inputFd) == getpgrp();
}

void Terminal::applyModesAtStop() {
    if (restoreState.modesAtStopSaved) {
        restoreState.modesAtStopSaved = false;
        setModes(restoreState.modesAtStop);
    }
}

void Terminal::write(std::string_view bytes) {
    const SignalHeld stop(SIGTSTP);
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

TerminalSize Terminal::size() const {
    winsize window{};
    if (ioctl(outputFd, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
        return {TextScreen::columns, TextScreen::rows};
    }
    return {window.ws_col, window.ws_row};
}

bool Terminal::takeInterrupt() {
    const bool pending = interruptFlag != 0;
    interruptFlag = 0;
    return pending;
}

bool Terminal::interruptPending() {
    return interruptFlag != 0;
}

long long Terminal::nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::size_t Terminal::outputQueued() const {
    int queued = 0;
    if (ioctl(outputFd, TIOCOUTQ, &queued) != 0 || queued < 0) {
        return 0;
    }
    return static_cast<std::size_t>(queued);
}

}  // namespace quill
