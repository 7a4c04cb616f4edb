// SPDX-License-Identifier: MIT
#include "host/files/safe_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "host/files/pending_removal.h"
#include "host/files/write_with_stall_limit.h"
#include "host/runtime_error.h"
#include "ports/decimal.h"
#include "posix/retry_interrupted.h"
#include "posix/signals_held.h"

namespace quill {

namespace {

constexpr int maximumLinkHops = 40;
constexpr int temporaryNameAttempts = 100;

bool hasNoWriteBit(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

int regularFileError(int hostErrno) {
    return errorNumberForErrno(hostErrno, FileKind::regularFile);
}

}  // namespace

int SafeRewrite::begin(const HostPath& path) {
    abandon();
    if (const int failure = resolveTarget(path)) {
        return failure;
    }
    bool exists = false;
    struct stat existing {};
    if (const int failure = mayReplaceTarget(exists, existing)) {
        return failure;
    }
    bytesWritten_ = 0;
    // A file with more than one name is rewritten in place, so that every
    // name keeps naming the one file.
    return exists && existing.st_nlink > 1 ? openTargetInPlace()
                                           : createTemporary(exists, existing);
}

int SafeRewrite::write(std::string_view bytes, TerminalHandover* terminal) {
    if (mode_ == Mode::overwriting) {
        if (!canPutBackAfter(bytes.size())) {
            abandon();
            return ioError::generalFailure;
        }
        overwritten_ = true;
    }
    const int failure =
        writeWithStallLimit(host_, descriptor_, bytes, FileKind::regularFile, terminal);
    if (failure != 0) {
        abandon();
        return failure;
    }
    bytesWritten_ += static_cast<off_t>(bytes.size());
    return 0;
}

int SafeRewrite::finish() {
    return mode_ == Mode::replacing ? finishReplacing() : finishOverwriting();
}

// The old file stays as it was: the half-written new one is thrown away, or,
// in place, the old bytes are put back.
void SafeRewrite::abandon() {
    if (mode_ == Mode::none) {
        return;
    }
    if (mode_ == Mode::overwriting) {
        putBackOldContent(descriptor_);
    }
    if (descriptor_ >= 0) {
        host_.close(descriptor_);
        descriptor_ = -1;
    }
    if (mode_ == Mode::replacing) {
        removeTemporary();
    }
    mode_ = Mode::none;
}

// The temporary file exists exactly while it is named for the ending
// signals' handlers: it is created and named, and renamed or removed and
// no longer named, with every signal held.
int SafeRewrite::createNamedTemporary(mode_t creationMode) {
    const SignalsHeld held{SignalsHeld::Every{}};
    const int descriptor = host_.open(
        temporary_.cString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, creationMode);
    if (descriptor >= 0) {
        armRemoval(temporary_.cString());
    }
    return descriptor;
}

int SafeRewrite::renameTemporary() {
    const SignalsHeld held{SignalsHeld::Every{}};
    const int renamed = host_.rename(temporary_.cString(), target_.cString());
    if (renamed == 0) {
        disarmRemoval();
    }
    return renamed;
}

void SafeRewrite::removeTemporary() {
    const SignalsHeld held{SignalsHeld::Every{}};
    host_.unlink(temporary_.cString());
    disarmRemoval();
}

// Follows the bound name's symbolic links to the file they name, so that the
// rewrite replaces that file and every link keeps naming it.
int SafeRewrite::resolveTarget(const HostPath& path) {
    target_ = path;
    for (int hop = 0; hop < maximumLinkHops; ++hop) {
        std::array<char, hostPathCapacity + 1> link{};
        const ssize_t length = host_.readlink(target_.cString(), link.data(), link.size());
        if (length < 0) {
            return errno == EINVAL || errno == ENOENT ? 0 : regularFileError(errno);
        }
        if (const int failure = mayFollowLink()) {
            return failure;
        }
        const std::string_view content(link.data(), static_cast<std::size_t>(length));
        HostPath next;
        const bool fits =
            !content.empty() && content.size() < link.size() &&
            (content.front() == '/' ? next.assign(content)
                                    : joinPath(next, folderOf(target_.view()), content));
        if (!fits) {
            return ioError::pathNotFound;
        }
        target_ = next;
    }
    return regularFileError(ELOOP);
}

// The rule the kernel's protected_symlinks applies, which following the links
// here rather than in open() would otherwise get round: in a sticky folder
// anyone may write, a link is followed only where it belongs to the user
// following it or to the folder's owner. Another user's link there may have
// been planted to have the menu write a file of the user's elsewhere.
int SafeRewrite::mayFollowLink() {
    struct stat link {};
    if (host_.lstat(target_.cString(), link) != 0) {
        return regularFileError(errno);
    }
    if (link.st_uid == ::geteuid()) {
        return 0;
    }
    HostPath folder;
    const std::string_view part = folderOf(target_.view());
    struct stat holder {};
    if (!folder.assign(part.empty() ? std::string_view(".") : part)) {
        return ioError::pathNotFound;
    }
    if (host_.stat(folder.cString(), holder) != 0) {
        return regularFileError(errno);
    }
    const bool openToAll = (holder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return openToAll && link.st_uid != holder.st_uid ? ioError::accessDenied : 0;
}

// Only a regular file is rewritten: anything else in its place (a FIFO, a
// device, a folder) would block the writer or stop being what it is. A file
// that may not be written stays as it is; the write bits are tested as well
// as access(), since for the superuser access() allows writing a file that
// nobody is meant to write.
int SafeRewrite::mayReplaceTarget(bool& exists, struct stat& existing) {
    exists = host_.stat(target_.cString(), existing) == 0;
    if (!exists) {
        return errno == ENOENT ? 0 : regularFileError(errno);
    }
    if (!S_ISREG(existing.st_mode) || hasNoWriteBit(existing.st_mode)) {
        return ioError::accessDenied;
    }
    return host_.access(target_.cString(), W_OK) == 0 ? 0 : regularFileError(errno);
}

// The new content goes to a fresh file beside the target, which replaces the
// target only at the finish. Where the folder refuses new files but the
// target itself may be written, the target is overwritten in place instead.
int SafeRewrite::createTemporary(bool targetExists, const struct stat& existing) {
    const std::string_view folder = folderOf(target_.view());
    const mode_t creationMode = targetExists ? S_IRUSR | S_IWUSR : 0666;
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        const bool named =
            joinPath(temporary_, folder, ".") && temporary_.append(nameOf(target_.view())) &&
            temporary_.append(".new-") && temporary_.append(Decimal(::getpid()).view()) &&
            temporary_.append("-") && temporary_.append(Decimal(attempt).view());
        if (!named) {
            break;
        }
        const int descriptor = createNamedTemporary(creationMode);
        if (descriptor >= 0) {
            descriptor_ = descriptor;
            mode_ = Mode::replacing;
            if (targetExists) {
                host_.fchmod(descriptor, existing.st_mode & 07777);
                // Keeping the owner needs privilege; without it the new file
                // is ours, which does not stop the menu from rewriting it.
                if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
                    host_.fchown(descriptor, existing.st_uid, existing.st_gid);
                }
            }
            return 0;
        }
        if (errno == EEXIST) {
            continue;
        }
        const int hostErrno = errno;
        if (targetExists && (hostErrno == EACCES || hostErrno == EPERM)) {
            return openTargetInPlace();
        }
        return openFailureNumber(host_, hostErrno, target_.cString());
    }
    // No free temporary name: a target that exists can still be overwritten.
    return targetExists ? openTargetInPlace() : ioError::pathNotFound;
}

// Nothing is cut off before the new bytes are written over the old ones; the
// rest is cut off at the finish. The opening never waits, and a target that
// is no longer a regular file by now is refused as it would have been before.
// It opens for reading too, to keep the old bytes: the drive file was read at
// start-up, so it may be.
int SafeRewrite::openTargetInPlace() {
    const int descriptor =
        host_.open(target_.cString(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (descriptor < 0) {
        return openFailureNumber(host_, errno, target_.cString());
    }
    struct stat status {};
    if (host_.fstat(descriptor, status) != 0 || !S_ISREG(status.st_mode)) {
        host_.close(descriptor);
        return ioError::accessDenied;
    }
    if (const int failure = keepOldBytes(descriptor, status.st_size)) {
        host_.close(descriptor);
        return failure;
    }
    descriptor_ = descriptor;
    mode_ = Mode::overwriting;
    overwritten_ = false;
    return 0;
}

// Reads the start of the old content, as much of it as is kept.
int SafeRewrite::keepOldBytes(int descriptor, off_t size) {
    oldSize_ = size;
    oldBytesKept_ = 0;
    const off_t wanted = std::min(size, static_cast<off_t>(oldBytes_.size()));
    while (oldBytesKept_ < wanted) {
        const ssize_t count = retryInterrupted([&] {
            return host_.pread(descriptor, oldBytes_.data() + oldBytesKept_,
                               static_cast<std::size_t>(wanted - oldBytesKept_), oldBytesKept_);
        });
        if (count < 0) {
            return regularFileError(errno);
        }
        if (count == 0) {
            oldSize_ = oldBytesKept_;  // it has just been cut shorter
            break;
        }
        oldBytesKept_ += count;
    }
    return 0;
}

// Whether count more new bytes cover no old byte that is not kept.
bool SafeRewrite::canPutBackAfter(std::size_t count) const {
    return oldBytesKept_ == oldSize_ || bytesWritten_ + static_cast<off_t>(count) <= oldBytesKept_;
}

// Writes the kept old bytes back over the new ones and restores the old
// length. Where the host refuses that too nothing more can be done; the
// failure that led here is the one reported.
void SafeRewrite::putBackOldContent(int descriptor) {
    if (!overwritten_) {
        return;
    }
    overwritten_ = false;
    off_t done = 0;
    while (done < oldBytesKept_) {
        const ssize_t count = retryInterrupted([&] {
            return host_.pwrite(descriptor, oldBytes_.data() + done,
                                static_cast<std::size_t>(oldBytesKept_ - done), done);
        });
        if (count <= 0) {
            return;
        }
        done += count;
    }
    host_.ftruncate(descriptor, oldSize_);
    host_.fsync(descriptor);
}

// A close that failed has released the descriptor all the same, so the old
// content goes back through a new one.
void SafeRewrite::putBackAfterFailedClose() {
    const int descriptor =
        host_.open(target_.cString(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (descriptor >= 0) {
        putBackOldContent(descriptor);
        host_.close(descriptor);
    }
}

int SafeRewrite::finishReplacing() {
    int failure = 0;
    if (host_.fsync(descriptor_) != 0) {
        failure = errno;
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    mode_ = Mode::none;
    if (host_.close(descriptor) != 0 && errno != EINTR && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && renameTemporary() != 0) {
        failure = errno;
    }
    if (failure != 0) {
        removeTemporary();
        return regularFileError(failure);
    }
    syncFolderOfTarget();
    return 0;
}

// Until the new content is stored, a failure puts the old one back.
int SafeRewrite::finishOverwriting() {
    overwritten_ = true;
    int failure = 0;
    if (host_.ftruncate(descriptor_, bytesWritten_) != 0 || host_.fsync(descriptor_) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        abandon();
        return regularFileError(failure);
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    mode_ = Mode::none;
    if (host_.close(descriptor) != 0 && errno != EINTR) {
        failure = errno;
        putBackAfterFailedClose();
        return regularFileError(failure);
    }
    overwritten_ = false;
    return 0;
}

// The folder is made durable after the rename when the host allows; a failure
// here leaves the new content in place, so it is not reported.
void SafeRewrite::syncFolderOfTarget() {
    HostPath folder;
    const std::string_view part = folderOf(target_.view());
    if (!folder.assign(part.empty() ? std::string_view(".") : part)) {
        return;
    }
    const int descriptor = host_.open(folder.cString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (descriptor >= 0) {
        host_.fsync(descriptor);
        host_.close(descriptor);
    }
}

}  // namespace quill
