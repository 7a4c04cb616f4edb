// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/control/key_codes.h"
#include "support/menu_fixture.h"

namespace quill {
namespace {

using testing::MenuFixture;
using testing::sameScreen;

// The printout split at CR LF; fails the test on a bare LF or CR.
std::vector<std::string> printedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Empty input skips the loop and gives no lines without failing, so callers assert the line
    // count themselves.
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "unterminated last line";
        if (end == std::string::npos) {
            break;
        }
        const std::string line = bytes.substr(start, end - start);
        // A form feed fails here too, so pages may be separated by blank lines only.
        EXPECT_EQ(line.find_first_of("\r\n\f"), std::string::npos) << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

class PrintListTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        startUp();
    }

    // Checks the page layout and that the entries follow the table's order.
    void expectPrintout(const std::vector<std::string>& lines, std::size_t offset = 0) {
        // Position runs on across pages: 9 * 56 + 42 = 546 entries, and with 10 * 13 blank lines
        // that makes 676 lines per printout. The index is unchecked, so assert the size before
        // calling.
        int position = 1;
        for (int page = 0; page < 10; ++page) {
            const int entries = page < 9 ? 56 : 42;
            for (int i = 0; i < entries; ++i, ++position) {
                ASSERT_EQ(lines[offset++], entryText(position)) << "position " << position;
            }
            for (int i = 0; i < 13; ++i) {
                // A blank line holds one space; an empty string would not match.
                ASSERT_EQ(lines[offset++], " ") << "page " << page + 1;
            }
        }
    }
};

TEST_F(PrintListTest, PrintsTenPagesInTheCurrentOrder) {
    const CellGrid before = console.screen();
    menu().printList();
    const auto lines = printedLines(system.readFile("printer.txt"));
    ASSERT_EQ(lines.size(), 676u);
    expectPrintout(lines);
    EXPECT_EQ(lines[0].substr(0, 19), "2020 SUPER BASEBALL");
    EXPECT_TRUE(sameScreen(console.screen(), before));
}

TEST_F(PrintListTest, EntriesKeepTheirTrailingBlanks) {
    menu().toggleOrder();
    menu().printList();
    const auto lines = printedLines(system.readFile("printer.txt"));
    ASSERT_EQ(lines.size(), 676u);
    expectPrintout(lines);
    EXPECT_EQ(lines[0].size(), 70u);
    // Columns 60 to 69 hold the six-character code and four blanks, which trimming would lose.
    EXPECT_EQ(lines[0].substr(60), "SF4001    ");
    // Position 111 is on page 2, after page 1's 56 entries and 13 blank lines.
    EXPECT_EQ(lines[69 + 110 - 56].size(), 68u);
}

TEST_F(PrintListTest, PrintingTwicePrintsTheWholeListTwice) {
    // Both keys are queued before runKeys, and each is expected to print one full list.
    console.typeExtended(keyCode::f1);
    console.type(";");
    runKeys();
    const auto lines = printedLines(system.readFile("printer.txt"));
    ASSERT_EQ(lines.size(), 2 * 676u);
    expectPrintout(lines, 0);
    expectPrintout(lines, 676);
}

class PrinterFileTest : public MenuFixture {};

TEST_F(PrinterFileTest, PrinterIsAppendedToNeverEmptied) {
    system.writeFile("printer.txt", "earlier job\r\n");
    startUp();
    menu().printList();
    // The earlier text is 11 characters plus CR LF, hence 13.
    EXPECT_EQ(system.readFile("printer.txt").substr(0, 13), "earlier job\r\n");
}

struct PrinterFaultCase {
    const char* name;
    const char* device;
    int wantExitCode;
};

class PrinterFaultTest : public MenuFixture,
                         public ::testing::WithParamInterface<PrinterFaultCase> {};

TEST_P(PrinterFaultTest, FailedWriteEndsWithItsErrorNumber) {
    system.setEnvironment("QUILLBARROW_LPT1", GetParam().device);
    startUp();
    const int exitCode = exitCodeOf(&Menu::printList);
    EXPECT_EQ(exitCode, GetParam().wantExitCode);
    // Three digits plus the terminator, so 3 becomes "003".
    char number[4] = {};
    std::snprintf(number, sizeof number, "%03d", GetParam().wantExitCode);
    // 14 characters of text, 3 digits and a space make 18.
    EXPECT_EQ(system.report().substr(0, 18), std::string("Runtime error ") + number + " ");
}

INSTANTIATE_TEST_SUITE_P(Devices, PrinterFaultTest,
                         ::testing::Values(PrinterFaultCase{"OutOfPaper", "/dev/full", 159},
                                           PrinterFaultCase{"MissingFolder",
                                                            "/nonexistent/folder/lpt1", 3}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace quill
