// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/system/posix_system.h"
#include "ports/bounded_text.h"

namespace quill {

// One program the menu asked to run, as it asked.
struct RecordedRun {
    PathText program;
    WorkText commandLine;
};

// The host calls a fault can be aimed at; read and write stand for pread and
// pwrite too, and wait is the wait for a device to take more bytes (EINTR
// there stands for a signal arriving meanwhile).
enum class HostCall { open, read, write, fsync, ftruncate, close, rename, wait };

// The text files' host calls: the host's own, except where a test aims a
// fault at one. Its clock stands still until a write waits for a device that
// takes nothing; each wait then moves it on by at most a second, so that a
// wait of ten seconds takes no time.
class FakeHostCalls : public HostCalls {
  public:
    static constexpr int waitStepMs = 1000;

    // wantedPath: absolute, or empty for a fault on any file.
    void arm(HostCall call, int hostErrno, std::string_view wantedPath, bool persistent);
    void clearFaults();
    void fillDiskAfter(std::size_t bytes);
    // Called after each step of a wait, when the clock has moved on.
    void whileWaiting(std::function<void()> action) { whileWaiting_ = std::move(action); }

    int open(const char* path, int flags, mode_t mode) override;
    ssize_t read(int descriptor, void* bytes, std::size_t count) override;
    ssize_t write(int descriptor, const void* bytes, std::size_t count) override;
    ssize_t pread(int descriptor, void* bytes, std::size_t count, off_t offset) override;
    ssize_t pwrite(int descriptor, const void* bytes, std::size_t count, off_t offset) override;
    int fsync(int descriptor) override;
    int ftruncate(int descriptor, off_t length) override;
    int close(int descriptor) override;
    int rename(const char* from, const char* to) override;
    int waitWritable(int descriptor, int timeoutMs, const sigset_t& waitMask) override;
    std::int64_t nowMs() override { return clockMs_; }

  private:
    struct Fault {
        bool armed = false;
        bool persistent = false;
        int hostErrno = 0;
        // The file with its links followed; empty for any file.
        std::string path;
    };

    // True, with errno set, when an armed fault for this call concerns the
    // file at this path (or open on this descriptor).
    bool faultHits(HostCall call, const char* path, const char* otherPath = nullptr);
    bool faultHitsDescriptor(HostCall call, int descriptor);
    Fault* armedFault(HostCall call);
    void hit(Fault& fault);
    // A write of count bytes at offset (the descriptor's own offset when
    // positioned is false) as a disk that may fill takes it.
    ssize_t writeToDisk(int descriptor, const void* bytes, std::size_t count, off_t offset,
                        bool positioned);

    std::array<Fault, 8> faults_{};
    bool diskFills_ = false;
    std::size_t diskSpaceLeft_ = 0;
    std::int64_t clockMs_ = 0;
    std::function<void()> whileWaiting_;
};

namespace detail {
// Built before the PosixSystem part of a FakeSystem, which keeps a reference
// to it, and destroyed after it.
struct FakeHostCallsMember {
    FakeHostCalls fakeHostCalls;
};
}  // namespace detail

// The real PosixSystem working in a fresh temporary folder, which it makes
// the current directory while it lives; with its own environment, programs
// recorded instead of started, the end of the program recorded (and returned from),
// and the host calls of the drive file and the printer made through
// FakeHostCalls.
//
// The printer is not opened by the constructor: a test sets the environment
// first if it wants another LPT1, then calls openPrinter() as start-up does.
class FakeSystem : private detail::FakeHostCallsMember, public PosixSystem {
  public:
    static constexpr std::size_t reservedRuns = 4096;
    static constexpr std::string_view defaultPrinterFile = "printer.txt";

    FakeSystem();
    ~FakeSystem() override;

    // Environment: only what the test sets. QUILLBARROW_LPT1 starts out naming
    // defaultPrinterFile in the folder; PATH starts out unset.
    std::string_view getEnvironment(std::string_view name) override;
    void setEnvironment(std::string_view name, std::string_view value);
    void unsetEnvironment(std::string_view name);

    // Records the run (terminal released and reclaimed around it, as for a
    // real one) and starts nothing. Up to reservedRuns runs allocate nothing;
    // a program or command line too long to record exactly aborts the test.
    void runProgram(std::string_view program, std::string_view commandLine) override;
    const std::vector<RecordedRun>& runs() const { return runs_; }
    // Called during each run, while "the program" has the terminal.
    void whileRunning(std::function<void(const RecordedRun&)> action);
    // Every later start fails with this reason; empty, starts work again.
    void failStarts(std::string_view reason) { startFailure_ = reason; }
    std::string_view startFailure() override { return startFailure_; }

    // Both record what a real end would show and return, where the real
    // ones exit; the menu then ends its run.
    void endProgram(int exitCode) override;
    void failWithRuntimeError(int number, std::uint16_t segment, std::uint16_t offset) override;
    std::optional<int> exitCode() const { return exitCode_; }
    // The run-time error report as it would reach standard output; empty
    // when the program did not end with one.
    const std::string& report() const { return report_; }

    // What ioCheck would test now, taken as ioCheck takes it (nothing is
    // pending afterwards), without ending the program.
    IoOutcome takeIoOutcome() { return ioStatus().take(); }

    // The next such call fails with hostErrno. With a path, only a call on
    // that file fails: on its name, on a name linking to it, or on a new file
    // beside it whose name holds its name (the temporary of its rewrite);
    // without one, a call on any file.
    void failNext(HostCall call, int hostErrno, std::string_view path = {});
    // The same for every such call from now on, until clearFaults().
    void failEvery(HostCall call, int hostErrno, std::string_view path = {});
    // No more injected faults, and the disk no longer fills.
    void clearFaults() { fakeHostCalls.clearFaults(); }
    // After this many more bytes, writes to regular files fail with ENOSPC
    // (the write that crosses the limit is cut short, as a full disk does).
    // Bytes written over a file's present content take no space, as on a
    // disk that has their room already.
    void fillDiskAfter(std::size_t bytes) { fakeHostCalls.fillDiskAfter(bytes); }
    // The clock of the host calls, and what runs at each step of a wait.
    std::int64_t clockMs() { return fakeHostCalls.nowMs(); }
    void whileWriteWaits(std::function<void()> action) {
        fakeHostCalls.whileWaiting(std::move(action));
    }

    // The folder and files in it. path() makes a name relative to the folder
    // absolute and leaves an absolute name as it is.
    const std::string& folder() const { return folder_; }
    std::string path(std::string_view name) const;
    void writeFile(std::string_view name, std::string_view bytes) const;
    // A /bin/sh script of that body, executable; its path.
    std::string writeShellScript(std::string_view name, std::string_view body) const;
    // The file's bytes; throws when it cannot be read.
    std::string readFile(std::string_view name) const;
    bool exists(std::string_view name) const;
    void makeDirectory(std::string_view name) const;
    // The names in a folder (default the temporary folder), sorted.
    std::vector<std::string> listFolder(std::string_view name = {}) const;

    // Makes a chain of folders in the folder, each inside the one before,
    // until the deepest has a path longer than a host path, and makes that
    // one the current directory; the FakeSystem removes the chain when it
    // goes. writeFileHere writes a file in the current directory by its
    // bare name, which is how a file that deep can be reached at all.
    void enterTooDeepFolder();
    void writeFileHere(std::string_view name, std::string_view bytes) const;

  private:
    void restoreTerminalIfAny();
    void removeTooDeepFolder();

    std::string folder_;
    // How many folders deep the chain of enterTooDeepFolder goes.
    int deepFolders_ = 0;
    int previousFolder_ = -1;
    std::map<std::string, std::string, std::less<>> environment_;
    std::vector<RecordedRun> runs_;
    std::string startFailure_;
    std::function<void(const RecordedRun&)> whileRunning_;
    std::optional<int> exitCode_;
    std::string report_;
};

}  // namespace quill
