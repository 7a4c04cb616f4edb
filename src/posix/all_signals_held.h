#pragma once

#include <signal.h>

namespace quill {

// Holds every signal back for its lifetime, then puts the mask back as it
// was: no handler runs in between. outside() is the mask in force before.
class AllSignalsHeld {
  public:
    AllSignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &outside_);
    }
    ~AllSignalsHeld() { sigprocmask(SIG_SETMASK, &outside_, nullptr); }
    AllSignalsHeld(const AllSignalsHeld&) = delete;
    AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;

    const sigset_t& outside() const { return outside_; }

  private:
    sigset_t outside_{};
};

}  // namespace quill
