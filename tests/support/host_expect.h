// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "host/files/posix_text_file.h"
#include "host/runtime_error.h"
#include "ports/system_services.h"

namespace quill::testing {

// The exit status of a program ended by Ctrl-Break.
constexpr int ctrlBreakStatus = 255;

// Ends the process as the real console does for a Ctrl-Break, the record a
// death test matches printed first on standard error.
[[noreturn]] inline void endForCtrlBreak(const std::string& record) {
    const std::string line = "Ctrl-Break ended the program: " + record + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(ctrlBreakStatus);
}

// Counts the handovers and the looks for a Ctrl-Break; optionally marks the
// moment the terminal is restored on standard output, so that a test can see
// it came before the report. A look once a Ctrl-Break has arrived ends the
// process, breakRecord printed.
class RecordingTerminal : public TerminalHandover {
  public:
    void releaseTerminal() override { ++released; }
    void reclaimTerminal() override { ++reclaimed; }
    void breakIfInterrupted() override {
        ++breakChecks;
        if (interrupted) {
            endForCtrlBreak(breakRecord());
        }
    }
    void restoreTerminal() override {
        ++restored;
        if (markRestoreOnOutput) {
            [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, "<restored>", 10);
        }
    }

    int released = 0;
    int reclaimed = 0;
    int restored = 0;
    int breakChecks = 0;
    // A Ctrl-Break has arrived: the next look for one ends the program.
    bool interrupted = false;
    bool markRestoreOnOutput = false;
    // What the test checks at the Ctrl-Break.
    std::function<std::string()> breakRecord = [] { return std::string(); };
};

constexpr std::uint16_t driveSegment = static_cast<std::uint16_t>(HostFile::driveFile);
constexpr std::uint16_t printerSegment = static_cast<std::uint16_t>(HostFile::printer);

inline std::uint16_t at(FileOperation operation) {
    return static_cast<std::uint16_t>(operation);
}

inline void expectOutcome(const IoOutcome& outcome, int number, std::uint16_t segment,
                          FileOperation operation) {
    EXPECT_EQ(outcome.errorNumber, number);
    EXPECT_EQ(outcome.segment, segment);
    EXPECT_EQ(outcome.offset, at(operation));
}

inline mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

inline ino_t inodeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

inline bool pathExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace quill::testing
