#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix_system.h"

// Running the transfer program: fork and exec, the keyboard's signals held
// off meanwhile, and the terminal handed over and taken back around it.

namespace quill {

namespace {

// What a shell reports for a program it could not start.
constexpr int startFailedExitCode = 127;
constexpr long fallbackOpenMaximum = 1024;

// While a program runs the menu ignores the keyboard's signals, as system()
// does, and holds back SIGCHLD so that no handler reaps the child first.
struct SavedSignals {
    struct sigaction interrupt {};
    struct sigaction quit {};
    sigset_t mask{};
};

void ignoreKeyboardSignals(SavedSignals& saved) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved.interrupt);
    ::sigaction(SIGQUIT, &ignore, &saved.quit);
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &childSignal, &saved.mask);
}

void restoreSignals(const SavedSignals& saved) {
    ::sigaction(SIGINT, &saved.interrupt, nullptr);
    ::sigaction(SIGQUIT, &saved.quit, nullptr);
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

// Runs in the child between fork and exec, so only async-signal-safe calls.
// The report descriptor closes itself at a successful exec; after a failed
// one it carries exec's errno to the parent.
[[noreturn]] void startChild(char* program, char* argument, int reportDescriptor,
                             long openMaximum) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        ::sigaction(signalNumber, &byDefault, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    closeDescriptorsAbove2Except(reportDescriptor, openMaximum);
    char* arguments[] = {program, argument, nullptr};
    ::execv(program, arguments);
    const int startError = errno;
    [[maybe_unused]] const ssize_t reported =
        ::write(reportDescriptor, &startError, sizeof startError);
    ::_exit(startFailedExitCode);
}

int readStartError(int reportDescriptor) {
    int startError = 0;
    ssize_t count = 0;
    do {
        count = ::read(reportDescriptor, &startError, sizeof startError);
    } while (count < 0 && errno == EINTR);
    return count == static_cast<ssize_t>(sizeof startError) ? startError : 0;
}

void waitForChild(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// Forks and execs; returns 0 once the program has run, else the errno of the
// failed start.
int startAndWait(char* program, char* argument) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return errno;
    }
    const long openMaximum = ::sysconf(_SC_OPEN_MAX);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        startChild(program, argument, report[1], openMaximum);
    }
    const int forkError = child < 0 ? errno : 0;
    ::close(report[1]);
    const int startError = child < 0 ? forkError : readStartError(report[0]);
    ::close(report[0]);
    if (child > 0) {
        waitForChild(child);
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
    if (terminal_ != nullptr) {
        terminal_->releaseTerminal();
    }
    SavedSignals saved;
    ignoreKeyboardSignals(saved);
    // exec leaves the strings alone; its parameters are only not const for
    // historical reasons.
    lastRunError_ =
        startAndWait(const_cast<char*>(programPath.cString()),
                     commandLine.empty() ? nullptr : const_cast<char*>(argument.cString()));
    restoreSignals(saved);
    if (terminal_ != nullptr) {
        terminal_->reclaimTerminal();
    }
}

}  // namespace quill
