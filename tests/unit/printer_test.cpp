// SPDX-License-Identifier: MIT
// The printer: a file or device appended to, each line passed on at once;
// one that takes nothing is waited for, ten seconds at most.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "fakes/fake_system.h"
#include "host/files/posix_text_file.h"
#include "host/files/write_with_stall_limit.h"
#include "support/host_expect.h"

namespace quill {
namespace {

using namespace quill::testing;

class PosixSystemPrinter : public ::testing::Test {
  protected:
    void SetUp() override { system.setTerminal(&terminal); }
    void TearDown() override {
        if (reader >= 0) {
            ::close(reader);
        }
    }

    void printLine(std::string_view text) {
        system.printerDevice().write(text);
        system.ioCheck();
        system.printerDevice().endLine();
        system.ioCheck();
    }

    // LPT1 is a FIFO, with a reader that never reads unless a test drains it.
    void printToFifo(bool withReader) {
        const std::string fifo = system.path("lpt1.fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        if (withReader) {
            reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
        }
        system.setEnvironment("QUILLBARROW_LPT1", fifo);
        system.openPrinter();
    }
    std::size_t pipeCapacity() const {
        return static_cast<std::size_t>(::fcntl(reader, F_GETPIPE_SZ));
    }
    // What the FIFO holds, up to limit bytes.
    std::string drain(std::size_t limit = SIZE_MAX) {
        std::string taken;
        std::array<char, 4096> chunk{};
        while (taken.size() < limit) {
            const ssize_t count =
                ::read(reader, chunk.data(), std::min(chunk.size(), limit - taken.size()));
            if (count <= 0) {
                break;
            }
            taken.append(chunk.data(), static_cast<std::size_t>(count));
        }
        return taken;
    }

    FakeSystem system;
    RecordingTerminal terminal;
    int reader = -1;
};

TEST_F(PosixSystemPrinter, AppendsAndPassesEachLineOnAtOnce) {
    system.writeFile("printer.txt", "EARLIER RUN\r\n");
    system.openPrinter();
    EXPECT_EQ(system.readFile("printer.txt"), "EARLIER RUN\r\n") << "opening never truncates";
    printLine("SPACE QUEST  ");
    EXPECT_EQ(system.readFile("printer.txt"), "EARLIER RUN\r\nSPACE QUEST  \r\n");
    printLine(" ");
    EXPECT_EQ(system.readFile("printer.txt"), "EARLIER RUN\r\nSPACE QUEST  \r\n \r\n");
    system.openPrinter();
    printLine("AGAIN");
    EXPECT_EQ(system.readFile("printer.txt"), "EARLIER RUN\r\nSPACE QUEST  \r\n \r\nAGAIN\r\n");
}

TEST_F(PosixSystemPrinter, NamedFileIsCreatedWhenMissing) {
    system.openPrinter();
    EXPECT_TRUE(S_ISREG(modeOf(system.path("printer.txt"))));
    printLine("X");
    EXPECT_EQ(system.readFile("printer.txt"), "X\r\n");
}

TEST_F(PosixSystemPrinter, FailedOpeningSurfacesAtTheFirstWrite) {
    system.setEnvironment("QUILLBARROW_LPT1", system.path("offline/lpt1"));
    system.openPrinter();
    EXPECT_FALSE(system.takeIoOutcome().failed()) << "the menu still starts";
    system.printerDevice().write("FIRST LINE");
    EXPECT_FALSE(system.ioCheck());
    EXPECT_EQ(system.exitCode(), 3);
    EXPECT_EQ(system.report(), "Runtime error 003 at 0002:0080.\r\n");
    EXPECT_FALSE(system.exists("offline"));
}

TEST_F(PosixSystemPrinter, DefaultDeviceIsNeverCreated) {
    if (pathExists("/dev/lp0")) {
        GTEST_SKIP() << "this host has a /dev/lp0";
    }
    system.unsetEnvironment("QUILLBARROW_LPT1");
    system.openPrinter();
    system.printerDevice().write("X");
    expectOutcome(system.takeIoOutcome(), 2, printerSegment, FileOperation::openForAppending);
    EXPECT_FALSE(pathExists("/dev/lp0"));
}

// A reader-less FIFO would hold an opening for writing until a reader came;
// the printer is opened without waiting, and the failure, a device that is
// not ready, surfaces at the first line like any other failed opening.
TEST_F(PosixSystemPrinter, FifoWithoutAReaderFailsToOpenAtOnce) {
    printToFifo(false);
    EXPECT_FALSE(system.takeIoOutcome().failed()) << "the menu still starts";
    system.printerDevice().write("FIRST LINE");
    EXPECT_FALSE(system.ioCheck());
    EXPECT_EQ(system.report(), "Runtime error 152 at 0002:0080.\r\n");
}

TEST_F(PosixSystemPrinter, PrinterThatTakesNothingIsGivenUpAfterTenSeconds) {
    printToFifo(true);
    const std::string line(pipeCapacity() + 100, 'x');
    system.printerDevice().write(line);
    system.printerDevice().endLine();
    EXPECT_EQ(system.clockMs(), stallLimitMs) << "the line end does not wait again";
    expectOutcome(system.takeIoOutcome(), 160, printerSegment, FileOperation::write);
    EXPECT_EQ(drain(), line.substr(0, pipeCapacity())) << "what it took stays printed";
    EXPECT_GE(terminal.breakChecks, 1) << "each wake looks for a Ctrl-Break";
}

TEST_F(PosixSystemPrinter, PrinterThatResumesInTimeGetsEverything) {
    printToFifo(true);
    const std::string line(pipeCapacity() + 8192, 'x');
    std::string printed;
    system.whileWriteWaits([&] {
        if (system.clockMs() == 9000) {
            printed += drain();
        }
    });
    system.printerDevice().write(line);
    EXPECT_FALSE(system.takeIoOutcome().failed());
    printed += drain();
    EXPECT_EQ(printed, line);
    EXPECT_EQ(system.clockMs(), 9000);
}

TEST_F(PosixSystemPrinter, ProgressStartsTheTenSecondsAfresh) {
    printToFifo(true);
    const std::string line(pipeCapacity() + 8192, 'x');
    system.whileWriteWaits([&] {
        if (system.clockMs() == 9000) {
            drain(4096);
        }
    });
    system.printerDevice().write(line);
    expectOutcome(system.takeIoOutcome(), 160, printerSegment, FileOperation::write);
    EXPECT_EQ(system.clockMs(), 9000 + stallLimitMs);
}

TEST_F(PosixSystemPrinter, CtrlBreakIsActedOnWhileWaiting) {
    printToFifo(true);
    system.whileWriteWaits([&] { terminal.interrupted = system.clockMs() == 3000; });
    terminal.breakRecord = [&] { return "at " + std::to_string(system.clockMs()) + " ms"; };
    EXPECT_EXIT(system.printerDevice().write(std::string(pipeCapacity() + 100, 'x')),
                ::testing::ExitedWithCode(ctrlBreakStatus),
                "Ctrl-Break ended the program: at 3000 ms\n");
}

// poll() returns early with EINTR when SIGINT arrives; the Ctrl-Break is
// looked at then, not when the wait would have ended.
TEST_F(PosixSystemPrinter, SignalDuringTheWaitIsLookedAtAtOnce) {
    printToFifo(true);
    terminal.interrupted = true;
    system.failNext(HostCall::wait, EINTR);
    terminal.breakRecord = [&] { return "at " + std::to_string(system.clockMs()) + " ms"; };
    EXPECT_EXIT(system.printerDevice().write(std::string(pipeCapacity() + 100, 'x')),
                ::testing::ExitedWithCode(ctrlBreakStatus),
                "Ctrl-Break ended the program: at 0 ms\n");
}

// A line whose text failed is reported as failed even though its line end
// would have gone out; the line end is not sent after the lost text.
TEST_F(PosixSystemPrinter, FailedWriteIsKeptUntilIoCheck) {
    struct Case {
        std::string_view printer;
        int hostErrno;
        std::string_view report;
    };
    const Case cases[] = {
        {"printer.txt", EIO, "Runtime error 162 at 0002:0050.\r\n"},
        {"/dev/null", EIO, "Runtime error 160 at 0002:0050.\r\n"},
        {"/dev/null", ENOSPC, "Runtime error 159 at 0002:0050.\r\n"},
    };
    for (const Case& c : cases) {
        system.setEnvironment("QUILLBARROW_LPT1", system.path(c.printer));
        system.openPrinter();
        system.failNext(HostCall::write, c.hostErrno);
        system.printerDevice().write("LINE 1");
        system.printerDevice().endLine();
        EXPECT_FALSE(system.ioCheck()) << c.printer;
        EXPECT_EQ(system.report(), c.report);
    }
    EXPECT_EQ(system.readFile("printer.txt"), "");
}

volatile sig_atomic_t interruptArrived = 0;
void noteInterrupt(int) {
    interruptArrived = 1;
}

// The host, with a SIGINT raised as each wait begins: after the look for a
// Ctrl-Break, before the wait itself.
class InterruptAsTheWaitBegins : public HostCalls {
  public:
    int waitWritable(int descriptor, int timeoutMs, const sigset_t& waitMask) override {
        ::raise(SIGINT);
        result = HostCalls::waitWritable(descriptor, timeoutMs, waitMask);
        resultErrno = errno;
        return result;
    }
    int result = 0;
    int resultErrno = 0;
};

// Ends the program once the handler has run, with what the wait returned and
// whether SIGINT is let through again by then.
class InterruptFlagTerminal : public RecordingTerminal {
  public:
    explicit InterruptFlagTerminal(const InterruptAsTheWaitBegins& host) : host_(host) {}
    void breakIfInterrupted() override {
        if (interruptArrived == 0) {
            return;
        }
        sigset_t mask;
        ::sigprocmask(SIG_SETMASK, nullptr, &mask);
        endForCtrlBreak("wait " + std::to_string(host_.result) + ", errno " +
                        std::to_string(host_.resultErrno) + ", SIGINT " +
                        (sigismember(&mask, SIGINT) ? "held" : "let through"));
    }

  private:
    const InterruptAsTheWaitBegins& host_;
};

// A Ctrl-Break that arrives between the look for one and the wait is held
// back until the wait lets it through, so it cuts the wait short instead of
// being seen only when the wait ends.
TEST(PrinterWait, CtrlBreakJustBeforeTheWaitCutsItShort) {
    FakeSystem folder;
    const std::string fifo = folder.path("lpt1.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    struct sigaction noting {};
    noting.sa_handler = noteInterrupt;
    sigemptyset(&noting.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGINT, &noting, &before), 0);
    interruptArrived = 0;

    InterruptAsTheWaitBegins host;
    IoStatus status;
    InterruptFlagTerminal terminal(host);
    PosixTextFile printer(host, status, HostFile::printer, WriteMode::appendThrough);
    printer.setTerminal(&terminal);
    printer.bind(fifo);
    printer.openForAppending(false);
    const auto capacity = static_cast<std::size_t>(::fcntl(reader, F_GETPIPE_SZ));
    // The wait cut short by the signal, and SIGINT let through again.
    EXPECT_EXIT(printer.write(std::string(capacity + 100, 'x')),
                ::testing::ExitedWithCode(ctrlBreakStatus),
                "Ctrl-Break ended the program: wait -1, errno " + std::to_string(EINTR) +
                    ", SIGINT let through\n");
    ::sigaction(SIGINT, &before, nullptr);
    ::close(reader);
}

}  // namespace
}  // namespace quill
