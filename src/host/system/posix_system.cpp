// SPDX-License-Identifier: MIT
#include "host/system/posix_system.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/files/write_with_stall_limit.h"
#include "host/system/path_expansion.h"
#include "host/system/path_search.h"

namespace quill {

namespace {

constexpr std::string_view printerVariable = "QUILLBARROW_LPT1";
constexpr std::string_view defaultPrinter = "/dev/lp0";

}  // namespace

PosixSystem::PosixSystem() : PosixSystem(hostCalls()) {}

PosixSystem::PosixSystem(HostCalls& host)
    : host_(host),
      driveFile_(host, ioStatus_, HostFile::driveFile, WriteMode::replaceSafely),
      printer_(host, ioStatus_, HostFile::printer, WriteMode::appendThrough) {}

void PosixSystem::setTerminal(TerminalHandover* terminal) {
    terminal_ = terminal;
    printer_.setTerminal(terminal);
}

void PosixSystem::openPrinter() {
    const std::string_view configured = getEnvironment(printerVariable);
    printer_.bind(configured.empty() ? defaultPrinter : configured);
    printer_.openForAppending(!configured.empty());
}

std::string_view PosixSystem::getEnvironment(std::string_view name) {
    std::array<char, 256> variable{};
    if (name.empty() || name.size() >= variable.size() ||
        name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos) {
        return {};
    }
    std::memcpy(variable.data(), name.data(), name.size());
    const char* value = std::getenv(variable.data());
    return value == nullptr ? std::string_view() : std::string_view(value);
}

PathText PosixSystem::searchPath(std::string_view name, std::string_view list) {
    return quill::searchPath(host_, name, list);
}

PathText PosixSystem::expandPath(std::string_view name) {
    return quill::expandPath(host_, name);
}

bool PosixSystem::ioCheck() {
    const IoOutcome outcome = ioStatus_.take();
    if (outcome.failed()) {
        failWithRuntimeError(outcome.errorNumber, outcome.segment, outcome.offset);
        return false;
    }
    return true;
}

// A regular end: what the screen shows last (the farewell) stays readable.
void PosixSystem::endProgram(int exitCode) {
    if (terminal_ != nullptr) {
        terminal_->restoreTerminalKeepingScreen();
    }
    std::exit(exitCode);
}

// None of the program's own closing runs: only what stdio holds goes out
// before the report, and the exit skips every exit handler. The terminal has
// been restored first, so a Ctrl-Break is no longer looked at.
void PosixSystem::failWithRuntimeError(int number, std::uint16_t segment, std::uint16_t offset) {
    if (terminal_ != nullptr) {
        terminal_->restoreTerminal();
    }
    std::fflush(nullptr);
    writeWithStallLimit(host_, STDOUT_FILENO, formatRuntimeError(number, segment, offset).view(),
                        FileKind::device, nullptr);
    ::_exit(number);
}

}  // namespace quill
