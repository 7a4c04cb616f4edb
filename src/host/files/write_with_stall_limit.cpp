// SPDX-License-Identifier: MIT
#include "host/files/write_with_stall_limit.h"

#include <signal.h>

#include <cerrno>

#include "posix/signals_held.h"

namespace quill {

namespace {

void actOnCtrlBreak(TerminalHandover* terminal) {
    if (terminal != nullptr) {
        terminal->breakIfInterrupted();
    }
}

// One wait of at most timeoutMs, with a look for a Ctrl-Break before and after.
int waitOnce(HostCalls& host, int descriptor, int timeoutMs, TerminalHandover* terminal,
             int& waitErrno) {
    int ready = 0;
    {
        // SIGINT (Ctrl-Break) held back from the look for one until the wait
        // itself lets it through: one that arrives just before the wait then
        // cuts it short, instead of being seen only when the wait ends.
        const SignalsHeld heldBack({SIGINT});
        actOnCtrlBreak(terminal);
        ready = host.waitWritable(descriptor, timeoutMs, heldBack.outside());
        waitErrno = errno;
    }
    actOnCtrlBreak(terminal);
    return ready;
}

// Waits for room from the moment the descriptor stopped taking bytes: 0 once
// there may be room, else the error number that ends the write.
int waitForRoom(HostCalls& host, int descriptor, std::int64_t stalledSince,
                TerminalHandover* terminal) {
    for (;;) {
        const std::int64_t waited = host.nowMs() - stalledSince;
        if (waited >= stallLimitMs) {
            return ioError::deviceWriteFault;
        }
        int waitErrno = 0;
        const int ready = waitOnce(host, descriptor, static_cast<int>(stallLimitMs - waited),
                                   terminal, waitErrno);
        if (ready > 0) {
            return 0;
        }
        if (ready < 0 && waitErrno != EINTR) {
            return errorNumberForErrno(waitErrno, FileKind::device);
        }
    }
}

}  // namespace

int writeWithStallLimit(HostCalls& host, int descriptor, std::string_view bytes, FileKind kind,
                        TerminalHandover* terminal) {
    bool stalled = false;
    std::int64_t stalledSince = 0;
    while (!bytes.empty()) {
        const ssize_t count = host.write(descriptor, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
            stalled = false;
            continue;
        }
        // A count of 0 means the medium took nothing more: a short disk write.
        if (count == 0) {
            return errorNumberForErrno(ENOSPC, kind);
        }
        if (errno == EINTR) {
            actOnCtrlBreak(terminal);
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return errorNumberForErrno(errno, kind);
        }
        if (!stalled) {
            stalled = true;
            stalledSince = host.nowMs();
        }
        if (const int failure = waitForRoom(host, descriptor, stalledSince, terminal)) {
            return failure;
        }
    }
    return 0;
}

}  // namespace quill
