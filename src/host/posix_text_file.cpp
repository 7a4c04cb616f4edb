#include "host/posix_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "host/write_with_stall_limit.h"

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

bool hasNoWriteBit(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

FileKind kindOf(mode_t mode) {
    return S_ISREG(mode) ? FileKind::regularFile : FileKind::device;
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

PosixTextFile::PosixTextFile(HostCalls& host, IoStatus& status, HostFile which, WriteMode mode)
    : host_(host), status_(status), which_(which), mode_(mode) {}

// A rewrite never finished must not replace the file.
PosixTextFile::~PosixTextFile() {
    if (descriptor_ >= 0) {
        host_.close(descriptor_);
    }
    if (state_ == State::replacing) {
        host_.unlink(temporary_.cString());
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

// Only a regular file is read. Opening never waits: a FIFO put in the file's
// place opens at once and is then refused like a folder.
void PosixTextFile::openForReading() {
    closeQuietly();
    if (nameRefused_) {
        recordFailure(ioError::pathNotFound, FileOperation::openForReading);
        return;
    }
    const int descriptor =
        host_.open(boundPath_.cString(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (descriptor < 0) {
        recordFailure(openFailureNumber(errno, boundPath_.cString()),
                      FileOperation::openForReading);
        return;
    }
    struct stat status {};
    if (host_.fstat(descriptor, status) == 0 && !S_ISREG(status.st_mode)) {
        host_.close(descriptor);
        recordFailure(ioError::accessDenied, FileOperation::openForReading);
        return;
    }
    descriptor_ = descriptor;
    kind_ = FileKind::regularFile;
    bufferStart_ = bufferEnd_ = 0;
    pendingSkips_ = 0;
    state_ = State::reading;
}

// A byte 26 is the end-of-file mark of a text file: it is returned but never
// consumed, so every later read returns it again, as at the real end.
char PosixTextFile::readChar() {
    if (state_ != State::reading) {
        recordFailure(notOpenError, FileOperation::readChar);
        return endOfFileCharacter;
    }
    if (!skipPendingLines(FileOperation::readChar)) {
        return endOfFileCharacter;
    }
    const int next = peekByte(FileOperation::readChar);
    if (next == readFailed || next == endOfData || next == endOfFileCharacter) {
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
    ++pendingSkips_;
}

// Makes the skips asked for: each goes past the next carriage return and a
// line feed right after it, and stops at the end or before a byte 26. False
// after a failed read, which is recorded.
bool PosixTextFile::skipPendingLines(FileOperation operation) {
    while (pendingSkips_ > 0) {
        for (;;) {
            const int next = peekByte(operation);
            if (next == readFailed) {
                return false;
            }
            if (next == endOfData || next == endOfFileCharacter) {
                pendingSkips_ = 0;
                return true;
            }
            ++bufferStart_;
            if (next == carriageReturn) {
                break;
            }
        }
        const int after = peekByte(operation);
        if (after == readFailed) {
            return false;
        }
        if (after == lineFeed) {
            ++bufferStart_;
        }
        --pendingSkips_;
    }
    return true;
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
        count = host_.read(descriptor_, buffer_.data(), buffer_.size());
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
        }
        return;
    }
    if (nameRefused_) {
        recordFailure(ioError::pathNotFound, FileOperation::createForWriting);
        return;
    }
    bool exists = false;
    struct stat existing {};
    if (!resolveTarget() || !mayReplaceTarget(exists, existing)) {
        return;
    }
    // A file with more than one name is rewritten in place, so that every
    // name keeps naming the one file.
    const bool opened =
        exists && existing.st_nlink > 1 ? openTargetInPlace() : createTemporary(exists, existing);
    if (opened) {
        bytesWritten_ = 0;
    }
}

// Without O_NONBLOCK, opening a FIFO that has no reader would wait for one,
// and a write to a device that takes nothing would wait for ever; with it the
// opening fails at once and writeWithStallLimit waits with a limit.
void PosixTextFile::openForAppending(bool createIfMissing) {
    closeQuietly();
    createIfMissing_ = createIfMissing;
    openingFailure_ = {};
    const auto place = static_cast<std::uint16_t>(FileOperation::openForAppending);
    if (nameRefused_) {
        openingFailure_ = {ioError::pathNotFound, static_cast<std::uint16_t>(which_), place};
        return;
    }
    const int flags =
        O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (createIfMissing ? O_CREAT : 0);
    const int descriptor = host_.open(boundPath_.cString(), flags, 0666);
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

// While a failure waits for ioCheck nothing more is written: the line end of a
// line the printer refused neither reaches it nor waits for it again.
void PosixTextFile::writeBytes(std::string_view bytes, FileOperation operation) {
    switch (state_) {
        case State::appending:
        case State::replacing:
        case State::overwriting: {
            if (status_.pending().failed()) {
                return;
            }
            const int failure = writeWithStallLimit(host_, descriptor_, bytes, kind_, terminal_);
            if (failure != 0) {
                failWhileWriting(failure, operation);
            } else {
                bytesWritten_ += static_cast<off_t>(bytes.size());
            }
            return;
        }
        default:
            recordNotWritable(operation);
            return;
    }
}

void PosixTextFile::failWhileWriting(int errorNumber, FileOperation operation) {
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
        status_.recordFailure(openingFailure_);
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
        const ssize_t length = host_.readlink(target_.cString(), link.data(), link.size());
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

// Only a regular file is rewritten: anything else in its place (a FIFO, a
// device, a folder) would block the writer or stop being what it is. A file
// that may not be written stays as it is; the write bits are tested as well
// as access(), since for the superuser access() allows writing a file that
// nobody is meant to write.
bool PosixTextFile::mayReplaceTarget(bool& exists, struct stat& existing) {
    exists = host_.stat(target_.cString(), existing) == 0;
    if (!exists) {
        if (errno == ENOENT) {
            return true;
        }
        recordHostFailure(errno, FileOperation::createForWriting);
        return false;
    }
    if (!S_ISREG(existing.st_mode) || hasNoWriteBit(existing.st_mode)) {
        recordFailure(ioError::accessDenied, FileOperation::createForWriting);
        return false;
    }
    if (host_.access(target_.cString(), W_OK) != 0) {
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
            host_.open(temporary_.cString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                       creationMode);
        if (descriptor >= 0) {
            descriptor_ = descriptor;
            kind_ = FileKind::regularFile;
            state_ = State::replacing;
            if (targetExists) {
                host_.fchmod(descriptor, existing.st_mode & 07777);
                // Keeping the owner needs privilege; without it the new file
                // is ours, which does not stop the menu from rewriting it.
                if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
                    host_.fchown(descriptor, existing.st_uid, existing.st_gid);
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
// rest is cut off at close. The opening never waits, and a target that is no
// longer a regular file by now is refused as it would have been before.
bool PosixTextFile::openTargetInPlace() {
    const int descriptor =
        host_.open(target_.cString(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (descriptor < 0) {
        recordFailure(openFailureNumber(errno, target_.cString()), FileOperation::createForWriting);
        return false;
    }
    struct stat status {};
    if (host_.fstat(descriptor, status) != 0 || !S_ISREG(status.st_mode)) {
        host_.close(descriptor);
        recordFailure(ioError::accessDenied, FileOperation::createForWriting);
        return false;
    }
    descriptor_ = descriptor;
    kind_ = FileKind::regularFile;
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
            if (host_.close(descriptor) != 0 && errno != EINTR) {
                recordHostFailure(errno, FileOperation::close);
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
    if (host_.fsync(descriptor_) != 0) {
        failure = errno;
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (host_.close(descriptor) != 0 && errno != EINTR && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && host_.rename(temporary_.cString(), target_.cString()) != 0) {
        failure = errno;
    }
    state_ = State::closed;
    if (failure != 0) {
        host_.unlink(temporary_.cString());
        recordHostFailure(failure, FileOperation::close);
        return;
    }
    syncFolderOfTarget();
}

void PosixTextFile::finishOverwriting() {
    int failure = 0;
    if (host_.ftruncate(descriptor_, bytesWritten_) != 0) {
        failure = errno;
    } else if (host_.fsync(descriptor_) != 0) {
        failure = errno;
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    state_ = State::closed;
    if (host_.close(descriptor) != 0 && errno != EINTR && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        recordHostFailure(failure, FileOperation::close);
    }
}

// The old file stays as it was: the half-written new one is thrown away.
void PosixTextFile::abandonRewrite() {
    const bool hadTemporary = state_ == State::replacing;
    if (descriptor_ >= 0) {
        host_.close(descriptor_);
        descriptor_ = -1;
    }
    if (hadTemporary) {
        host_.unlink(temporary_.cString());
    }
    state_ = State::writeFailed;
}

// The folder is made durable after the rename when the host allows; a failure
// here leaves the new content in place, so it is not reported.
void PosixTextFile::syncFolderOfTarget() {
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

// --- Shared ----------------------------------------------------------------------

void PosixTextFile::closeQuietly() {
    if (state_ == State::replacing || state_ == State::overwriting) {
        abandonRewrite();
    }
    if (descriptor_ >= 0) {
        host_.close(descriptor_);
        descriptor_ = -1;
    }
    state_ = State::closed;
    bufferStart_ = bufferEnd_ = 0;
}

void PosixTextFile::recordFailure(int errorNumber, FileOperation operation) {
    status_.recordFailure(
        {errorNumber, static_cast<std::uint16_t>(which_), static_cast<std::uint16_t>(operation)});
}

void PosixTextFile::recordHostFailure(int hostErrno, FileOperation operation) {
    recordFailure(errorNumberForErrno(hostErrno, kind_), operation);
}

// Whether a failed opening met a device decides what "no space" or an I/O
// error means; a missing folder on the way turns "not found" into 3.
int PosixTextFile::openFailureNumber(int hostErrno, const char* path) {
    struct stat status {};
    const FileKind kind =
        host_.stat(path, status) == 0 ? kindOf(status.st_mode) : FileKind::regularFile;
    return errorNumberForErrno(hostErrno, kind, hostErrno == ENOENT && folderMissing(path));
}

bool PosixTextFile::folderMissing(const char* path) {
    HostPath folder;
    if (!folder.assign(folderOf(path)) || folder.empty()) {
        return false;
    }
    struct stat status {};
    if (host_.stat(folder.cString(), status) != 0) {
        return errno == ENOENT || errno == ENOTDIR;
    }
    return !S_ISDIR(status.st_mode);
}

void PosixTextFile::noteKindOfDescriptor() {
    struct stat status {};
    kind_ = host_.fstat(descriptor_, status) == 0 ? kindOf(status.st_mode) : FileKind::regularFile;
}

}  // namespace quill
