// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "host/files/posix_text_file.h"
#include "host/runtime_error.h"
#include "ports/system_services.h"

namespace quill::testing {

// Thrown by RecordingTerminal where the real console would end the program
// for a Ctrl-Break.
struct CtrlBreak {};

// Counts the handovers and the looks for a Ctrl-Break; optionally marks the
// moment the terminal is restored on standard output, so that a test can see
// it came before the report.
class RecordingTerminal : public TerminalHandover {
  public:
    void releaseTerminal() override { ++released; }
    void reclaimTerminal() override { ++reclaimed; }
    void breakIfInterrupted() override {
        ++breakChecks;
        if (interrupted) {
            throw CtrlBreak{};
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
