#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "host/host_path.h"
#include "host/posix_system.h"
#include "posix/monotonic_clock.h"
#include "posix/signals_held.h"

// Running the transfer program as a shell runs a job: fork and exec into a
// process group of its own, which holds the terminal's foreground while it
// runs; its stops are followed, and a request to end is passed on to it.

namespace quill {

namespace {

// What a shell reports for a program it could not start.
constexpr int startFailedExitCode = 127;
constexpr long fallbackOpenMaximum = 1024;
// How long the child is given to end after SIGTERM or SIGHUP passed on to it.
constexpr long long endingGraceMs = 2000;

// While a program runs the menu ignores the keyboard's signals, as system()
// does. SIGCHLD, SIGTERM and SIGHUP are held back and waited for, so that no
// handler reaps the child first and a request to end reaches the child before
// the menu ends.
struct SavedSignals {
    struct sigaction interrupt {};
    struct sigaction quit {};
    struct sigaction childEnded {};
    sigset_t mask{};
    sigset_t waited{};
};

void holdSignals(SavedSignals& saved) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved.interrupt);
    ::sigaction(SIGQUIT, &ignore, &saved.quit);
    // An inherited SIG_IGN would have the system reap the child unseen.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGCHLD, &byDefault, &saved.childEnded);
    sigemptyset(&saved.waited);
    sigaddset(&saved.waited, SIGCHLD);
    // Ignored when the menu started (nohup), they stay ignored.
    for (int ending : {SIGTERM, SIGHUP}) {
        if (!ignoredNow(ending)) {
            sigaddset(&saved.waited, ending);
        }
    }
    ::sigprocmask(SIG_BLOCK, &saved.waited, &saved.mask);
}

void restoreSignals(const SavedSignals& saved) {
    ::sigaction(SIGINT, &saved.interrupt, nullptr);
    ::sigaction(SIGQUIT, &saved.quit, nullptr);
    ::sigaction(SIGCHLD, &saved.childEnded, nullptr);
    ::sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
}

bool closeRange(unsigned int first, unsigned int last) {
    return first > last || ::close_range(first, last, 0) == 0;
}

// close_range where the kernel has it, else one close per possible descriptor.
void closeDescriptorsAbove2Except(int kept, long openMaximum) {
    constexpr unsigned int first = 3;
    const auto keptNumber = static_cast<unsigned int>(kept);
    const bool closed = keptNumber < first
                            ? closeRange(first, ~0U)
                            : closeRange(first, keptNumber - 1) && closeRange(keptNumber + 1, ~0U);
    if (!closed) {
        const long last = openMaximum > 0 ? openMaximum : fallbackOpenMaximum;
        for (int descriptor = static_cast<int>(first); descriptor < last; ++descriptor) {
            if (descriptor != kept) {
                ::close(descriptor);
            }
        }
    }
}

// The pipes between parent and child, both closing themselves at exec. The
// child waits on go until the parent has given it the terminal; through report
// it tells the parent exec's errno after a failed exec. The parent reads the
// report only once the child has ended, and never waits on it: a child can
// stop before its exec (Ctrl-Z typed as it starts), and then neither a report
// nor the end of the pipe would come until someone continued it.
struct StartPipes {
    int go[2] = {-1, -1};
    int report[2] = {-1, -1};
};

// Runs in the child between fork and exec, so only async-signal-safe calls.
[[noreturn]] void startChild(char* program, char* argument, const StartPipes& pipes,
                             long openMaximum) {
    // Its own process group, as a shell's job gets; the parent sets it too,
    // so that it holds whichever of the two runs first.
    ::setpgid(0, 0);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        ::sigaction(signalNumber, &byDefault, nullptr);
    }
    // A program that read the terminal before its group is the foreground
    // would be stopped (SIGTTIN).
    char go = 0;
    while (::read(pipes.go[0], &go, 1) < 0 && errno == EINTR) {
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    closeDescriptorsAbove2Except(pipes.report[1], openMaximum);
    char* arguments[] = {program, argument, nullptr};
    ::execv(program, arguments);
    const int startError = errno;
    [[maybe_unused]] const ssize_t reported =
        ::write(pipes.report[1], &startError, sizeof startError);
    ::_exit(startFailedExitCode);
}

// What the child reported, without waiting: nothing (0) when exec worked or
// the child has not got that far.
int readStartError(int reportDescriptor) {
    int startError = 0;
    ssize_t count = 0;
    do {
        count = ::read(reportDescriptor, &startError, sizeof startError);
    } while (count < 0 && errno == EINTR);
    return count == static_cast<ssize_t>(sizeof startError) ? startError : 0;
}

// The child stopped. Where the menu was itself stopped meanwhile, the child
// only lost the terminal with it (SIGTTIN): it gets it back and runs on.
// Otherwise (Ctrl-Z, or it stopped of its own) the menu stops with it where
// the shell has job control, and once the menu runs again the child's group
// has its terminal back and is continued, as fg would do. Without job control
// it is continued at once: Ctrl-Z then does nothing, as under a shell without.
void followStop(pid_t child, TerminalHandover* terminal) {
    if (terminal != nullptr && !terminal->resumeChild(child)) {
        terminal->stopWithChild();
        terminal->resumeChild(child);
    }
    ::kill(-child, SIGCONT);
}

// Passes a request to end on to the child's group (continued, should it be
// stopped, so that it can act on it) and gives it a short while to end.
void passOn(pid_t child, int signalNumber) {
    ::kill(-child, signalNumber);
    ::kill(-child, SIGCONT);
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    const long long deadline = monotonicMs() + endingGraceMs;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        const long long left = deadline - monotonicMs();
        if (left <= 0) {
            return;
        }
        const timespec wait{static_cast<time_t>(left / 1000),
                            static_cast<long>(left % 1000) * 1000000};
        ::sigtimedwait(&childSignal, nullptr, &wait);
    }
}

// Waits for the child as a shell waits for a job in the foreground. Returns 0
// once it has ended, or the signal that asks the menu to end (SIGTERM,
// SIGHUP), after passing it on.
int waitForJob(pid_t child, TerminalHandover* terminal, const sigset_t& waited) {
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(child, &status, WNOHANG | WUNTRACED);
        if (got == child) {
            if (!WIFSTOPPED(status)) {
                return 0;
            }
            followStop(child, terminal);
            continue;
        }
        if (got < 0 && errno != EINTR) {
            return 0;  // nothing left to wait for
        }
        const int received = ::sigwaitinfo(&waited, nullptr);
        if (received == SIGTERM || received == SIGHUP) {
            passOn(child, received);
            return received;
        }
        // Interrupted by a stop and continue of the menu's own (SIGTSTP sent
        // to it while the child ran): the child gets its terminal back.
        if (received < 0 && terminal != nullptr && terminal->resumeChild(child)) {
            ::kill(-child, SIGCONT);
        }
    }
}

// Forks and execs, hands the terminal to the child and takes it back. Returns
// 0 once the program has run, else the errno of the failed start; endingSignal
// is the signal that asks the menu to end, or 0.
int runJob(char* program, char* argument, TerminalHandover* terminal, const sigset_t& waited,
           int& endingSignal) {
    StartPipes pipes;
    if (::pipe2(pipes.go, O_CLOEXEC) != 0) {
        return errno;
    }
    if (::pipe2(pipes.report, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int pipeError = errno;
        ::close(pipes.go[0]);
        ::close(pipes.go[1]);
        return pipeError;
    }
    const long openMaximum = ::sysconf(_SC_OPEN_MAX);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipes.go[1]);
        ::close(pipes.report[0]);
        startChild(program, argument, pipes, openMaximum);
    }
    const int forkError = child < 0 ? errno : 0;
    ::close(pipes.go[0]);
    ::close(pipes.report[1]);
    if (child < 0) {
        ::close(pipes.go[1]);
        ::close(pipes.report[0]);
        return forkError;
    }
    ::setpgid(child, child);
    if (terminal != nullptr) {
        terminal->releaseTerminal();
        terminal->giveForeground(child);
    }
    ::close(pipes.go[1]);
    endingSignal = waitForJob(child, terminal, waited);
    const int startError = readStartError(pipes.report[0]);
    ::close(pipes.report[0]);
    if (terminal != nullptr) {
        terminal->takeForeground();
        if (endingSignal == 0) {
            terminal->reclaimTerminal();
        }
    }
    return startError;
}

// A byte string as a C string for exec, or the errno that refuses it.
int asArgument(HostPath& holder, std::string_view text, int tooLongError) {
    if (text.find('\0') != std::string_view::npos) {
        return EINVAL;
    }
    return holder.assign(text) ? 0 : tooLongError;
}

}  // namespace

// fork and execv rather than posix_spawn: the parent then allocates nothing
// per run, and the child resets every signal and closes every descriptor of
// ours with the same calls on any host.
void PosixSystem::runProgram(std::string_view program, std::string_view commandLine) {
    HostPath programPath;
    HostPath argument;
    lastRunError_ = asArgument(programPath, program, ENAMETOOLONG);
    if (lastRunError_ == 0) {
        lastRunError_ = asArgument(argument, commandLine, E2BIG);
    }
    if (lastRunError_ != 0) {
        return;
    }
    SavedSignals saved;
    holdSignals(saved);
    int endingSignal = 0;
    // exec leaves the strings alone; its parameters are only not const for
    // historical reasons.
    lastRunError_ = runJob(const_cast<char*>(programPath.cString()),
                           commandLine.empty() ? nullptr : const_cast<char*>(argument.cString()),
                           terminal_, saved.waited, endingSignal);
    restoreSignals(saved);
    if (endingSignal != 0) {
        // The menu ends as that signal ends it when no child runs: through its
        // handler, which gives the terminal back.
        ::raise(endingSignal);
    }
}

}  // namespace quill
