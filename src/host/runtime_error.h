// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "host/host_calls.h"
#include "ports/bounded_text.h"

namespace quill {

// The outcome of the latest file or device operation: error number 0 on
// success, else the run-time error number and the place that names the failing
// operation in the report (segment: which file, offset: which operation).
struct IoOutcome {
    int errorNumber = 0;
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;

    constexpr bool failed() const { return errorNumber != 0; }
};

// What ioCheck tests: the first failure since it last looked. It is kept until
// then, so that an operation that works after one that failed (a line end
// after a lost line) cannot hide the failure.
class IoStatus {
  public:
    void recordFailure(IoOutcome failure) {
        if (!pending_.failed()) {
            pending_ = failure;
        }
    }
    IoOutcome pending() const { return pending_; }
    // The pending outcome, as ioCheck reads it: afterwards nothing is pending.
    IoOutcome take() {
        const IoOutcome taken = pending_;
        pending_ = {};
        return taken;
    }

  private:
    IoOutcome pending_;
};

// "Runtime error 005 at 0002:0010." with CR LF: 33 characters.
using RuntimeErrorReport = BoundedText<40>;

// The report line; the number is shown as three decimal digits (numbers above
// 999 do not occur: they are exit codes, at most 255).
RuntimeErrorReport formatRuntimeError(int number, std::uint16_t segment, std::uint16_t offset);

// What the failing descriptor or path was: a no-space or I/O error means a
// full disk on a regular file but a printer fault on a device. Anything that
// is not a regular file (a FIFO, a socket, a terminal) counts as a device.
enum class FileKind { regularFile, device };

// The run-time error number for a failed host call. folderMissing tells a
// missing file (2) from a missing folder on its way (3) for ENOENT.
int errorNumberForErrno(int hostErrno, FileKind kind, bool folderMissing = false);

// The same for an opening of path that failed with hostErrno, asking the host
// what the path is: whether it names a device decides what "no space" or an
// I/O error means, and a missing folder on the way turns "not found" into 3.
int openFailureNumber(HostCalls& host, int hostErrno, const char* path);

}  // namespace quill
