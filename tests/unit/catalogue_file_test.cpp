// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "menu/catalogue/built_in_catalogue.h"
#include "menu/catalogue/catalogue.h"
#include "menu/catalogue/catalogue_file.h"
#include "support/menu_fixture.h"

namespace quill {
namespace {

using testing::MenuFixture;

// An entry line in the fixed columns: title 1-39, mark 40, region 43-45,
// image file name from 61, then what follows it.
std::string entryLine(std::string_view title, char mark, std::string_view region,
                      std::string_view image, std::string_view after = "") {
    // resize cuts or pads the title to 39 columns, so the mark lands in column 40. Two blanks, a
    // region of three characters and 15 more blanks make 39 + 1 + 2 + 3 + 15 = 60, which puts
    // image at column 61. A region of another length would shift the columns named in the expected
    // messages.
    std::string line(title);
    line.resize(39, ' ');
    line += mark;
    line += "  ";
    line += region;
    line.append(15, ' ');
    line += image;
    line += after;
    return line;
}

// 60 columns, six for SF4001 and four blanks make 70 characters. The cases below count on it: 10
// more blanks reach 80, 11 reach 81, and a carriage return after it stands in column 71.
const std::string marioLine = entryLine("SUPER MARIO WORLD", '*', "JAP", "SF4001", "    ");
const std::string driftLine = entryLine("DRIFT KINGS", ' ', "USA", "SF1203");
const std::string dragonLine = entryLine("DRAGON SAGA", ' ', "USA", "SF1601.1", "  ");

// count distinct lines, each with its own image file name, joined by ending.
std::string numberedLines(int count, std::string_view ending) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        char image[16];
        std::snprintf(image, sizeof image, "SF8%03d", k);
        text += entryLine("GAME " + std::to_string(k), ' ', "USA", image) + std::string(ending);
    }
    return text;
}

std::vector<std::string> entriesOf(const CatalogueFile& file) {
    return {file.entries().begin(), file.entries().end()};
}

struct AcceptedCase {
    // Ends up in the test's name through the lambda that closes the suite, so it must be unique
    // there and free of blanks and punctuation.
    const char* name;
    std::string bytes;
    std::vector<std::string> entries;
};

class CatalogueFileAcceptsTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(CatalogueFileAcceptsTest, GivesEachLineAsItStands) {
    CatalogueFile file;
    // Stops when parse refuses the bytes, so that its reason is shown and not a difference between
    // two lists.
    ASSERT_TRUE(file.parse(GetParam().bytes))
        << "line " << file.problemLine() << ": " << file.problem();
    EXPECT_EQ(entriesOf(file), GetParam().entries);
}

// Must stay below the three lines it joins: globals of one source file are initialized in the
// order they are defined, and above them it would be built from strings not yet constructed.
const std::string three = marioLine + "\r\n" + driftLine + "\r\n" + dragonLine + "\r\n";

// Some cases sit on an edge. The 90 blanks in BlankLinesSkipped are more than the 80 characters a
// line may have, yet pass, since a blank line is no entry. EightyCharacters pads the 70 of
// marioLine to exactly the longest line allowed. EachSizeCode ends its lines right after the code,
// in column 63 for SF4 and 64 for SF10, so nothing need follow it.
INSTANTIATE_TEST_SUITE_P(
    Files, CatalogueFileAcceptsTest,
    ::testing::Values(
        AcceptedCase{"ThreeEntriesCrLf", three, {marioLine, driftLine, dragonLine}},
        AcceptedCase{"ThreeEntriesLf",
                     marioLine + "\n" + driftLine + "\n" + dragonLine + "\n",
                     {marioLine, driftLine, dragonLine}},
        AcceptedCase{"LastLineWithoutLineEnd",
                     marioLine + "\r\n" + driftLine + "\n" + dragonLine,
                     {marioLine, driftLine, dragonLine}},
        AcceptedCase{
            "BlankLinesSkipped",
            "\r\n \r\n" + marioLine + "\n\n" + std::string(90, ' ') + "\n" + driftLine + "\r\n   ",
            {marioLine, driftLine}},
        AcceptedCase{"TrailingBlanksKeptNothingAppended",
                     marioLine + "      \n" + driftLine,
                     {marioLine + "      ", driftLine}},
        AcceptedCase{"EightyCharacters",
                     marioLine + std::string(80 - marioLine.size(), ' '),
                     {marioLine + std::string(80 - marioLine.size(), ' ')}},
        AcceptedCase{"EveryByteButNulLineEndsInATitle",
                     entryLine("\x01\x1B\x7F\xF8\xFF", ' ', "JAP", "SF1001"),
                     {entryLine("\x01\x1B\x7F\xF8\xFF", ' ', "JAP", "SF1001")}},
        AcceptedCase{"EachSizeCode",
                     entryLine("A", ' ', "USA", "SF4") + "\n" + entryLine("B", ' ', "USA", "SF8") +
                         "\n" + entryLine("C", ' ', "USA", "SF10") + "\n" +
                         entryLine("D", ' ', "USA", "SF12") + "\n" +
                         entryLine("E", ' ', "USA", "SF16"),
                     {entryLine("A", ' ', "USA", "SF4"), entryLine("B", ' ', "USA", "SF8"),
                      entryLine("C", ' ', "USA", "SF10"), entryLine("D", ' ', "USA", "SF12"),
                      entryLine("E", ' ', "USA", "SF16")}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CatalogueFileTest, TwentyAndSixHundredEntriesAreRead) {
    for (int count : {20, 600}) {
        CatalogueFile file;
        const std::string bytes = numberedLines(count, "\r\n");
        ASSERT_TRUE(file.parse(bytes)) << file.problem();
        ASSERT_EQ(file.entries().size(), static_cast<std::size_t>(count));
        // With no ending the lines run together at 66 characters each, so the last starts at
        // (count - 1) * 66, which is 1254 for 20 entries, and substr takes it to the end of the
        // text.
        EXPECT_EQ(file.entries().back(), numberedLines(count, "").substr((count - 1) * 66));
    }
}

struct RefusedCase {
    const char* name;
    // Holds NUL bytes in some cases. Those are built with an explicit length, as a literal given
    // without one would end at its first NUL.
    std::string bytes;
    // Counted from 1, blank lines included; 0 when the problem concerns the whole file.
    int line;
    std::string problem;
};

class CatalogueFileRefusesTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CatalogueFileRefusesTest, NamesTheLineAndWhatIsWrong) {
    CatalogueFile file;
    EXPECT_FALSE(file.parse(GetParam().bytes));
    EXPECT_EQ(file.problemLine(), GetParam().line);
    EXPECT_EQ(file.problem(), GetParam().problem);
    // Nothing is kept from a refused file, not even good lines before the bad one: NoSf starts
    // with a valid line and must still give no entries.
    EXPECT_TRUE(file.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, CatalogueFileRefusesTest,
    ::testing::Values(
        RefusedCase{"Empty", "", 0, "the file is empty"},
        RefusedCase{"OnlyBlankLines", "\r\n   \n\n", 0, "no entries, only blank lines"},
        RefusedCase{"SizeCodeSeven", three + "\n" + entryLine("X", ' ', "USA", "SF7001"), 5,
                    "size code \"7\" in column 63 is not 4, 8, 10, 12 or 16"},
        RefusedCase{"SizeCodeFifteen", entryLine("X", ' ', "USA", "SF1501"), 1,
                    "size code \"15\" in columns 63-64 is not 4, 8, 10, 12 or 16"},
        RefusedCase{"SizeCodeOneAlone", entryLine("X", ' ', "USA", "SF1"), 1,
                    "size code \"1\" in column 63 is not 4, 8, 10, 12 or 16"},
        RefusedCase{"SizeCodeMissing", entryLine("X", ' ', "USA", "SF"), 1,
                    "line ends at column 62, before the size code in column 63"},
        RefusedCase{"NoSf", marioLine + "\n" + entryLine("X", ' ', "USA", "sf4001"), 2,
                    "\"sf\" in columns 61-62 is not \"SF\""},
        RefusedCase{"NoSfShownSafely", entryLine("X", ' ', "USA", "\x1B\"4001"), 1,
                    "\"\\x1B\\x22\" in columns 61-62 is not \"SF\""},
        RefusedCase{"ShortLine", marioLine + "\nSUPER MARIO WORLD\n", 2,
                    "line ends at column 17, before \"SF\" in columns 61-62"},
        RefusedCase{"LineOverEighty", marioLine + "\n" + marioLine + std::string(11, ' ') + "\n", 2,
                    "line of 81 characters, more than 80"},
        RefusedCase{"NulByte", marioLine + "\n" + std::string("A\0B", 3) + driftLine.substr(3), 2,
                    "NUL byte in column 2"},
        RefusedCase{"NulInAnOtherwiseBlankLine", std::string(" \0 \n", 4) + marioLine, 1,
                    "NUL byte in column 2"},
        RefusedCase{"CarriageReturnAlone", marioLine + "\r" + driftLine, 1,
                    "carriage return without a line feed in column 71"},
        RefusedCase{"SixHundredAndOneEntries", numberedLines(600, "\n") + "\n" + marioLine, 602,
                    "more than 600 entries"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The first catalogueFileCapacity bytes of a larger file: head, blank lines,
// and the start of a line that goes on beyond them.
std::string beginningOfLargerFile(std::string head) {
    // Stops two bytes short so that the SF added below makes exactly catalogueFileCapacity bytes.
    // The line feeds count as blank lines, which parse skips.
    head.resize(catalogueFileCapacity - 2, '\n');
    return head + "SF";
}

TEST(CatalogueFileTest, LargerFileIsCheckedAsFarAsItsWholeLinesThenRefused) {
    CatalogueFile file;
    // The second argument tells parse that the file goes on. As a whole line the SF at the end
    // would be refused for being short; here it is left unchecked, and the size is the problem.
    EXPECT_FALSE(file.parse(beginningOfLargerFile(marioLine + "\n"), true));
    EXPECT_EQ(file.problemLine(), 0);
    EXPECT_EQ(file.problem(), "larger than 65536 bytes, the most a catalogue file may hold");

    // A bad line among the whole ones is reported ahead of the size.
    EXPECT_FALSE(
        file.parse(beginningOfLargerFile(entryLine("X", ' ', "USA", "SF9001") + "\n"), true));
    EXPECT_EQ(file.problemLine(), 1);
    EXPECT_EQ(file.problem(), "size code \"9\" in column 63 is not 4, 8, 10, 12 or 16");

    // One line filling the whole buffer: too long, however it goes on.
    EXPECT_FALSE(file.parse(std::string(catalogueFileCapacity, 'A'), true));
    EXPECT_EQ(file.problemLine(), 1);
    EXPECT_EQ(file.problem(), "line of more than 65536 characters, more than 80");
}

TEST(CatalogueFileTest, ASecondParseForgetsTheFirst) {
    CatalogueFile file;
    ASSERT_TRUE(file.parse(three));
    // This failure must drop the three entries read before, and the success after it must clear
    // the problem left here.
    EXPECT_FALSE(file.parse(""));
    EXPECT_TRUE(file.entries().empty());
    ASSERT_TRUE(file.parse(driftLine));
    EXPECT_EQ(file.problemLine(), 0);
    EXPECT_EQ(file.problem(), "");
    EXPECT_EQ(entriesOf(file), std::vector<std::string>{driftLine});
}

// ---- A catalogue loaded from a file ----

TEST(CatalogueFromFileTest, LoadsTheEntriesAsTheyStandAndReloadsFileOrder) {
    CatalogueFile file;
    ASSERT_TRUE(file.parse(three));
    Catalogue catalogue;
    catalogue.useEntries(file.entries());
    catalogue.loadAlphabetically();
    ASSERT_EQ(catalogue.entryCount(), 3);
    EXPECT_EQ(catalogue.entry(1).view(), dragonLine);
    EXPECT_EQ(catalogue.entry(2).view(), driftLine);
    EXPECT_EQ(catalogue.entry(3).view(), marioLine);
    catalogue.loadCatalogue();
    EXPECT_EQ(catalogue.entry(1).view(), marioLine);
    EXPECT_EQ(catalogue.entry(2).view(), driftLine);
    EXPECT_EQ(catalogue.entry(3).view(), dragonLine);
    for (int p = 4; p <= Catalogue::capacity; ++p) {
        EXPECT_TRUE(catalogue.entry(p).empty()) << "position " << p;
    }
}

// A printout made with F1 into a file, read back as a catalogue file, gives
// exactly the entries that were printed, in either order.
class PrintoutReadBackTest : public MenuFixture {
  protected:
    void SetUp() override {
        // The override replaces the fixture's own SetUp, so that one is called by name, before
        // startUp.
        MenuFixture::SetUp();
        startUp();
    }

    std::vector<std::string> tableEntries() {
        std::vector<std::string> entries;
        for (int p = 1; p <= menu().catalogue.entryCount(); ++p) {
            entries.push_back(entryText(p));
        }
        return entries;
    }

    // Prints the list, reads the printout back and checks it against the table.
    void expectPrintoutReadsBack() {
        // The length before printing lets substr pick out just what printList adds, which relies
        // on the printout being appended. Were the file to get shorter, substr would throw.
        const std::size_t before = system.readFile("printer.txt").size();
        menu().printList();
        const std::string printout = system.readFile("printer.txt").substr(before);
        CatalogueFile file;
        ASSERT_TRUE(file.parse(printout)) << file.problemLine() << ": " << file.problem();
        EXPECT_EQ(entriesOf(file), tableEntries());

        Catalogue readBack;
        readBack.useEntries(file.entries());
        // Loads in file order because the printout already has the table's order; sorting here
        // could hide or undo it.
        readBack.loadCatalogue();
        ASSERT_EQ(readBack.entryCount(), menu().catalogue.entryCount());
        for (int p = 1; p <= readBack.entryCount(); ++p) {
            ASSERT_EQ(readBack.entry(p).view(), menu().catalogue.entry(p).view()) << p;
        }
    }
};

TEST_F(PrintoutReadBackTest, AlphabeticalPrintoutOfTheBuiltInList) {
    expectPrintoutReadsBack();
}

TEST_F(PrintoutReadBackTest, CatalogueOrderPrintoutOfTheBuiltInList) {
    // The expected entries are read from the table itself, so the order has to be switched before
    // the helper is called.
    menu().toggleOrder();
    expectPrintoutReadsBack();
}

TEST_F(PrintoutReadBackTest, PrintoutOfAFileCatalogueReadsBackToo) {
    CatalogueFile file;
    // Sorting changes the order of these lines, as GAME 10 comes before GAME 2, so the printout
    // differs from the text parsed here.
    const std::string lines = numberedLines(600, "\n");
    ASSERT_TRUE(file.parse(lines));
    menu().catalogue.useEntries(file.entries());
    menu().catalogue.loadAlphabetically();
    expectPrintoutReadsBack();
}

}  // namespace
}  // namespace quill
