// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "menu/catalogue/built_in_catalogue.h"
#include "menu/catalogue/catalogue.h"

namespace quill {
namespace {

// Checks the built-in catalogue of 546 fixed-column lines: its layout, counts, repeated titles,
// alphabetical order and loading. The fixture loads a fresh table before a test runs, and small
// helpers cut the title, image name or size code out of an entry by column. Positions refer to the
// table as it stands, so they mean catalogue order until a test sorts, and sorted order after
// that. A second table serves as the yardstick where two ways of filling or ordering must agree.
constexpr int lastPosition = 546;

// Columns first to last (1-based, inclusive) of an entry.
std::string_view columns(const CatalogueEntry& entry, std::size_t first, std::size_t last) {
    // Turns 1-based inclusive columns into an offset and a length: columns 43 to 45 become
    // substr(42, 3). A last column beyond the text is cut off at its end, but a first column more
    // than one past the end throws.
    return entry.view().substr(first - 1, last - first + 1);
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    // Text that is empty or all blanks gives an empty view. Blanks inside the text stay, so the
    // two before "(DSP)" in "SUPER MARIO KART  (DSP)" are part of the title.
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view titleOf(const CatalogueEntry& entry) {
    // The title field stops at column 39, because column 40 holds the mark and would otherwise
    // make equal titles differ.
    return withoutTrailingBlanks(columns(entry, 1, 39));
}

std::string_view imageFileOf(const CatalogueEntry& entry) {
    // Offset 60 is column 61. The name runs to the end of the line because its length varies, from
    // "SF4001" to "SF1615.1", and the padding after it is trimmed.
    return withoutTrailingBlanks(entry.view().substr(60));
}

// The image files of the thirteen "JAPON ?" lines that agree in columns 1-60,
// ordered as text: a size code of 10, 12 or 16 comes before 4 and 8.
constexpr std::string_view identicalJaponImages[] = {
    "SF1004", "SF1207", "SF1610.1", "SF4037", "SF4064", "SF4098", "SF8012",
    "SF8046", "SF8075", "SF8100",   "SF8171", "SF8224", "SF8290",
};

bool hasTwoBlankLineEnds(int position) {
    // Tells which built-in lines are 68 characters long and not 66. Up to position 110 the extra
    // two are blanks after the name; from 532 on they are the ".1" that ends the name.
    return position <= 110 || position >= 532;
}

class BuiltInCatalogueTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so a sort in one test can't disturb the
    // positions another relies on.
    void SetUp() override { catalogue.loadCatalogue(); }

    const CatalogueEntry& entry(int position) const { return catalogue.entry(position); }

    // Positions holding the given title, in catalogue order.
    std::vector<int> positionsOfTitle(std::string_view title) const {
        std::vector<int> positions;
        for (int p = 1; p <= lastPosition; ++p) {
            if (titleOf(entry(p)) == title) {
                positions.push_back(p);
            }
        }
        return positions;
    }

    // Position of the entry with this image file name in the table as it now
    // stands, or 0.
    int positionOfImage(std::string_view imageFile) const {
        for (int p = 1; p <= lastPosition; ++p) {
            if (imageFileOf(entry(p)) == imageFile) {
                return p;
            }
        }
        // Positions start at 1, so 0 can't be mistaken for a match.
        return 0;
    }

    // Compares the whole capacity and not just the filled part, so text left over beyond the last
    // entry is noticed too. The assertions stop at the first difference, but they return from this
    // helper alone and the calling test goes on.
    static void expectSameTable(const Catalogue& actual, const Catalogue& expected) {
        ASSERT_EQ(actual.entryCount(), expected.entryCount());
        for (int p = 1; p <= Catalogue::capacity; ++p) {
            ASSERT_EQ(actual.entry(p).view(), expected.entry(p).view()) << "position " << p;
        }
    }

    Catalogue catalogue;
    // Stays unloaded until a test fills it, in whichever order that test needs for comparison.
    Catalogue reference;
};

// ---- Line format ----

TEST_F(BuiltInCatalogueTest, EveryLineKeepsTheFixedColumns) {
    ASSERT_EQ(catalogue.entryCount(), lastPosition);
    for (int p = 1; p <= lastPosition; ++p) {
        SCOPED_TRACE("position " + std::to_string(p));
        const CatalogueEntry& e = entry(p);
        const std::size_t builtInLength = hasTwoBlankLineEnds(p) ? 68 : 66;
        EXPECT_EQ(builtInCatalogue[p - 1].size(), builtInLength);
        // Loading adds two blanks, giving 70 or 68 characters. This has to stop the test on
        // failure, since the column checks below cut at fixed offsets and could throw on a line
        // that is too short.
        ASSERT_EQ(e.size(), builtInLength + 2);
        // Titles take at most 34 characters, which leaves the last five columns of their field
        // blank.
        EXPECT_EQ(columns(e, 35, 39), "     ");
        EXPECT_TRUE(e.column(40) == '*' || e.column(40) == ' ');
        EXPECT_EQ(columns(e, 41, 42), "  ");
        const std::string_view region = columns(e, 43, 45);
        // Position 8 is the single line with this region, which the count of 1 in
        // CountedFactsHoldExactly confirms.
        if (p == 8) {
            EXPECT_EQ(region, "DSP");
        } else {
            EXPECT_TRUE(region == "USA" || region == "JAP") << region;
        }
        EXPECT_EQ(columns(e, 46, 60), std::string(15, ' '));
        EXPECT_EQ(columns(e, 61, 62), "SF");
        EXPECT_EQ(e.view().substr(e.size() - 2), "  ");
    }
}

TEST_F(BuiltInCatalogueTest, FirstShortAndLastLinesReadInFull) {
    // The three lines show the three kinds of ending: four blanks after the name, two blanks, and
    // ".1" followed by two blanks.
    EXPECT_EQ(entry(1).view(),
              "SUPER MARIO WORLD                      *  JAP               SF4001    ");
    EXPECT_EQ(entry(111).view(),
              "SUPER ZENKOKUBAN                       *  JAP               SF4111  ");
    EXPECT_EQ(entry(546).view(),
              "JURASSIC PARK                             USA               SF1615.1  ");
}

// ---- Size groups and image file names ----

std::string sizeCodeOf(const CatalogueEntry& entry) {
    // A leading 1 in column 63 means a two-digit code, as in "SF1004", which gives "10"; "SF4001"
    // gives "4". This works because the one-digit codes are 4 and 8, so none of them starts with
    // 1.
    return std::string(columns(entry, 63, entry.column(63) == '1' ? 64 : 63));
}

// Each size code's lines stand together, the groups in this order; the build
// holds each line's serial to its place in its group, and this the groups
// themselves: where each opens with serial 1 and where it closes.
TEST_F(BuiltInCatalogueTest, SizeGroupsOpenAndCloseWhereExpected) {
    // The last serial equals the number of lines in its group: 132 to 496 is 365 lines, ending
    // with SF8365. A line added to or taken from a group therefore shifts the bounds of the groups
    // after it.
    const struct {
        int first;
        std::string_view firstImage;
        int last;
        std::string_view lastImage;
    } groups[] = {
        {1, "SF4001", 131, "SF4131"},       {132, "SF8001", 496, "SF8365"},
        {497, "SF1001", 506, "SF1010"},     {507, "SF1201", 531, "SF1225"},
        {532, "SF1601.1", 546, "SF1615.1"},
    };
    for (const auto& group : groups) {
        EXPECT_EQ(imageFileOf(entry(group.first)), group.firstImage) << "position " << group.first;
        EXPECT_EQ(imageFileOf(entry(group.last)), group.lastImage) << "position " << group.last;
    }
}

// Size code 16 names go on with ".1"; every other name is six characters.
// Positions 1-110 and the size-16 lines carry two blanks after the name in
// the built-in line, the rest end with it; loading appends two more.
TEST_F(BuiltInCatalogueTest, ImageFileNamesEndAsTheirGroupsDo) {
    for (int p = 1; p <= lastPosition; ++p) {
        // Offset 66 is column 67, just past "SF" and four digits, so what remains is the ".1" if
        // there is one, and the blanks.
        const std::string_view afterSerial = entry(p).view().substr(66);
        if (sizeCodeOf(entry(p)) == "16") {
            EXPECT_EQ(afterSerial, ".1  ") << "position " << p;
        } else {
            EXPECT_EQ(afterSerial, hasTwoBlankLineEnds(p) ? "    " : "  ") << "position " << p;
        }
    }
}

// "(DSP)" stands in columns 19-23 of four titles, once in lower case.
TEST_F(BuiltInCatalogueTest, DspMarkedTitlesHoldItInColumns19To23) {
    std::vector<int> positions;
    for (int p = 1; p <= lastPosition; ++p) {
        const std::string_view title = titleOf(entry(p));
        // The search is case-sensitive, so both spellings are looked for. It covers the whole
        // title first, so a mark in the wrong columns is found and then fails the column check.
        if (title.find("(DSP)") != std::string_view::npos ||
            title.find("(dsp)") != std::string_view::npos) {
            positions.push_back(p);
            const std::string_view mark = columns(entry(p), 19, 23);
            EXPECT_TRUE(mark == "(DSP)" || mark == "(dsp)") << "position " << p;
        }
    }
    EXPECT_EQ(positions, (std::vector<int>{109, 123, 124, 125}));
    EXPECT_EQ(columns(entry(109), 19, 23), "(dsp)");
}

// ---- Counts over the whole catalogue ----

// What the counted facts are counted from: each line's mark, region and size
// code, and the lines of each title.
struct Tally {
    std::map<char, int> marks;
    std::map<std::string, int, std::less<>> regions;
    std::map<std::string, int, std::less<>> sizeCodes;
    // The keys are views and not copies, so the entries they were cut from must stay unchanged
    // while the tally is in use.
    std::map<std::string_view, int> linesPerTitle;

    // How many titles stand on at least this many lines, and on how many
    // lines those titles stand in all.
    int titlesOnAtLeast(int lines) const {
        // Counts titles, while the next method adds up their lines. With titles on 16, 4 and 1
        // lines and a limit of 2, this gives 2 and the other gives 20.
        return static_cast<int>(
            std::count_if(linesPerTitle.begin(), linesPerTitle.end(),
                          [&](const auto& title) { return title.second >= lines; }));
    }
    int linesOfTitlesOnAtLeast(int lines) const {
        int total = 0;
        for (const auto& [title, count] : linesPerTitle) {
            total += count >= lines ? count : 0;
        }
        return total;
    }
    int linesOf(std::string_view title) const {
        // Looks the title up without inserting it, so asking for an absent title gives 0 and
        // leaves the number of titles as it was.
        const auto found = linesPerTitle.find(title);
        return found == linesPerTitle.end() ? 0 : found->second;
    }
};

TEST_F(BuiltInCatalogueTest, CountedFactsHoldExactly) {
    Tally tally;
    for (int p = 1; p <= lastPosition; ++p) {
        ++tally.marks[entry(p).column(40)];
        ++tally.regions[std::string(columns(entry(p), 43, 45))];
        ++tally.sizeCodes[sizeCodeOf(entry(p))];
        ++tally.linesPerTitle[titleOf(entry(p))];
    }
    struct Fact {
        const char* what;
        int counted;
        int expected;
    };
    // The figures cross-check one another: 239 + 307 marks, 274 + 271 + 1 regions and 131 + 365 +
    // 10 + 25 + 15 size codes each make 546. So do the titles: 506 less the 22 repeated ones
    // leaves 484 single lines, and 484 + 62 is 546. A changed line usually means changing several
    // rows together.
    const Fact facts[] = {
        {"marks *", tally.marks['*'], 239},
        {"blank marks", tally.marks[' '], 307},
        {"kinds of mark", static_cast<int>(tally.marks.size()), 2},
        {"region USA", tally.regions["USA"], 274},
        {"region JAP", tally.regions["JAP"], 271},
        {"region DSP", tally.regions["DSP"], 1},
        {"kinds of region", static_cast<int>(tally.regions.size()), 3},
        {"size code 4", tally.sizeCodes["4"], 131},
        {"size code 8", tally.sizeCodes["8"], 365},
        {"size code 10", tally.sizeCodes["10"], 10},
        {"size code 12", tally.sizeCodes["12"], 25},
        {"size code 16", tally.sizeCodes["16"], 15},
        {"kinds of size code", static_cast<int>(tally.sizeCodes.size()), 5},
        {"titles", static_cast<int>(tally.linesPerTitle.size()), 506},
        {"titles on more than one line", tally.titlesOnAtLeast(2), 22},
        {"lines of those titles", tally.linesOfTitlesOnAtLeast(2), 62},
        {"lines of JAPON ?", tally.linesOf("JAPON ?"), 16},
        {"titles on 16 lines or more: JAPON ? alone", tally.titlesOnAtLeast(16), 1},
        {"lines of ELLEN CHAN PHOTO", tally.linesOf("ELLEN CHAN PHOTO"), 4},
        {"lines of JAP ?", tally.linesOf("JAP ?"), 4},
        {"lines of SUPER MARIO WORLD", tally.linesOf("SUPER MARIO WORLD"), 2},
    };
    for (const Fact& fact : facts) {
        EXPECT_EQ(fact.counted, fact.expected) << fact.what;
    }
}

TEST_F(BuiltInCatalogueTest, NamedRepeatsSitWhereExpected) {
    EXPECT_EQ(positionsOfTitle("JAP ?"), (std::vector<int>{29, 46, 166, 170}));
    EXPECT_EQ(positionsOfTitle("SUPER MARIO WORLD"), (std::vector<int>{1, 16}));
    EXPECT_EQ(positionsOfTitle("SUPER MARIO KART  (DSP)"), (std::vector<int>{123, 124}));
    // These lines agree with position 29 up to column 60, so the image name is all that tells them
    // apart when sorting.
    for (int p : {46, 166, 170}) {
        EXPECT_EQ(columns(entry(p), 1, 60), columns(entry(29), 1, 60)) << "position " << p;
    }
}

TEST_F(BuiltInCatalogueTest, ThirteenJaponLinesMatchPositions206And513) {
    const std::string_view pattern = columns(entry(206), 1, 60);
    EXPECT_EQ(columns(entry(513), 1, 60), pattern);
    EXPECT_EQ(entry(206).column(40), '*');
    EXPECT_EQ(columns(entry(206), 43, 45), "JAP");
    std::vector<std::string_view> images;
    for (int p : positionsOfTitle("JAPON ?")) {
        // "JAPON ?" stands on 16 lines, but three of them differ from the pattern in mark or
        // region and are left out here.
        if (columns(entry(p), 1, 60) == pattern) {
            images.push_back(imageFileOf(entry(p)));
        }
    }
    // Catalogue order puts the size 4 and 8 names before those of size 10, 12 and 16, while the
    // expected list is in text order, with SF1004 ahead of SF4037.
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string_view>(std::begin(identicalJaponImages),
                                                     std::end(identicalJaponImages))));
}

// ---- Characters and lengths of titles ----

bool isCatalogueTitleCharacter(char c) {
    // The blank belongs to the set because the check runs over the whole padded title field, not
    // just the title.
    constexpr std::string_view punctuation = " !&'()*+-.?/";
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           punctuation.find(c) != std::string_view::npos;
}

TEST_F(BuiltInCatalogueTest, TitlesUseOnlyTheCatalogueCharacters) {
    for (int p = 1; p <= lastPosition; ++p) {
        for (std::size_t col = 1; col <= 39; ++col) {
            const char c = entry(p).column(col);
            // The mark of this title opens in column 19, so its three letters stand in columns 20
            // to 22, and column 20 maps to index 0 of "dsp".
            const bool dspInLowerCase = p == 109 && col >= 20 && col <= 22;
            const bool degreeSign = p == 494 && col == 2;
            if (dspInLowerCase) {
                EXPECT_EQ(c, "dsp"[col - 20]);
            } else if (degreeSign) {
                // Where plain char is signed, this byte reads as -8, so it is converted before
                // comparing with 248.
                EXPECT_EQ(static_cast<unsigned char>(c), 248);
            } else {
                EXPECT_TRUE(isCatalogueTitleCharacter(c))
                    << "position " << p << " column " << col << " code "
                    << static_cast<int>(static_cast<unsigned char>(c));
            }
        }
    }
}

TEST_F(BuiltInCatalogueTest, OnlyPosition538HasAThirtyFourCharacterTitle) {
    for (int p = 1; p <= lastPosition; ++p) {
        // The length is taken after trimming, so the lower bound of 1 means that no title field is
        // blank.
        const std::size_t length = titleOf(entry(p)).size();
        EXPECT_GE(length, 1u) << "position " << p;
        if (p == 538) {
            EXPECT_EQ(length, 34u);
        } else {
            EXPECT_LT(length, 34u) << "position " << p;
        }
    }
}

// ---- Alphabetical order of the built-in lines ----

TEST_F(BuiltInCatalogueTest, AlphabeticalOrderOpensWithDigitsAndEndsWithZelda) {
    catalogue.sortCatalogue();
    // The order follows the character codes: 2 is 50, 3 is 51, ? is 63 and A is 65.
    const std::string_view opening[] = {"2020 SUPER BASEBALL", "3*3 EYES", "? PAS DE SONS",
                                        "ACTRAISER"};
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(titleOf(entry(p)), opening[p - 1]) << "sorted position " << p;
    }
    EXPECT_EQ(titleOf(entry(lastPosition)), "ZELDA NODENSETSU");
}

// Lines named by image file, listed in the order alphabetical sorting must give them.
TEST_F(BuiltInCatalogueTest, SortedLinesKeepTheirRelativeOrder) {
    // The images of a chain need not be neighbours after sorting; other lines may stand between
    // them.
    struct Chain {
        const char* why;
        std::vector<std::string_view> images;
    };
    const Chain chains[] = {
        {"digits, then ?, then letters", {"SF1221", "SF8118", "SF8282", "SF8001"}},
        {"hyphen before letters after X", {"SF8138", "SF4077", "SF1219", "SF8061"}},
        {"YOSHI SAFARI before YOSHIS", {"SF8317", "SF4105"}},
        {"a title before its longer continuation", {"SF8339", "SF8338"}},
        {"blank mark before *", {"SF4016", "SF4001"}},
        {"identical JAP ? lines by image file", {"SF4029", "SF4046", "SF8035", "SF8039"}},
        {"identical JAPON ? lines by image file as text",
         {std::begin(identicalJaponImages), std::end(identicalJaponImages)}},
    };
    // Sorting comes before the lookups, because positionOfImage searches the table in its present
    // order.
    catalogue.sortCatalogue();
    for (const Chain& chain : chains) {
        SCOPED_TRACE(chain.why);
        int previous = 0;
        for (std::string_view image : chain.images) {
            const int position = positionOfImage(image);
            // A name that isn't found ends the test here, since its 0 would become the next lower
            // bound and let the following comparison pass for nothing.
            ASSERT_NE(position, 0) << image;
            EXPECT_GT(position, previous) << image;
            // Moves on even after a failed comparison, so the next name is judged against its
            // direct predecessor.
            previous = position;
        }
    }
}

// The order fixed when the program is built is the one the selection sort
// gives the loaded lines.
TEST_F(BuiltInCatalogueTest, StartUpOrderIsTheSelectionSortsOrder) {
    catalogue.sortCatalogue();
    reference.loadAlphabetically();
    expectSameTable(reference, catalogue);
    // The first and last entries are the lines built in at positions 527 and 158.
    Catalogue inCatalogueOrder;
    // A third table is needed because the other two are in alphabetical order by now, while 527
    // and 158 are positions in catalogue order.
    inCatalogueOrder.loadCatalogue();
    EXPECT_EQ(reference.entry(1).view(), inCatalogueOrder.entry(527).view());
    EXPECT_EQ(reference.entry(lastPosition).view(), inCatalogueOrder.entry(158).view());
    // Whatever the table held before.
    reference.loadAlphabetically();
    expectSameTable(reference, catalogue);
}

TEST_F(BuiltInCatalogueTest, DegreeSignTitleComesLastAmongTheMs) {
    catalogue.sortCatalogue();
    int lastM = 0;
    for (int p = 1; p <= lastPosition; ++p) {
        if (entry(p).column(1) == 'M') {
            // Overwritten at each match, so the loop ends with the last title in M.
            lastM = p;
        }
    }
    ASSERT_NE(lastM, 0);
    // SF8363 is the line at catalogue position 494, whose second character has code 248. It comes
    // last only if characters compare as unsigned; as a signed value it would sort before the
    // letters.
    EXPECT_EQ(imageFileOf(entry(lastM)), "SF8363");
}

// ---- Loading ----

TEST_F(BuiltInCatalogueTest, LoadingAgainPadsEachLineOnlyOnce) {
    // SetUp has loaded the table once already, so this is the second load. Padding added to the
    // old contents would show as four extra blanks in place of two.
    catalogue.loadCatalogue();
    EXPECT_EQ(catalogue.entryCount(), lastPosition);
    for (int p = 1; p <= lastPosition; ++p) {
        EXPECT_EQ(entry(p).view(), std::string(builtInCatalogue[p - 1]) + "  ") << "position " << p;
    }
    reference.loadCatalogue();
    expectSameTable(catalogue, reference);
}

TEST_F(BuiltInCatalogueTest, LoadingAfterSortingRestoresCatalogueOrder) {
    reference.loadCatalogue();
    catalogue.sortCatalogue();
    // Makes sure the sort really moved lines; otherwise the reload would have nothing to restore
    // and the comparison would prove nothing.
    ASSERT_NE(entry(1).view(), reference.entry(1).view());
    catalogue.loadCatalogue();
    expectSameTable(catalogue, reference);
}

TEST_F(BuiltInCatalogueTest, CellsBeyondTheCatalogueStayEmpty) {
    // Repeats sorting and loading so that anything either step leaves beyond the last line has a
    // chance to build up, then sorts once more, so the check sees a sorted table.
    for (int round = 0; round < 2; ++round) {
        catalogue.sortCatalogue();
        catalogue.loadCatalogue();
    }
    catalogue.sortCatalogue();
    EXPECT_EQ(catalogue.entryCount(), lastPosition);
    // Starts just past the last line. A sort that took in the unused cells could exchange them
    // with lines, and text would then turn up here.
    for (int p = lastPosition + 1; p <= Catalogue::capacity; ++p) {
        EXPECT_TRUE(entry(p).empty()) << "position " << p;
    }
}

}  // namespace
}  // namespace quill
