// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "host/host_calls.h"

namespace quill {

// What reading a file into a fixed buffer gave: its bytes, or, when it could
// not be read, the reason in the system's words.
struct FileBytes {
    std::string_view bytes;
    // The file holds more than the buffer: bytes are its beginning.
    bool larger = false;
    std::string_view failure;

    bool failed() const { return !failure.empty(); }
};

// Reads a regular file whole into buffer, allocating nothing. The opening
// never blocks (a FIFO without a writer does not hold it up), and a
// directory, a FIFO or a device is refused, not read.
FileBytes readWholeFile(const char* path, std::span<char> buffer, HostCalls& host = hostCalls());

}  // namespace quill
