// SPDX-License-Identifier: MIT
#include "host/host_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "posix/monotonic_clock.h"

namespace quill {

// Passes each file and folder call straight to the POSIX function of the same name, leaving result
// and errno untouched, so retrying after EINTR is up to the caller. The leading :: matters:
// without it the name would find the member itself and recurse. Only the wait and the clock
// differ, the first by building what ppoll takes.
int HostCalls::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

ssize_t HostCalls::read(int descriptor, void* bytes, std::size_t count) {
    return ::read(descriptor, bytes, count);
}

ssize_t HostCalls::write(int descriptor, const void* bytes, std::size_t count) {
    return ::write(descriptor, bytes, count);
}

ssize_t HostCalls::pread(int descriptor, void* bytes, std::size_t count, off_t offset) {
    return ::pread(descriptor, bytes, count, offset);
}

ssize_t HostCalls::pwrite(int descriptor, const void* bytes, std::size_t count, off_t offset) {
    return ::pwrite(descriptor, bytes, count, offset);
}

int HostCalls::fsync(int descriptor) {
    return ::fsync(descriptor);
}

int HostCalls::ftruncate(int descriptor, off_t length) {
    return ::ftruncate(descriptor, length);
}

int HostCalls::close(int descriptor) {
    return ::close(descriptor);
}

int HostCalls::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int HostCalls::unlink(const char* path) {
    return ::unlink(path);
}

int HostCalls::fstat(int descriptor, struct stat& status) {
    return ::fstat(descriptor, &status);
}

int HostCalls::stat(const char* path, struct stat& status) {
    return ::stat(path, &status);
}

int HostCalls::lstat(const char* path, struct stat& status) {
    return ::lstat(path, &status);
}

// As in POSIX, no terminating 0 is added and a longer target is cut silently, so a result equal to
// size may be incomplete; resolveTarget refuses one.
ssize_t HostCalls::readlink(const char* path, char* target, std::size_t size) {
    return ::readlink(path, target, size);
}

int HostCalls::access(const char* path, int mode) {
    return ::access(path, mode);
}

int HostCalls::fchmod(int descriptor, mode_t mode) {
    return ::fchmod(descriptor, mode);
}

int HostCalls::fchown(int descriptor, uid_t owner, gid_t group) {
    return ::fchown(descriptor, owner, group);
}

char* HostCalls::getcwd(char* path, std::size_t size) {
    return ::getcwd(path, size);
}

DIR* HostCalls::opendir(const char* path) {
    return ::opendir(path);
}

dirent* HostCalls::readdir(DIR* listing) {
    return ::readdir(listing);
}

int HostCalls::closedir(DIR* listing) {
    return ::closedir(listing);
}

int HostCalls::waitWritable(int descriptor, int timeoutMs, const sigset_t& waitMask) {
    pollfd watched{descriptor, POLLOUT, 0};
    // Split into seconds and nanoseconds: 2500 ms gives 2 s and 500,000,000 ns. A negative
    // timeoutMs would make an invalid timespec.
    const timespec timeout{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1'000'000};
    // ppoll swaps the mask and starts waiting in one step, so a signal blocked until now cannot
    // slip in between and be missed.
    return ::ppoll(&watched, 1, &timeout, &waitMask);
}

std::int64_t HostCalls::nowMs() {
    return monotonicMs();
}

HostCalls& hostCalls() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static HostCalls host;
    return host;
}

}  // namespace quill
