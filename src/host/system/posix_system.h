// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "host/files/posix_text_file.h"
#include "host/host_calls.h"
#include "host/runtime_error.h"
#include "ports/bounded_text.h"
#include "ports/system_services.h"

namespace quill {

// The operating-system services on a POSIX host: the process environment,
// PATH search, lexical path expansion, programs started with fork and exec, the
// drive file (rewritten safely) and the printer (a file or device appended to).
class PosixSystem : public SystemServices {
  public:
    PosixSystem();
    // The text files make their host calls through host, which outlives them.
    explicit PosixSystem(HostCalls& host);
    ~PosixSystem() override = default;
    PosixSystem(const PosixSystem&) = delete;
    PosixSystem& operator=(const PosixSystem&) = delete;

    // Whoever owns the terminal; it is restored before each program runs and at
    // the end.
    void setTerminal(TerminalHandover* terminal);
    // Opens LPT1 for appending: the file or device QUILLBARROW_LPT1 names
    // (created when missing), else /dev/lp0 (never created). A failed opening
    // is reported by the printer's first write.
    void openPrinter();

    std::string_view getEnvironment(std::string_view name) override;
    PathText searchPath(std::string_view name, std::string_view list) override;
    PathText expandPath(std::string_view name) override;
    void runProgram(std::string_view program, std::string_view commandLine) override;
    std::string_view startFailure() override;

    TextFile& driveFile() override { return driveFile_; }
    TextFile& printerDevice() override { return printer_; }

    // True, or the program ends with the run-time error report.
    bool ioCheck() override;
    // Exits: neither this nor failWithRuntimeError returns here, but both are
    // left unmarked so that a test double may record the end and return.
    void endProgram(int exitCode) override;

    // Gives the terminal back, writes the run-time error report to standard
    // output and ends the program with the error number as its exit code.
    virtual void failWithRuntimeError(int number, std::uint16_t segment, std::uint16_t offset);

  protected:
    TerminalHandover* terminal() const { return terminal_; }
    // What ioCheck tests: a test double reads it without ending the program.
    IoStatus& ioStatus() { return ioStatus_; }

  private:
    HostCalls& host_;
    TerminalHandover* terminal_ = nullptr;
    IoStatus ioStatus_;
    PosixTextFile driveFile_;
    PosixTextFile printer_;
    // The errno of the latest failed start (0 after a start that worked):
    // EINVAL for a program or command line holding a 0 byte, ENAMETOOLONG or
    // E2BIG for one too long to pass, else what fork or exec reported.
    int lastRunError_ = 0;
    // Set with lastRunError_: the program file is there, so the missing file
    // exec reported is the interpreter its first line names.
    bool interpreterMissing_ = false;
};

}  // namespace quill
