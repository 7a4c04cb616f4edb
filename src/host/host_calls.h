// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace quill {

// Every host call the text files and the path search make, in one place: a test double derives
// from it to make a call fail (returning -1 with errno set, as the host does),
// to stand in for a device that takes nothing more, or to move the clock.
// The base class is the host itself.
class HostCalls {
  public:
    virtual ~HostCalls() = default;

    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t read(int descriptor, void* bytes, std::size_t count);
    virtual ssize_t write(int descriptor, const void* bytes, std::size_t count);
    virtual ssize_t pread(int descriptor, void* bytes, std::size_t count, off_t offset);
    virtual ssize_t pwrite(int descriptor, const void* bytes, std::size_t count, off_t offset);
    virtual int fsync(int descriptor);
    virtual int ftruncate(int descriptor, off_t length);
    virtual int close(int descriptor);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    virtual int fstat(int descriptor, struct stat& status);
    virtual int stat(const char* path, struct stat& status);
    virtual int lstat(const char* path, struct stat& status);
    virtual ssize_t readlink(const char* path, char* target, std::size_t size);
    virtual int access(const char* path, int mode);
    virtual int fchmod(int descriptor, mode_t mode);
    virtual int fchown(int descriptor, uid_t owner, gid_t group);
    virtual char* getcwd(char* path, std::size_t size);
    virtual DIR* opendir(const char* path);
    virtual dirent* readdir(DIR* listing);
    virtual int closedir(DIR* listing);

    // Waits up to timeoutMs for the descriptor to take more bytes, with the
    // signal mask set to waitMask for the wait alone: above 0 when it may (or
    // has an error to report), 0 when the time ran out, -1 with errno EINTR
    // when a signal arrived meanwhile.
    virtual int waitWritable(int descriptor, int timeoutMs, const sigset_t& waitMask);
    // monotonicMs(), unless a test double moves its own clock.
    virtual std::int64_t nowMs();
};

// The host itself, for the program.
HostCalls& hostCalls();

}  // namespace quill
