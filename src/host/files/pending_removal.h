// SPDX-License-Identifier: MIT
#pragma once

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

// A file that must not outlive the program: the temporary a rewrite writes
// before it takes the real file's name. The host names it, every signal held,
// in the step that creates it; every ending that skips the program's own
// closing (an ending signal, Ctrl-Break, the terminal gone) removes it: the
// program sets removePendingFile as the terminal's ending cleanup.

namespace quill {

struct PendingRemoval {
    char path[PATH_MAX]{};
    volatile sig_atomic_t armed = 0;
};
inline PendingRemoval pendingRemoval;

// False, with nothing named, for a path too long to keep.
inline bool armRemoval(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= sizeof pendingRemoval.path) {
        return false;
    }
    std::memcpy(pendingRemoval.path, path, length + 1);
    pendingRemoval.armed = 1;
    return true;
}

inline void disarmRemoval() {
    pendingRemoval.armed = 0;
}

// Async-signal-safe.
inline void removePendingFile() {
    if (pendingRemoval.armed != 0) {
        pendingRemoval.armed = 0;
        ::unlink(pendingRemoval.path);
    }
}

}  // namespace quill
