// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/files/safe_rewrite.h"
#include "host/host_calls.h"
#include "host/host_path.h"
#include "host/runtime_error.h"
#include "ports/system_services.h"

namespace quill {

// Which of our files failed: the segment of an error's place in the report.
enum class HostFile : std::uint16_t { driveFile = 0x0001, printer = 0x0002 };

// The offset of an error's place: the text-file operation that failed.
enum class FileOperation : std::uint16_t {
    openForReading = 0x0010,
    readChar = 0x0020,
    skipLine = 0x0030,
    createForWriting = 0x0040,
    write = 0x0050,
    endLine = 0x0060,
    close = 0x0070,
    openForAppending = 0x0080,
};

// How writing reaches the file. The drive file is replaced whole, and only once
// its new bytes are safely stored, so that no failure leaves it empty; the
// printer gets every write at once, appended to what it already holds.
enum class WriteMode { replaceSafely, appendThrough };

// A TextFile on a host file or device. Every failure is recorded in the
// IoStatus that ioCheck tests; every host call goes through the HostCalls.
class PosixTextFile final : public TextFile {
  public:
    PosixTextFile(HostCalls& host, IoStatus& status, HostFile which, WriteMode mode);
    ~PosixTextFile() override;
    PosixTextFile(const PosixTextFile&) = delete;
    PosixTextFile& operator=(const PosixTextFile&) = delete;

    void bind(std::string_view name) override;
    void openForReading() override;
    char readChar() override;
    void skipLine() override;
    void createForWriting() override;
    void write(std::string_view text) override;
    void endLine() override;
    void close() override;

    // Opens the bound name for writing at its end, creating it only when asked,
    // and never waiting for a reader or a device. Records nothing: a failed
    // opening is kept and every later write reports it as the error of that
    // opening.
    void openForAppending(bool createIfMissing);
    // Whoever acts on a Ctrl-Break while a write waits for a busy device.
    void setTerminal(TerminalHandover* terminal) { terminal_ = terminal; }

  private:
    enum class State { closed, reading, appending, rewriting, writeFailed };

    // Reading
    int peekByte(FileOperation operation);
    bool refill(FileOperation operation);
    bool skipPendingLines(FileOperation operation);

    // Writing
    void writeBytes(std::string_view bytes, FileOperation operation);
    void recordNotWritable(FileOperation operation);

    void closeQuietly();
    void recordFailure(int errorNumber, FileOperation operation);
    void recordHostFailure(int hostErrno, FileOperation operation);
    void noteKindOfDescriptor();

    HostCalls& host_;
    IoStatus& status_;
    HostFile which_;
    WriteMode mode_;
    TerminalHandover* terminal_ = nullptr;
    State state_ = State::closed;
    int descriptor_ = -1;
    FileKind kind_ = FileKind::regularFile;

    bool nameRefused_ = false;
    HostPath boundPath_;
    SafeRewrite rewrite_;
    int writeFailure_ = 0;
    bool createIfMissing_ = false;
    IoOutcome openingFailure_;

    std::array<char, 128> buffer_{};
    std::size_t bufferStart_ = 0;
    std::size_t bufferEnd_ = 0;
    // Line skips asked for and not yet made: a skip takes effect only when
    // another read follows, so that a file closed after it is read no further.
    std::size_t pendingSkips_ = 0;
};

}  // namespace quill
