// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "ports/bounded_text.h"
#include "ports/terminal_handover.h"

namespace quill {

// Error numbers of the run-time error report.
namespace ioError {
constexpr int fileNotFound = 2;
constexpr int pathNotFound = 3;
constexpr int tooManyOpenFiles = 4;
constexpr int accessDenied = 5;
constexpr int diskWriteError = 101;
constexpr int deviceNotReady = 152;
constexpr int printerOutOfPaper = 159;
constexpr int deviceWriteFault = 160;
constexpr int generalFailure = 162;
}  // namespace ioError

// The end-of-file character that reading past the end of a text file yields.
constexpr char endOfFileCharacter = 26;

// A file or device read or written as 8-bit text with CR LF line ends. Every
// operation records its outcome; SystemServices::ioCheck tests it.
class TextFile {
  public:
    virtual ~TextFile() = default;

    virtual void bind(std::string_view name) = 0;
    virtual void openForReading() = 0;
    // One character; endOfFileCharacter past the end.
    virtual char readChar() = 0;
    // Skips past the next carriage return and a line feed right after it
    // (or to the end, or up to a byte 26).
    virtual void skipLine() = 0;
    // Creates the file, or empties an existing one, for writing.
    virtual void createForWriting() = 0;
    virtual void write(std::string_view text) = 0;
    // Carriage return, line feed.
    virtual void endLine() = 0;
    // Writes out what is held back and closes.
    virtual void close() = 0;
};

// What the menu needs of the operating system.
class SystemServices {
  public:
    virtual ~SystemServices() = default;

    // The variable's value; empty when it is not set.
    virtual std::string_view getEnvironment(std::string_view name) = 0;
    // The name itself, then each directory of the list in order; the first
    // regular file found, else an empty text.
    virtual PathText searchPath(std::string_view name, std::string_view list) = 0;
    // The absolute path, with "." and ".." resolved.
    virtual PathText expandPath(std::string_view name) = 0;
    // Runs the program and waits for it; its exit status is not examined.
    virtual void runProgram(std::string_view program, std::string_view commandLine) = 0;
    // Why the latest runProgram could not start the program, as a short
    // text for the user ("Permission denied"); empty when it started.
    virtual std::string_view startFailure() = 0;

    // The two files the menu uses: the drive file and the printer (LPT1),
    // which is opened before the menu starts and never closed.
    virtual TextFile& driveFile() = 0;
    virtual TextFile& printerDevice() = 0;

    // The I/O test after every file or device operation: true when the
    // operations since the last test worked. After a failure it ends the
    // program with the run-time error report and the error number. In the
    // program that never returns; in a test double it does, the answer is
    // false, and the menu goes no further.
    [[nodiscard]] virtual bool ioCheck() = 0;
    // Ends the program with this exit code; the terminal is restored first.
    // In the program it never returns; in a test double it does, and the
    // menu's run ends.
    virtual void endProgram(int exitCode) = 0;
};

}  // namespace quill
