// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "ports/bounded_text.h"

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

    // The I/O test after every file or device operation: after a failure it
    // ends the program with the run-time error report and the error number.
    virtual void ioCheck() = 0;
    // Ends the program with this exit code; the terminal is given back first.
    [[noreturn]] virtual void endProgram(int exitCode) = 0;
};

// What the operating-system side needs of whoever owns the terminal.
class TerminalHandover {
  public:
    virtual ~TerminalHandover() = default;
    // Before a child program runs: the screen as it is, in the colours the
    // menu writes in, the cursor shown, keypad off, and the terminal in its
    // normal line mode. The child runs in the menu's own process group, as
    // system() runs a command, so a stop of it stops the menu too.
    virtual void releaseTerminal() = 0;
    // After it ends: raw mode first, then every mode the screen relies on
    // reset; the next frame repaints everything.
    virtual void reclaimTerminal() = 0;

    // Acts on a Ctrl-Break that arrived while the host waited (for a busy
    // printer) as the next key read would: the program ends there.
    virtual void breakIfInterrupted() {}
    // Before the program ends, on every way out; safe to call more than once.
    // The menu's screen goes with it.
    virtual void restoreTerminal() = 0;
    // The same, for a regular end: what the screen shows last (the farewell)
    // stays readable on the terminal.
    virtual void restoreTerminalKeepingScreen() { restoreTerminal(); }
};

}  // namespace quill
