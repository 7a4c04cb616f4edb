#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quill {
namespace {

constexpr int inputFd = STDIN_FILENO;
constexpr int outputFd = STDOUT_FILENO;

// Everything the restore path and the stop handler need, in static storage.
// modesAtStop is written by the stop handler and published by its flag.
struct RestoreState {
    termios savedModes{};
    bool modesSaved = false;
    termios modesAtStop{};
    volatile sig_atomic_t modesAtStopSaved = 0;
    char sequence[Terminal::restoreCapacity]{};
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

// The handlers that leave a flag for the loop also write a byte here, and the
// wait for input watches it beside the terminal: a signal that arrives after
// the loop looked at its flag and before the wait began still ends the wait.
int wakeReadFd = -1;
int wakeWriteFd = -1;

// The fatal-signal handler's own stack, so that a stack overflow still gives
// the terminal back.
constexpr std::size_t alternateStackSize = 64 * 1024;
alignas(16) char alternateStack[alternateStackSize];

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

// Async-signal-safe: the restore path uses it too. A write that takes nothing
// ends it as an error does, so that it never spins.
void writeFully(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written <= 0) {
            if (written < 0 && errno == EINTR) {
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

void wakeTheWait() {
    const int savedErrno = errno;
    if (wakeWriteFd >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wakeWriteFd, &byte, 1);
    }
    errno = savedErrno;
}

// The terminal sends its signal keys' signals (SI_KERNEL) to its foreground
// group, and the program has those keys off whenever it holds the terminal:
// such a signal was meant for a transfer program the terminal was lent to,
// and reached the program only because the line discipline picked the group
// after the terminal was taken back. Only one sent by a process counts.
bool fromTheSignalKeys(const siginfo_t* info) {
    return info != nullptr && info->si_code == SI_KERNEL;
}

void onInterrupt(int, siginfo_t* info, void*) {
    if (!fromTheSignalKeys(info)) {
        interruptFlag = 1;
        wakeTheWait();
    }
}
void onResize(int) {
    wakeTheWait();
}
void onContinue(int) {
    continuedFlag = 1;
    wakeTheWait();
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
void onStop(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (Terminal::jobControl() && !fromTheSignalKeys(info)) {
        const pid_t handed = handedGroup;
        if (handed != 0) {
            kill(-handed, SIGSTOP);
        }
        if (holdsTerminal()) {
            if (tcgetattr(inputFd, &restoreState.modesAtStop) == 0) {
                std::atomic_signal_fence(std::memory_order_release);
                restoreState.modesAtStopSaved = 1;
            }
            Terminal::restore();
        }
        stopByDefaultAction();
        continuedFlag = 1;
        wakeTheWait();
    }
    errno = savedErrno;
}

// Ends the program at once with the terminal given back, then lets the signal
// take its usual course so the parent sees how the program ended.
void endBy(int signalNumber) {
    Terminal::restore();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Ctrl-\ is a signal key like Ctrl-C: see fromTheSignalKeys.
void onFatalSignal(int signalNumber, siginfo_t* info, void*) {
    if (signalNumber == SIGQUIT && fromTheSignalKeys(info)) {
        return;
    }
    endBy(signalNumber);
}

// A SIGPIPE raised by a write of our own (the printer's reader has gone) is
// left to that write, which fails with EPIPE and is reported as a run-time
// error; one sent by another process ends the program like the others.
void onBrokenPipe(int signalNumber, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) {
        return;
    }
    endBy(signalNumber);
}

void installHandler(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signalNumber, &action, nullptr);
}

void installHandler(int signalNumber, void (*handler)(int, siginfo_t*, void*), int flags) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags | SA_SIGINFO;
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
// The handlers run on their own stack: a stack overflow ends the program too.
void installEndingHandlers() {
    for (int ending : endingSignals) {
        if (!ignoredNow(ending)) {
            installHandler(ending, onFatalSignal, SA_RESETHAND | SA_ONSTACK);
        }
    }
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) {
        if (!ignoredNow(realTime)) {
            installHandler(realTime, onFatalSignal, SA_RESETHAND | SA_ONSTACK);
        }
    }
    if (!ignoredNow(SIGPIPE)) {
        installHandler(SIGPIPE, onBrokenPipe, SA_ONSTACK);
    }
}

void useAlternateStack() {
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
}

// A mask inherited from the parent must not keep the handled signals away.
void unblockHandledSignals() {
    sigset_t handled;
    sigemptyset(&handled);
    for (int signalNumber : {SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGCHLD}) {
        sigaddset(&handled, signalNumber);
    }
    for (int ending : endingSignals) {
        sigaddset(&handled, ending);
    }
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) {
        sigaddset(&handled, realTime);
    }
    sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

void openWakePipe() {
    int ends[2];
    if (wakeReadFd < 0 && pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeReadFd = ends[0];
        wakeWriteFd = ends[1];
    }
}

// True when a handler woke the wait; the bytes it left are taken.
bool takeWakeUps() {
    char bytes[64];
    bool woken = false;
    while (wakeReadFd >= 0 && ::read(wakeReadFd, bytes, sizeof bytes) > 0) {
        woken = true;
    }
    return woken;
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
    openWakePipe();
    useAlternateStack();
    // Ignored when the program started, SIGINT stays ignored as the others do.
    if (!ignoredNow(SIGINT)) {
        installHandler(SIGINT, onInterrupt, SA_RESTART);
    }
    installHandler(SIGWINCH, onResize, SA_RESTART);
    // A stop and continue let reads, writes and mode changes in progress
    // finish; the key wait wakes through the wake pipe.
    if (!ignoredNow(SIGTSTP)) {
        installHandler(SIGTSTP, onStop, SA_RESTART);
    }
    installHandler(SIGCONT, onContinue, SA_RESTART);
    installEndingHandlers();
    unblockHandledSignals();
    enterRawMode();
}

void Terminal::enterRawMode() {
    if (!restoreState.modesSaved) {
        return;
    }
    termios raw = restoreState.savedModes;
    // No break, parity or CR translation, and no XON/XOFF: every byte reaches
    // the decoder as typed (Enter stays CR, Ctrl-S and Ctrl-Q are keys).
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | IXON);
    // Enter arrives as LF, which the decoder takes as Enter too: keys typed
    // ahead of a transfer program stay in the terminal for it, and a program
    // that reads a line must find the Enter typed meanwhile ending it.
    raw.c_iflag |= ICRNL;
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

bool Terminal::setRestoreSequence(std::string_view bytes) {
    if (bytes.size() > sizeof restoreState.sequence) {
        return false;
    }
    std::memcpy(restoreState.sequence, bytes.data(), bytes.size());
    restoreState.sequenceLength = bytes.size();
    screenTaken = 1;
    return true;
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
    bool stillOurs = false;
    {
        const SignalHeld ttou(SIGTTOU);
        if (tcgetpgrp(inputFd) == getpgrp()) {
            stillOurs = tcsetpgrp(inputFd, processGroup) != 0;
            if (!stillOurs) {
                handedGroup = processGroup;
            }
        }
    }
    // Where the foreground could not be lent (the child has gone already),
    // the signal keys stay off: they would signal the program itself.
    if (!stillOurs) {
        leaveRawMode();
    }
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
    if (restoreState.modesAtStopSaved != 0) {
        std::atomic_signal_fence(std::memory_order_acquire);
        const termios modes = restoreState.modesAtStop;
        restoreState.modesAtStopSaved = 0;
        setModes(modes);
    }
}

void Terminal::write(std::string_view bytes) {
    const SignalHeld stop(SIGTSTP);
    writeFully(outputFd, bytes.data(), bytes.size());
}

bool Terminal::waitForInput(int timeoutMs) {
    pollfd watched[] = {{inputFd, POLLIN, 0}, {wakeReadFd, POLLIN, 0}};
    const nfds_t count = wakeReadFd >= 0 ? 2 : 1;
    if (takeWakeUps() || poll(watched, count, timeoutMs) <= 0) {
        return false;
    }
    takeWakeUps();
    return watched[0].revents != 0;
}

bool Terminal::hungUp() {
    pollfd input{inputFd, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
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
    pollfd input{inputFd, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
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
