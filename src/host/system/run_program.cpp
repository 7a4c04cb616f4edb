// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/host_path.h"
#include "host/system/posix_system.h"
#include "ports/bounded_text.h"
#include "ports/decimal.h"
#include "posix/monotonic_clock.h"
#include "posix/retry_interrupted.h"
#include "posix/signal_disposition.h"
#include "posix/signals_held.h"

// Running the transfer program as system() runs a command: fork and exec in
// the menu's own process group, the menu ignoring the keyboard's SIGINT and
// SIGQUIT while it waits. A stop anywhere in the program's processes then
// stops the whole job, menu included, and the shell's fg continues all of it;
// where no shell has job control the kernel drops the terminal's stop keys
// for the group, so that nothing stops at all.

namespace quill {

namespace {

// What a shell reports for a program it could not start.
constexpr int startFailedExitCode = 127;
constexpr long fallbackOpenMaximum = 1024;
// How long the child is given to end after SIGTERM or SIGHUP passed on to it.
constexpr std::int64_t endingGraceMs = 2000;

// The menu's dispositions while it waits, as system() has them: SIGINT and
// SIGQUIT ignored, SIGCHLD at its default. SIGCHLD, SIGTERM and SIGHUP are
// held back and waited for, so that no handler reaps the child first and a
// request to end reaches the child before the menu ends.
struct WaitSignals {
    struct sigaction interrupt {};
    struct sigaction quit {};
    struct sigaction childEnded {};
    sigset_t outside{};  // the mask before the wait, which the child gets
    sigset_t waited{};
};

void holdSignals(WaitSignals& saved) {
    setDisposition(SIGINT, SIG_IGN, &saved.interrupt);
    setDisposition(SIGQUIT, SIG_IGN, &saved.quit);
    // An inherited SIG_IGN would have the system reap the child unseen.
    setDisposition(SIGCHLD, SIG_DFL, &saved.childEnded);
    sigemptyset(&saved.waited);
    sigaddset(&saved.waited, SIGCHLD);
    // Ignored when the menu started (nohup), they stay ignored.
    for (int ending : {SIGTERM, SIGHUP}) {
        if (!ignoredNow(ending)) {
            sigaddset(&saved.waited, ending);
        }
    }
    ::sigprocmask(SIG_BLOCK, &saved.waited, &saved.outside);
}

void restoreSignals(const WaitSignals& saved) {
    ::sigaction(SIGINT, &saved.interrupt, nullptr);
    ::sigaction(SIGQUIT, &saved.quit, nullptr);
    ::sigaction(SIGCHLD, &saved.childEnded, nullptr);
    ::sigprocmask(SIG_SETMASK, &saved.outside, nullptr);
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

// The disposition the child starts with: what the menu found before it
// changed it for the wait, and for every other signal the one in force, which
// is either ignored as it was at start (nohup) or the menu's own handler.
bool ignoredBeforeUs(int signalNumber, const WaitSignals& saved) {
    switch (signalNumber) {
        case SIGINT:
            return isIgnored(saved.interrupt);
        case SIGQUIT:
            return isIgnored(saved.quit);
        case SIGCHLD:
            return isIgnored(saved.childEnded);
        default:
            return ignoredNow(signalNumber);
    }
}

// Runs in the child between fork and exec, so only async-signal-safe calls.
// Every signal is held until the dispositions are the child's own: a signal
// ignored when the menu started stays ignored, every other is at its
// default, and no handler of the menu's can run here.
[[noreturn]] void startChild(char* program, char* argument, const WaitSignals& saved,
                             int reportDescriptor, long openMaximum) {
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (signalNumber != SIGKILL && signalNumber != SIGSTOP) {
            setDisposition(signalNumber, ignoredBeforeUs(signalNumber, saved) ? SIG_IGN : SIG_DFL,
                           nullptr);
        }
    }
    ::sigprocmask(SIG_SETMASK, &saved.outside, nullptr);
    closeDescriptorsAbove2Except(reportDescriptor, openMaximum);
    char* arguments[] = {program, argument, nullptr};
    ::execv(program, arguments);
    const int startError = errno;
    [[maybe_unused]] const ssize_t reported =
        ::write(reportDescriptor, &startError, sizeof startError);
    ::_exit(startFailedExitCode);
}

// What the child reported, read once it has ended: nothing (0) when exec
// worked.
int readStartError(int reportDescriptor) {
    int startError = 0;
    const ssize_t count =
        retryInterrupted([&] { return ::read(reportDescriptor, &startError, sizeof startError); });
    return count == static_cast<ssize_t>(sizeof startError) ? startError : 0;
}

// Passes a request to end on to the child (continued, should it be stopped,
// so that it can act on it) and gives it a short while to end.
void passOn(pid_t child, int signalNumber) {
    ::kill(child, signalNumber);
    ::kill(child, SIGCONT);
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    const std::int64_t deadline = monotonicMs() + endingGraceMs;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        const std::int64_t left = deadline - monotonicMs();
        if (left <= 0) {
            return;
        }
        const timespec wait{static_cast<time_t>(left / 1000),
                            static_cast<long>(left % 1000) * 1000000};
        ::sigtimedwait(&childSignal, nullptr, &wait);
    }
}

// Waits for the child's end, as system() does: a stop of the child is no end.
// Where someone above can continue it (a shell with job control: the job
// stops whole at Ctrl-Z, and fg continues it), it is left stopped; where
// nobody can, it is continued, since a shell without job control could
// never continue it. Returns 0 once it has ended, its wait status in
// status, or the signal that asks the menu to end (SIGTERM, SIGHUP), after
// passing it on.
int waitForChild(pid_t child, const sigset_t& waited, bool continueStops, int& status) {
    for (;;) {
        const pid_t got = ::waitpid(child, &status, WNOHANG | WUNTRACED);
        if (got == child && WIFSTOPPED(status)) {
            if (continueStops) {
                ::kill(child, SIGCONT);
            }
            continue;
        }
        if (got == child || (got < 0 && errno != EINTR)) {
            return 0;
        }
        const int received = ::sigwaitinfo(&waited, nullptr);
        if (received == SIGTERM || received == SIGHUP) {
            passOn(child, received);
            return received;
        }
    }
}

// How the child ran, once it has.
struct ChildEnd {
    int endingSignal = 0;  // the signal that asks the menu to end, or 0
    int status = 0;        // the child's wait status
};

// Forks and execs, and waits. Returns 0 once the program has run, else the
// errno of the failed start.
int runChild(char* program, char* argument, const WaitSignals& saved, bool continueStops,
             ChildEnd& end) {
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC | O_NONBLOCK) != 0) {
        return errno;
    }
    const long openMaximum = ::sysconf(_SC_OPEN_MAX);
    pid_t child = -1;
    int forkError = 0;
    {
        const SignalsHeld acrossFork{SignalsHeld::Every{}};
        child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            startChild(program, argument, saved, report[1], openMaximum);
        }
        forkError = child < 0 ? errno : 0;
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return forkError;
    }
    end.endingSignal = waitForChild(child, saved.waited, continueStops, end.status);
    const int startError = readStartError(report[0]);
    ::close(report[0]);
    return startError;
}

// A byte string as a C string for exec, or the errno that refuses it.
int asArgument(HostPath& holder, std::string_view text, int tooLongError) {
    if (text.find('\0') != std::string_view::npos) {
        return EINVAL;
    }
    return holder.assign(text) ? 0 : tooLongError;
}

// Room for the program's name (a file name of up to 255 bytes) and the words.
using EndingLine = BoundedText<384>;

// The line that tells how a child that failed ended, empty for one that
// ended with status 0: "VGS.EXE ended with exit status 3", "VGS.EXE was
// ended by signal 9 (Killed)".
EndingLine endingLine(std::string_view program, int status) {
    EndingLine line;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        line.assign(nameOf(program));
        line.append(" ended with exit status ");
        line.append(Decimal(WEXITSTATUS(status)).view());
    } else if (WIFSIGNALED(status)) {
        const int signalNumber = WTERMSIG(status);
        const char* name = ::strsignal(signalNumber);
        line.assign(nameOf(program));
        line.append(" was ended by signal ");
        line.append(Decimal(signalNumber).view());
        line.append(" (");
        line.append(name != nullptr ? std::string_view{name} : std::string_view{"unknown"});
        line.append(")");
    }
    return line;
}

}  // namespace

// fork and execv rather than posix_spawn: the parent then allocates nothing
// per run, and the child sets every signal and closes every descriptor of
// ours with the same calls on any host.
void PosixSystem::runProgram(std::string_view program, std::string_view commandLine) {
    HostPath programPath;
    HostPath argument;
    interpreterMissing_ = false;
    lastRunError_ = asArgument(programPath, program, ENAMETOOLONG);
    if (lastRunError_ == 0) {
        lastRunError_ = asArgument(argument, commandLine, E2BIG);
    }
    if (lastRunError_ != 0) {
        return;
    }
    WaitSignals saved;
    holdSignals(saved);
    if (terminal_ != nullptr) {
        terminal_->releaseTerminal();
    }
    const bool continueStops = terminal_ == nullptr || !terminal_->stopOfChildCanBeUndone();
    ChildEnd end;
    // exec leaves the strings alone; its parameters are only not const for
    // historical reasons.
    lastRunError_ = runChild(const_cast<char*>(programPath.cString()),
                             commandLine.empty() ? nullptr : const_cast<char*>(argument.cString()),
                             saved, continueStops, end);
    // The handlers are back before the wait for a key after a failure, so
    // that a request to end is acted on there.
    restoreSignals(saved);
    if (end.endingSignal != 0) {
        // The menu ends as that signal ends it when no child runs: through its
        // handler, which gives the terminal back.
        ::raise(end.endingSignal);
    } else if (terminal_ != nullptr) {
        // A failed start is told by the menu's own notice instead.
        const EndingLine line = endingLine(program, lastRunError_ == 0 ? end.status : 0);
        if (!line.empty()) {
            terminal_->tellChildEnding(line.view());
        }
        terminal_->reclaimTerminal();
    }
    interpreterMissing_ = lastRunError_ == ENOENT && ::access(programPath.cString(), F_OK) == 0;
}

std::string_view PosixSystem::startFailure() {
    if (lastRunError_ == 0) {
        return {};
    }
    if (lastRunError_ == ENOEXEC) {
        return "not a program this system can run";
    }
    if (interpreterMissing_) {
        return "the interpreter its first line names is not there";
    }
    return ::strerror(lastRunError_);
}

}  // namespace quill
