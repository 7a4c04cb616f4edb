// SPDX-License-Identifier: MIT
#include "terminal/job_control.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "posix/signal_disposition.h"
#include "posix/signals_held.h"
#include "terminal/answer_drain.h"
#include "terminal/terminal_state.h"

namespace quill::terminal {
namespace {

bool holdsTerminal() {
    return tcgetpgrp(inputFd) == getpgrp();
}

// Stops the whole process group, the program with SIGTSTP's default action;
// returns once continued. Called with SIGTSTP held (in its handler): the
// program's own SIGTSTP waits until the default action is in place.
void stopGroupByDefaultAction() {
    struct sigaction ours {};
    setDisposition(SIGTSTP, SIG_DFL, &ours);
    kill(0, SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t previous;
    sigprocmask(SIG_UNBLOCK, &stop, &previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
}

void applyModesAtStop() {
    if (state.modesAtStopSaved != 0) {
        std::atomic_signal_fence(std::memory_order_acquire);
        const termios modes = state.modesAtStop;
        state.modesAtStopSaved = 0;
        setModes(modes);
    }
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

// The modes a child program had at the stop are kept for its continue. The
// whole group stops, as a job stops whole: a child left running would take
// the keys typed at the shell.
bool stopForSignal() {
    if (!jobControl()) {
        return false;
    }
    if (holdsTerminal()) {
        if (state.lent != 0 && tcgetattr(inputFd, &state.modesAtStop) == 0) {
            std::atomic_signal_fence(std::memory_order_release);
            state.modesAtStopSaved = 1;
        }
        drainAwaitedAnswer();
        restore();
    }
    stopGroupByDefaultAction();
    state.continuedFlag = 1;
    retakeForChild();
    return true;
}

// Continued in the background, the child is left to stop at its next read
// (SIGTTIN), and its screen comes back at the continue in the foreground.
void retakeForChild() {
    if (state.lent == 0 || state.screenTaken != 0 || !holdsTerminal()) {
        return;
    }
    state.screenTaken = 1;
    writeAllSignalSafe(outputFd, state.childEntry, state.childEntryLength);
    applyModesAtStop();
}

void lendToChild(std::initializer_list<std::string_view> entry) {
    const SignalsHeld stop({SIGTSTP, SIGCONT});
    std::size_t length = 0;
    for (std::string_view part : entry) {
        if (part.size() <= sizeof state.childEntry - length) {
            std::memcpy(state.childEntry + length, part.data(), part.size());
            length += part.size();
        }
    }
    state.childEntryLength = length;
    state.modesAtStopSaved = 0;
    state.columnsLent = size().columns;
    leaveRawMode();
    state.lent = 1;
}

// A child may have passed the foreground on to a group of its own and left
// it there: it comes back, as a shell takes it back after a job. Not from the
// shell itself, which holds it where the program was continued in the
// background.
void takeBackForeground() {
    const pid_t foreground = tcgetpgrp(inputFd);
    if (foreground <= 0 || foreground == getpgrp() ||
        (jobControl() && foreground == getpgid(state.jobParent))) {
        return;
    }
    const SignalsHeld ttou({SIGTTOU});
    tcsetpgrp(inputFd, getpgrp());
}

void takeBackFromChild() {
    const SignalsHeld stop({SIGTSTP, SIGCONT});
    takeBackForeground();
    enterRawMode();
    // A child in a process group of its own kept the resizes to itself.
    noteSizeChanged();
    state.lent = 0;
}

int columnsWhenLent() {
    return state.columnsLent;
}

bool lentToChild() {
    return state.lent != 0;
}

}  // namespace quill::terminal
