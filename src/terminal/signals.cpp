// SPDX-License-Identifier: MIT
#include "terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "posix/signal_disposition.h"
#include "posix/signals_held.h"
#include "terminal/answer_drain.h"
#include "terminal/job_control.h"
#include "terminal/terminal_state.h"

namespace quill::terminal {
namespace {

// The handlers that leave a flag for the loop also write a byte here, and the
// wait for input watches it beside the terminal: a signal that arrives after
// the loop looked at its flag and before the wait began still ends the wait.
int wakeReadFd = -1;
int wakeWriteFd = -1;

// The fatal-signal handler's own stack, so that a stack overflow still gives
// the terminal back.
constexpr std::size_t alternateStackSize = std::size_t{64} * 1024;
alignas(16) char alternateStack[alternateStackSize];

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
// and reached the program after the terminal was taken back, or the keys
// were switched on from outside. Only one sent by a process counts, but for
// a stop while the terminal is lent: the whole job stops then.
bool fromTheSignalKeys(const siginfo_t* info) {
    return info != nullptr && info->si_code == SI_KERNEL;
}

void onInterrupt(int, siginfo_t* info, void*) {
    if (!fromTheSignalKeys(info)) {
        state.interruptFlag = 1;
        wakeTheWait();
    }
}
void onResize(int, siginfo_t*, void*) {
    noteSizeChanged();
    wakeTheWait();
}
void onContinue(int, siginfo_t*, void*) {
    const int savedErrno = errno;
    noteSizeChanged();
    state.continuedFlag = 1;
    retakeForChild();
    wakeTheWait();
    errno = savedErrno;
}

// Ends the program at once: the program's ending cleanup, the terminal given
// back, then the signal's usual course, so that the parent sees how the
// program ended. The handler stays in place: a second signal, even one that
// comes while this one is handled, gives the terminal back too.
void endBy(int signalNumber) {
    runEndingCleanup();
    drainAwaitedAnswer();
    restore();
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

// A SIGPIPE or SIGXFSZ raised by a write of our own (the printer's reader has
// gone, a file-size limit reached) is left to that write, which fails with
// EPIPE or EFBIG and is reported as a run-time error; one sent by another
// process ends the program like the others.
void onWriteRefused(int signalNumber, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) {
        return;
    }
    endBy(signalNumber);
}

// A signal ignored when the program started (SIGHUP under nohup) stays
// ignored: the old disposition is put back where it was SIG_IGN, so that
// each signal costs one call.
void installUnlessIgnored(int signalNumber, struct sigaction& action) {
    struct sigaction previous {};
    sigaction(signalNumber, &action, &previous);
    if (isIgnored(previous)) {
        sigaction(signalNumber, &previous, nullptr);
    }
}

// A resize and a continue are acted on even where they were ignored.
void installAlways(int signalNumber, void (*handler)(int, siginfo_t*, void*), int alsoHeld) {
    const struct sigaction action = infoHandler(handler, SA_RESTART, alsoHeld);
    sigaction(signalNumber, &action, nullptr);
}

// A stop and a continue do not interrupt each other's handler.
void installHandler(int signalNumber, void (*handler)(int, siginfo_t*, void*), int flags,
                    int alsoHeld = 0) {
    struct sigaction action = infoHandler(handler, flags, alsoHeld);
    installUnlessIgnored(signalNumber, action);
}

// Every signal whose default action ends the process, but SIGINT (Ctrl-Break),
// SIGPIPE and SIGXFSZ (see onWriteRefused) and the real-time signals, which
// are numbered at run time.
constexpr int endingSignals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGPOLL,   SIGSYS, SIGTRAP, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The handlers run on their own stack, so that a stack overflow ends the
// program too, and with every signal held, so that no other handler cuts the
// restore short.
void installEndingHandler(int signalNumber, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action = infoHandler(handler, SA_ONSTACK);
    sigfillset(&action.sa_mask);
    installUnlessIgnored(signalNumber, action);
}

void installEndingHandlers() {
    for (int ending : endingSignals) {
        installEndingHandler(ending, onFatalSignal);
    }
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) {
        installEndingHandler(realTime, onFatalSignal);
    }
    for (int refused : {SIGPIPE, SIGXFSZ}) {
        installEndingHandler(refused, onWriteRefused);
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
    for (int signalNumber : {SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGXFSZ, SIGCHLD}) {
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

// SIGTSTP, sent from outside or by stopAsJob, or typed while the terminal is
// lent; see stopForSignal. In the middle of a frame it waits for the frame's
// end (DeferredStop).
void onStop(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (fromTheSignalKeys(info) && !lentToChild()) {
        return;
    }
    if (state.writing != 0) {
        state.stopDeferred = 1;
    } else if (stopForSignal()) {
        wakeTheWait();
    }
    errno = savedErrno;
}

}  // namespace

void installSignalHandlers() {
    openWakePipe();
    useAlternateStack();
    // Ignored when the program started, SIGINT stays ignored as the others do.
    installHandler(SIGINT, onInterrupt, SA_RESTART);
    installAlways(SIGWINCH, onResize, 0);
    // A stop and continue let reads, writes and mode changes in progress
    // finish; the key wait wakes through the wake pipe.
    installHandler(SIGTSTP, onStop, SA_RESTART, SIGCONT);
    installAlways(SIGCONT, onContinue, SIGTSTP);
    installEndingHandlers();
    unblockHandledSignals();
}

int wakeDescriptor() {
    return wakeReadFd;
}

bool takeWakeUps() {
    char bytes[64];
    bool woken = false;
    while (wakeReadFd >= 0 && ::read(wakeReadFd, bytes, sizeof bytes) > 0) {
        woken = true;
    }
    return woken;
}

}  // namespace quill::terminal
