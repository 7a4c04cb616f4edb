// SPDX-License-Identifier: MIT
#include "host/files/posix_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/files/write_with_stall_limit.h"
#include "posix/retry_interrupted.h"

namespace quill {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';
constexpr int endOfData = -1;
constexpr int readFailed = -2;

// An operation on a file that is not open in the needed way is a fault of the
// caller, not of the host; it has no number of its own among ours.
constexpr int notOpenError = ioError::generalFailure;

FileKind kindOf(mode_t mode) {
    return S_ISREG(mode) ? FileKind::regularFile : FileKind::device;
}

}  // namespace

PosixTextFile::PosixTextFile(HostCalls& host, IoStatus& status, HostFile which, WriteMode mode)
    : host_(host), status_(status), which_(which), mode_(mode), rewrite_(host) {}

// A rewrite never finished leaves the file as it was: the SafeRewrite sees to it.
PosixTextFile::~PosixTextFile() {
    if (descriptor_ >= 0) {
        host_.close(descriptor_);
    }
}

void PosixTextFile::bind(std::string_view name) {
    closeQuietly();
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
        recordFailure(openFailureNumber(host_, errno, boundPath_.cString()),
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
    const ssize_t count =
        retryInterrupted([&] { return host_.read(descriptor_, buffer_.data(), buffer_.size()); });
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
    if (const int failure = rewrite_.begin(boundPath_)) {
        recordFailure(failure, FileOperation::createForWriting);
        return;
    }
    state_ = State::rewriting;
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
        openingFailure_ = {openFailureNumber(host_, errno, boundPath_.cString()),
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
    if (state_ != State::appending && state_ != State::rewriting) {
        recordNotWritable(operation);
        return;
    }
    if (status_.pending().failed()) {
        return;
    }
    const int failure = state_ == State::rewriting
                            ? rewrite_.write(bytes, terminal_)
                            : writeWithStallLimit(host_, descriptor_, bytes, kind_, terminal_);
    if (failure == 0) {
        return;
    }
    // The rewrite has been abandoned: the file is as it was.
    if (state_ == State::rewriting) {
        writeFailure_ = failure;
        state_ = State::writeFailed;
    }
    recordFailure(failure, operation);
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

void PosixTextFile::close() {
    switch (state_) {
        case State::rewriting:
            state_ = State::closed;
            if (const int failure = rewrite_.finish()) {
                recordFailure(failure, FileOperation::close);
            }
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

// --- Shared ----------------------------------------------------------------------

void PosixTextFile::closeQuietly() {
    rewrite_.abandon();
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

void PosixTextFile::noteKindOfDescriptor() {
    struct stat status {};
    kind_ = host_.fstat(descriptor_, status) == 0 ? kindOf(status.st_mode) : FileKind::regularFile;
}

}  // namespace quill
