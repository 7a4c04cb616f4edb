// SPDX-License-Identifier: MIT
#pragma once

#include <signal.h>

#include <initializer_list>

namespace quill {

// Holds signals back for its lifetime and then puts the mask back as it was;
// usable in a signal handler. outside() is the mask in force before, for a
// wait (ppoll) that lets them through while it waits.
class SignalsHeld {
  public:
    explicit SignalsHeld(std::initializer_list<int> signalNumbers) {
        sigset_t held;
        sigemptyset(&held);
        for (int signalNumber : signalNumbers) {
            sigaddset(&held, signalNumber);
        }
        sigprocmask(SIG_BLOCK, &held, &outside_);
    }
    // Every signal, so that no handler runs until the scope ends.
    struct Every {};
    explicit SignalsHeld(Every) {
        sigset_t held;
        sigfillset(&held);
        sigprocmask(SIG_BLOCK, &held, &outside_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &outside_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

    const sigset_t& outside() const { return outside_; }

  private:
    sigset_t outside_{};
};

}  // namespace quill
