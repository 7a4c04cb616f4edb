// SPDX-License-Identifier: MIT
#include "host/files/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "posix/retry_interrupted.h"

namespace quill {
namespace {

// Reads until the buffer is full or the file ends; -1 with errno on failure.
ssize_t readFully(HostCalls& host, int fd, char* buffer, std::size_t capacity) {
    std::size_t size = 0;
    while (size < capacity) {
        // A read may give fewer bytes than asked for, so each pass asks only for the rest, behind
        // what is already there.
        const ssize_t got =
            retryInterrupted([&] { return host.read(fd, buffer + size, capacity - size); });
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(size);
}

// The caller's strerror(errno) is evaluated before close runs, so close cannot change the reason
// reported. A negative fd means nothing was opened.
FileBytes failure(HostCalls& host, int fd, std::string_view reason) {
    if (fd >= 0) {
        host.close(fd);
    }
    return {.bytes = {}, .larger = false, .failure = reason};
}

}  // namespace

FileBytes readWholeFile(const char* path, std::span<char> buffer, HostCalls& host) {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const int fd = host.open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
        return failure(host, fd, std::strerror(errno));
    }
    struct stat status {};
    // Asks about the open descriptor, not the path, so the file checked is the one read.
    if (host.fstat(fd, status) != 0) {
        return failure(host, fd, std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        return failure(host, fd, std::strerror(EISDIR));
    }
    if (!S_ISREG(status.st_mode)) {
        return failure(host, fd, "not a regular file");
    }
    const ssize_t size = readFully(host, fd, buffer.data(), buffer.size());
    // One byte past a full buffer tells an exact fit from a larger file: with room for 4, a file
    // of 4 gives more = 0, one of 5 gives 1. After a failed first read this is skipped, which
    // keeps its errno.
    char beyond = 0;
    const ssize_t more = size < 0 ? 0 : readFully(host, fd, &beyond, 1);
    if (size < 0 || more < 0) {
        return failure(host, fd, std::strerror(errno));
    }
    host.close(fd);
    // The bytes are a view into the caller's buffer; an empty file gives none, without a failure.
    return {.bytes = {buffer.data(), static_cast<std::size_t>(size)},
            .larger = more > 0,
            .failure = {}};
}

}  // namespace quill
