// SPDX-License-Identifier: MIT
#pragma once

#include <signal.h>

namespace quill {

// How a signal is handled, set and read in one place. Each is usable in a
// signal handler and between fork and exec.

// A plain disposition: SIG_DFL, SIG_IGN or a handler of one argument, no
// signal held while it runs; previous, where given, receives the one replaced.
inline void setDisposition(int signalNumber, void (*disposition)(int),
                           struct sigaction* previous = nullptr) {
    struct sigaction action {};
    action.sa_handler = disposition;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, previous);
}

// A handler told who sent the signal (SA_SIGINFO) with flags, alsoHeld (0
// for none) held back while it runs.
inline struct sigaction infoHandler(void (*handler)(int, siginfo_t*, void*), int flags,
                                    int alsoHeld = 0) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    if (alsoHeld != 0) {
        sigaddset(&action.sa_mask, alsoHeld);
    }
    action.sa_flags = flags | SA_SIGINFO;
    return action;
}

inline bool isIgnored(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// True where the signal's disposition is to be ignored (as nohup leaves
// SIGHUP): such a signal is left ignored.
inline bool ignoredNow(int signalNumber) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    return isIgnored(current);
}

}  // namespace quill
