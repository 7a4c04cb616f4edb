#include "host/posix_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "host/posix_system.h"

namespace quill {

namespace {

constexpr int maximumLinkHops = 40;
constexpr int temporaryNameAttempts = 100;
constexpr std::string_view lineEnd = "\r\n";
constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';
constexpr int endOfData = -1;
constexpr int readFailed = -2;

// An operation on a file that is not open in the needed way is a fault of the
// caller, not of the host; it has no number of its own among ours.
constexpr int notOpenError = ioError::generalFailure;

bool folderMissing(const char* path) {
    HostPath folder;
    if (!folder.assign(folderOf(path)) || folder.empty()) {
        return false;
    }
    struct stat status {};
    if (::stat(folder.cString(), &status) != 0) {
        return errno == ENOENT || errno == ENOTDIR;
    }
    return !S_ISDIR(status.st_mode);
}

bool isDevice(mode_t mode) {
    return S_ISCHR(mode) || S_ISBLK(mode);
}

bool hasNoWriteBit(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The folder is made durable after the rename when the host allows; a failure
// here leaves the new content in place, so it is not reported.
void syncFolderOf(std::string_view path) {
    HostPath folder;
    std::string_view part = folderOf(path);
    if (!folder.assign(part.empty() ? std::string_view(".") : part)) {
        return;
    }
    const int descriptor = ::open(folder.cString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

bool appendNumber(HostPath& path, long number) {
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    return path.append({digits.data(), static_cast<std::size_t>(result.ptr - digits.data())});
}

}  // namespace

bool HostPath::assign(std::string_view path) {
    clear();
    return append(path);
}

bool HostPath::append(std::string_view part) {
    if (part.size() > hostPathCapacity - length_ || part.find('\0') != std::string_view::npos) {
        return false;
    }
    for (char c : part) {
        data_[length_++] = c;
    }
    data_[length_] = '\0';
    return true;
}

bool joinPath(HostPath& path, std::string_view folder, std::string_view name) {
    path.clear();
    if (folder.empty()) {
        return path.append(name);
    }
    return path.append(folder) && (folder.back() == '/' || path.append("/")) && path.append(name);
}

std::string_view folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string_view nameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

PosixTextFile::PosixTextFile(PosixSystem& system, HostFile which, WriteMode mode)
    : system_(system), which_(which), mode_(mode) {}

// Host calls go straight to the host here: the owner's seam may already be
// gone, and a rewrite never finished must not replace the file.
PosixTextFile::~PosixTextFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    if (state_ == State::replacing) {
        ::unlink(temporary_.cString());
    }
}

void PosixTextFile::bind(std::string_view name) {
    closeQuietly();
    target_.clear();
    nameRefused_ = !boundPath_.assign(name);
    if (nameRefused_) {
        boundPath_.clear();
    }
}

// --- Reading ---------------------------------------------------------------

void PosixTextFile::openForReading() {
    closeQuietly();
    if (!nameUsable()) {
        recordFailure(ioError::pathNotFound, FileOperation::openForReading);
        return;
    }
    const int descriptor =
        system_.sysOpen(which_, boundPath_.cString(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
    if (descriptor < 0) {
        recordFailure(openFailureNumber(errno, boundPath_.cString()),
                      FileOperation::openForReading);
        return;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        system_.sysClose(which_, descriptor);
        recordFailure(ioError::accessDenied, FileOperation::openForReading);
        return;
    }
    descriptor_ = descriptor;
    noteKindOfDescriptor();
    bufferStart_ = bufferEnd_ = 0;
    state_ = State::reading;
    recordSuccess();
}

// A byte 26 is the end-of-file mark of a text file: it is returned but never
// consumed, so every later read returns it again, as at the real end.
char PosixTextFile::readChar() {
    if (state_ != State::reading) {
        recordFailure(notOpenError, FileOperation::readChar);
        return endOfFileCharacter;
    }
    const int next = peekByte(FileOperation::readChar);
    if (next == readFailed) {
        return endOfFileCharacter;
    }
    recordSuccess();
    if (next == endOfData || next == endOfFileCharacter) {
        return endOfFileCharacter;
    }
    ++bufferStart_;
    return static_cast<char>(next);
}

void PosixTextFile::skipLine() {
    if (state_ != State::reading) {
        recordFailure(notOpenError, FileOperation::skipLine);
        return;
    }
    for (;;) {
        const int next = peekByte(FileOperation::skipLine);
        if (next == readFailed) {
            return;
        }
        if (next == endOfData || next == endOfFileCharacter) {
            break;
        }
        ++bufferStart_;
        if (next == carriageReturn) {
            const int after = peekByte(FileOperation::skipLine);
            if (after == readFailed) {
                return;
            }
            if (after == lineFeed) {
                ++bufferStart_;
            }
            break;
        }
    }
    recordSuccess();
}

// The next byte without taking it, endOfData at the end, or readFailed after
// recording the failure.
int PosixTextFile::peekByte(FileOperation operation) {
    if (bufferStart_ == bufferEnd_ && !refill(operation)) {
        return state_ == State::reading ? endOfData : readFailed;
    }
    return static_cast<unsigned char>(buffer_[bufferStart_]);
}

// False at the end of the data, and after a failed read, which is recorded
// and closes the file.
bool PosixTextFile::refill(FileOperation operation) {
    ssize_t count = 0;
    do {
        count = system_.sysRead(which_, descriptor_, buffer_.data(), buffer_.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        const int hostErrno = errno;
        closeQuietly();
        recordHostFailure(hostErrno, operation);
        return false;
    }
    bufferStart_ = 0;
    bufferEnd_ = static_cast<std::size_t>(count);
    return count > 0;
}

// --- Writing -----------------------------------------------------------------

void PosixTextFile::createForWriting() {
    closeQuietly();
    if (mode_ == WriteMode::appendThrough) {
        openForAppending(createIfMissing_);
        if (openingFailure_.failed()) {
            recordFailure(openingFailure_.errorNumber, FileOperation::createForWriting);
        } else {
            recordSuccess();
        }
        return;
    }
    if (!nameUsable()) {
        recordFailure(ioError::pathNotFound, FileOperation::createForWriting);
        return;
    }
    bool exists = false;
    struct stat existing {};
    if (!resolveTarget() || !mayReplaceTarget(exists, existing)) {
        return;
    }
    const bool opened = exists && !S_ISREG(existing.st_mode) ? openTargetInPlace()
                                                             : createTemporary(exists, existing);
    if (opened) {
        bytesWritten_ = 0;
        recordSuccess();
    }
}

void PosixTextFile::openForAppending(bool createIfMissing) {
    closeQuietly();
    createIfMissing_ = createIfMissing;
    openingFailure_ = {};
    const auto place = static_cast<std::uint16_t>(FileOperation::openForAppending);
    if (!nameUsable()) {
        openingFailure_ = {ioError::pathNotFound, static_cast<std::uint16_t>(which_), place};
        return;
    }
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | (createIfMissing ? O_CREAT : 0);
    const int descriptor = system_.sysOpen(which_, boundPath_.cString(), flags, 0666);
    if (descriptor < 0) {
        openingFailure_ = {openFailureNumber(errno, boundPath_.cString()),
                           static_cast<std::uint16_t>(which_), place};
        return;
    }
    descriptor_ = descriptor;
    noteKindOfDescriptor();
    state_ = State::appending;
}

void PosixTextFile::write(std::string_view text) {
    writeBytes(text, FileOperation::write);
}

void PosixTextFile::endLine() {
    writeBytes(lineEnd, FileOperation::endLine);
}

void PosixTextFile::writeBytes(std::string_view bytes, FileOperation operation) {
    switch (state_) {
        case State::appending:
        case State::replacing:
        case State::overwriting:
            if (writeAll(bytes)) {
                recordSuccess();
            } else {
                failWhileWriting(errno, operation);
            }
            return;
        default:
            recordNotWritable(operation);
            return;
    }
}

// Each piece goes to the host at once; a short count is followed up, and a
// count of 0 means the medium took nothing more (a short disk write).
bool PosixTextFile::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = system_.sysWrite(which_, descriptor_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (count == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        bytesWritten_ += count;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

void PosixTextFile::failWhileWriting(int hostErrno, FileOperation operation) {
    const int errorNumber = errorNumberForErrno(hostErrno, kind_);
    if (state_ == State::replacing || state_ == State::overwriting) {
        writeFailure_ = errorNumber;
        abandonRewrite();
    }
    recordFailure(errorNumber, operation);
}

// A printer whose opening failed reports that opening; a rewrite that failed
// keeps reporting its failure; anything else was never opened for writing.
void PosixTextFile::recordNotWritable(FileOperation operation) {
    if (openingFailure_.failed()) {
        system_.recordOutcome(openingFailure_);
    } else if (state_ == State::writeFailed) {
        recordFailure(writeFailure_, operation);
    } else {
        recordFailure(notOpenError, operation);
    }
}

// --- The safe rewrite ----------------------------------------------------------

// Follows the bound name's symbolic links to the file they name, so that the
// rewrite replaces that file and every link keeps naming it.
bool PosixTextFile::resolveTarget() {
    target_ = boundPath_;
    for (int hop = 0; hop < maximumLinkHops; ++hop) {
        std::array<char, hostPathCapacity + 1> link{};
        const ssize_t length = ::readlink(target_.cString(), link.data(), link.size());
        if (length < 0) {
            if (errno == EINVAL || errno == ENOENT) {
                return true;
            }
            recordHostFailure(errno, FileOperation::createForWriting);
            return false;
        }
        const std::string_view content(link.data(), static_cast<std::size_t>(length));
        HostPath next;
        const bool fits =
            !content.empty() && content.size() < link.size() &&
            (content.front() == '/' ? next.assign(content)
                                    : joinPath(next, folderOf(target_.view()), content));
        if (!fits) {
            recordFailure(ioError::pathNotFound, FileOperation::createForWriting);
            return false;
        }
        target_ = next;
    }
    recordFailure(errorNumberForErrno(ELOOP, FileKind::regularFile),
                  FileOperation::createForWriting);
    return false;
}

// A file that may not be written stays as it is. The write bits are tested as
// well as access(), since for the superuser access() allows writing a file
// that nobody is meant to write.
bool PosixTextFile::mayReplaceTarget(bool& exists, struct stat& existing) {
    exists = ::stat(target_.cString(), &existing) == 0;
    if (!exists) {
        if (errno == ENOENT) {
            return true;
        }
        recordHostFailure(errno, FileOperation::createForWriting);
        return false;
    }
    if (S_ISDIR(existing.st_mode) || hasNoWriteBit(existing.st_mode)) {
        recordFailure(ioError::accessDenied, FileOperation::createForWriting);
        return false;
    }
    if (::access(target_.cString(), W_OK) != 0) {
        recordHostFailure(errno, FileOperation::createForWriting);
        return false;
    }
    return true;
}

// The new content goes to a fresh file beside the target, which replaces the
// target only at close. Where the folder refuses new files but the target
// itself may be written, the target is overwritten in place instead.
bool PosixTextFile::createTemporary(bool targetExists, const struct stat& existing) {
    const std::string_view folder = folderOf(target_.view());
    const mode_t creationMode = targetExists ? S_IRUSR | S_IWUSR : 0666;
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        const bool named = joinPath(temporary_, folder, ".") &&
                           temporary_.append(nameOf(target_.view())) &&
                           temporary_.append(".new-") && appendNumber(temporary_, ::getpid()) &&
                           temporary_.append("-") && appendNumber(temporary_, attempt);
        if (!named) {
            break;
        }
        const int descriptor =
            system_.sysOpen(which_, temporary_.cString(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, creationMode);
        if (descriptor >= 0) {
            descriptor_ = descriptor;
            kind_ = FileKind::regularFile;
            state_ = State::replacing;
            if (targetExists) {
                ::fchmod(descriptor, existing.st_mode & 07777);
                // Keeping the owner needs privilege; without it the new file
                // is ours, which does not stop the menu from rewriting it.
                if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
                    [[maybe_unused]] const int ignored =
                        ::fchown(descriptor, existing.st_uid, existing.st_gid);
                }
            }
            return true;
        }
        if (errno == EEXIST) {
            continue;
        }
        const int hostErrno = errno;
        if (targetExists && (hostErrno == EACCES || hostErrno == EPERM)) {
            return openTargetInPlace();
        }
        const bool noFolder = hostErrno == ENOENT && folderMissing(target_.cString());
        recordFailure(errorNumberForErrno(hostErrno, FileKind::regularFile, noFolder),
                      FileOperation::createForWriting);
        return false;
    }
    // No free temporary name: a target that exists can still be overwritten.
    if (targetExists) {
        return openTargetInPlace();
    }
    recordFailure(ioError::pathNotFound, FileOperation::createForWriting);
    return false;
}

// Nothing is cut off before the new bytes are written over the old ones; the
// rest is cut off at close.
bool PosixTextFile::openTargetInPlace() {
    const int descriptor =
        system_.sysOpen(which_, target_.cString(), O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
    if (descriptor < 0) {
        recordFailure(openFailureNumber(errno, target_.cString()), FileOperation::createForWriting);
        return false;
    }
    descriptor_ = descriptor;
    noteKindOfDescriptor();
    state_ = State::overwriting;
    return true;
}

void PosixTextFile::close() {
    switch (state_) {
        case State::replacing:
            finishReplacing();
            return;
        case State::overwriting:
            finishOverwriting();
            return;
        case State::reading:
        case State::appending: {
            const int descriptor = descriptor_;
            descriptor_ = -1;
            state_ = State::closed;
            if (system_.sysClose(which_, descriptor) != 0 && errno != EINTR) {
                recordHostFailure(errno, FileOperation::close);
            } else {
                recordSuccess();
            }
            return;
        }
        default:
            recordNotWritable(FileOperation::close);
            state_ = State::closed;
            return;
    }
}

void PosixTextFile::finishReplacing() {
    int failure = 0;
    if (system_.sysFsync(which_, descriptor_) != 0) {
        failure = errno;
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (system_.sysClose(which_, descriptor) != 0 && errno != EINTR && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && system_.sysRename(which_, temporary_.cString(), target_.cString()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        ::unlink(temporary_.cString());
        state_ = State::closed;
        recordHostFailure(failure, FileOperation::close);
        return;
    }
    state_ = State::closed;
    syncFolderOf(target_.view());
    recordSuccess();
}

void PosixTextFile::finishOverwriting() {
    int failure = 0;
    if (kind_ == FileKind::regularFile) {
        if (::ftruncate(descriptor_, bytesWritten_) != 0) {
            failure = errno;
        } else if (system_.sysFsync(which_, descriptor_) != 0) {
            failure = errno;
        }
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    state_ = State::closed;
    if (system_.sysClose(which_, descriptor) != 0 && errno != EINTR && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        recordHostFailure(failure, FileOperation::close);
    } else {
        recordSuccess();
    }
}

// The old file stays as it was: the half-written new one is thrown away.
void PosixTextFile::abandonRewrite() {
    const bool hadTemporary = state_ == State::replacing;
    if (descriptor_ >= 0) {
        system_.sysClose(which_, descriptor_);
        descriptor_ = -1;
    }
    if (hadTemporary) {
        ::unlink(temporary_.cString());
    }
    state_ = State::writeFailed;
}

// --- Shared ----------------------------------------------------------------------

void PosixTextFile::closeQuietly() {
    if (state_ == State::replacing || state_ == State::overwriting) {
        abandonRewrite();
    }
    if (descriptor_ >= 0) {
        system_.sysClose(which_, descriptor_);
        descriptor_ = -1;
    }
    state_ = State::closed;
    bufferStart_ = bufferEnd_ = 0;
}

bool PosixTextFile::nameUsable() const {
    return !nameRefused_;
}

void PosixTextFile::recordSuccess() {
    system_.recordOutcome({});
}

void PosixTextFile::recordFailure(int errorNumber, FileOperation operation) {
    system_.recordOutcome(
        {errorNumber, static_cast<std::uint16_t>(which_), static_cast<std::uint16_t>(operation)});
}

void PosixTextFile::recordHostFailure(int hostErrno, FileOperation operation) {
    recordFailure(errorNumberForErrno(hostErrno, kind_), operation);
}

// Whether a failed opening met a device decides what "no space" or an I/O
// error means; a missing folder on the way turns "not found" into 3.
int PosixTextFile::openFailureNumber(int hostErrno, const char* path) const {
    struct stat status {};
    const FileKind kind = ::stat(path, &status) == 0 && isDevice(status.st_mode)
                              ? FileKind::device
                              : FileKind::regularFile;
    return errorNumberForErrno(hostErrno, kind, hostErrno == ENOENT && folderMissing(path));
}

void PosixTextFile::noteKindOfDescriptor() {
    struct stat status {};
    const bool device = ::fstat(descriptor_, &status) == 0 && isDevice(status.st_mode);
    kind_ = device ? FileKind::device : FileKind::regularFile;
}

}  // namespace quill
