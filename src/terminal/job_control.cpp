#include "terminal/job_control.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "posix/signals_held.h"
#include "terminal/answer_drain.h"
#include "terminal/terminal_state.h"

namespace quill::terminal {
namespace {

bool holdsTerminal() {
    return state.handedGroup != 0 || tcgetpgrp(inputFd) == getpgrp();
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

}  // namespace

// A job of a shell with job control has its own process group, and its
// parent (the shell) is in the same session in another group.
void noteJobControl() {
    state.jobParent = getppid();
    const pid_t parentGroup = getpgid(state.jobParent);
    state.startedAsJob = !ignoredNow(SIGTSTP) && parentGroup > 0 && parentGroup != getpgrp() &&
                         getsid(state.jobParent) == getsid(0);
}

bool jobControl() {
    return state.startedAsJob && getppid() == state.jobParent;
}

void stopAsJob() {
    if (jobControl()) {
        // The whole group stops, as Ctrl-Z with signal keys would stop it.
        kill(0, SIGTSTP);
    }
}

// A child holding the foreground stops first, as a job stops whole: left
// running, a read it had begun would take the keys typed at the shell. Once
// continued, the loop takes the terminal again.
bool stopForSignal() {
    if (!jobControl()) {
        return false;
    }
    const pid_t handed = state.handedGroup;
    if (handed != 0) {
        kill(-handed, SIGSTOP);
    }
    if (holdsTerminal()) {
        if (tcgetattr(inputFd, &state.modesAtStop) == 0) {
            std::atomic_signal_fence(std::memory_order_release);
            state.modesAtStopSaved = 1;
        }
        drainAwaitedAnswer();
        restore();
    }
    stopByDefaultAction();
    state.continuedFlag = 1;
    return true;
}

void giveForeground(int processGroup) {
    bool stillOurs = false;
    {
        const SignalsHeld ttou({SIGTTOU});
        if (tcgetpgrp(inputFd) == getpgrp()) {
            stillOurs = tcsetpgrp(inputFd, processGroup) != 0;
            if (!stillOurs) {
                state.handedGroup = processGroup;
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
void takeForeground() {
    enterRawMode();
    if (state.handedGroup != 0) {
        const SignalsHeld ttou({SIGTTOU});
        tcsetpgrp(inputFd, getpgrp());
    }
    state.handedGroup = 0;
}

void forgetForeground() {
    state.handedGroup = 0;
}

bool inForeground() {
    return tcgetpgrp(inputFd) == getpgrp();
}

void applyModesAtStop() {
    if (state.modesAtStopSaved != 0) {
        std::atomic_signal_fence(std::memory_order_acquire);
        const termios modes = state.modesAtStop;
        state.modesAtStopSaved = 0;
        setModes(modes);
    }
}

}  // namespace quill::terminal
