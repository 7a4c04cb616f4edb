// SPDX-License-Identifier: MIT
#include "display/presenter/screen_diff.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "display/presenter/terminal_encoder.h"
#include "support/presenter_session.h"
#include "support/terminal_emulator.h"

namespace quill {
namespace {

using namespace testing;

// The ANSI number of the red the emulator reports.
constexpr int ansiRed = 1;

// The model counts its rows from 1, the cells from 0.
ScreenCells cellsOf(const CellGrid& model) {
    ScreenCells cells{};
    for (int row = 1; row <= CellGrid::rows; ++row) {
        cells[row - 1] = model.rowCells(row);
    }
    return cells;
}

// The diff painting through an encoder onto an emulated terminal.
struct DiffBench {
    // Members are initialised in the order they are declared: the terminal reads two flags from
    // caps before the encoder takes caps over by move, and the diff needs the finished encoder.
    // Reordering the members would break this.
    explicit DiffBench(TerminalCapabilities caps, int terminalColumns = CellGrid::columns,
                       int terminalRows = CellGrid::rows)
        : terminal(terminalColumns, terminalRows, caps.backColourErase, caps.deferredWrap),
          encoder(std::move(caps), CharacterMode::utf8),
          diff(encoder),
          columns(terminalColumns),
          rows(terminalRows) {
        diff.setTerminalSize(columns, rows);
        encoder.setTerminalWidth(columns);
        encoder.resetAttributes();
    }

    // The bytes that bring the terminal to the model: a clear the first time,
    // a moved band scrolled afterwards, then the changed cells.
    std::string show(const CellGrid& model) {
        // One frame as a presenter would send it. The scroll or the clear comes first because
        // paint compares against what the terminal shows after it and sends only what still
        // differs.
        encoder.startFrame();
        const ScreenCells wanted = cellsOf(model);
        if (diff.known()) {
            diff.scrollMovedBand(wanted);
        } else {
            diff.clearFor(wanted);
        }
        diff.paint(wanted, CellGrid::rows, CellGrid::columns);
        std::string bytes(encoder.bytes());
        // Drops the rows touched by earlier frames, so a test that asks after show sees this
        // frame's rows alone.
        terminal.takeTouchedRows();
        terminal.feed(bytes);
        return bytes;
    }

    // Empty when the emulator met no fault and its screen matches the model. Tests check it beside
    // the bytes, since short output is worth nothing if the picture is wrong.
    std::string mismatch(const CellGrid& model) const {
        return terminal.faultReport() + mismatches(terminal, model, columns, rows);
    }

    TerminalEmulator terminal;
    TerminalEncoder encoder;
    ScreenDiff diff;
    int columns;
    int rows;
};

// Whether the bytes hold an erase: ED, EL or ECH.
bool sendsErase(std::string_view bytes) {
    for (std::string_view erase : {"J", "K", "X"}) {
        for (std::size_t at = bytes.find(erase); at != std::string_view::npos;
             at = bytes.find(erase, at + 1)) {
            // Steps back over the digits to the start of the sequence. For ESC [ 6 0 X the X is at
            // 4, start goes down to 2 and the two bytes before it are ESC and the bracket. The X
            // in a word like "BOX" has no such start and is passed over.
            std::size_t start = at;
            while (start > 0 && bytes[start - 1] >= '0' && bytes[start - 1] <= '9') {
                --start;
            }
            // The check for 2 comes first, as the subtraction would otherwise wrap around below
            // zero.
            if (start >= 2 && bytes.substr(start - 2, 2) == "\x1b[") {
                return true;
            }
        }
    }
    return false;
}

TEST(ScreenDiffTest, AnIdenticalScreenSendsNothing) {
    DiffBench bench(xterm256());
    const CellGrid model = menuScreen(1, 1);
    EXPECT_TRUE(contains(bench.show(model), "\x1b[2J"));
    EXPECT_EQ(bench.mismatch(model), "");
    // Not even a cursor move or a colour may be sent, or an idle menu would keep writing to the
    // terminal.
    EXPECT_EQ(bench.show(model), "");
}

TEST(ScreenDiffTest, BarMoveSendsOnlyTheTwoRows) {
    // Neighbours in both directions, and a jump across the window in which the rows between must
    // stay untouched.
    for (const auto& [from, to] : {std::pair{5, 6}, std::pair{6, 5}, std::pair{1, 20}}) {
        DiffBench bench(xterm256());
        bench.show(menuScreen(1, from));
        const CellGrid moved = menuScreen(1, to);
        bench.show(moved);
        // Entry n of the window stands on screen row n + 1, so a move from 5 to 6 touches rows 6
        // and 7 and no others.
        EXPECT_EQ(bench.terminal.takeTouchedRows(), (std::set<int>{from + 1, to + 1}));
        EXPECT_EQ(bench.mismatch(moved), "") << from << " to " << to;
    }
}

TEST(ScreenDiffTest, OneEntryScrollUsesTheScrollRegion) {
    struct Case {
        int fromTop, fromBar, toTop, toBar;
        std::string_view scroll;  // LF at the bottom margin, or RI at the top
    };
    // The bar keeps its place in the window while the entries move under it: from top 1 to 2 they
    // go up by one, from 2 to 1 down by one.
    for (const Case& c : {Case{1, 20, 2, 20, "\n"}, Case{2, 1, 1, 1, "\x1bM"}}) {
        DiffBench bench(xterm256());
        bench.show(menuScreen(c.fromTop, c.fromBar));
        const CellGrid scrolled = menuScreen(c.toTop, c.toBar);
        const std::string bytes = bench.show(scrolled);
        EXPECT_EQ(bench.terminal.scrolls(), 1);
        // The region must be reset right after the scroll; left in place, it would confine later
        // scrolling to the window.
        EXPECT_TRUE(contains(bytes, std::string(c.scroll) + "\x1b[r"));
        // The row scrolled in and the row to which the old bar was carried along.
        EXPECT_LE(bench.terminal.takeTouchedRows().size(), 2u);
        EXPECT_EQ(bench.mismatch(scrolled), "");
    }
}

TEST(ScreenDiffTest, WindowMovedBySeveralEntriesScrollsByAsManyRows) {
    // The wheel's three entries at the window's edges, and a held key the
    // screen fell behind on.
    struct Case {
        // The rows field is the distance between the two tops, as 12 - 5 = 7, and the scroll text
        // holds one line feed or reverse index for each of them.
        int fromTop, fromBar, toTop, toBar, rows;
        std::string_view scroll;
    };
    for (const Case& c : {Case{1, 20, 4, 20, 3, "\n\n\n"}, Case{4, 1, 1, 1, 3, "\x1bM\x1bM\x1bM"},
                          Case{5, 20, 12, 20, 7, "\n\n\n\n\n\n\n"}}) {
        SCOPED_TRACE(c.rows);
        DiffBench bench(xterm256());
        bench.show(menuScreen(c.fromTop, c.fromBar));
        const CellGrid scrolled = menuScreen(c.toTop, c.toBar);
        const std::string bytes = bench.show(scrolled);
        // Counts single rows, so the whole distance has to be covered by scrolling and not partly
        // by repainting.
        EXPECT_EQ(bench.terminal.scrolls(), c.rows);
        EXPECT_TRUE(contains(bytes, std::string(c.scroll) + "\x1b[r"));
        // The rows scrolled in and the bar's two rows at most.
        EXPECT_LE(bench.terminal.takeTouchedRows().size(), static_cast<std::size_t>(c.rows) + 2);
        EXPECT_EQ(bench.mismatch(scrolled), "");
    }
}

TEST(ScreenDiffTest, RowsThatOnlyLookShiftedAreNotScrolled) {
    // Blank rows match each other shifted as well as in place.
    CellGrid blank;
    blank.setBackground(dos::blue);
    blank.clear();
    CellGrid changed = blank;
    changed.placeCursor(10, 5);
    changed.write("HELLO");
    DiffBench bench(xterm256());
    bench.show(blank);
    const std::string bytes = bench.show(changed);
    EXPECT_EQ(bench.terminal.scrolls(), 0);
    // The exact bytes: a move to row 5, column 10 and the word. The sequence names the row first,
    // placeCursor the column. No colour is sent, as the word has the colours already in use.
    EXPECT_EQ(bytes, "\x1b[5;10HHELLO");
}

// A move over five blanks takes four bytes, ESC [ 5 C. Four blanks cost the same and are written,
// five cost more and are skipped. A single blank is cheaper than the three bytes of ESC [ C,
// unless it needs a change of colour and another one back.
TEST(ScreenDiffTest, ShortGapsBetweenChangesAreWrittenAgain) {
    // On a screen cleared in blue, two words on row 3 with blue blanks
    // between them, which the terminal already shows.
    const struct {
        const char* name;
        int wordBackground;
        int gap;
        std::string_view bytes;
    } cases[] = {
        {"one blank", dos::blue, 1, "AB CD"},
        {"as long as the move", dos::blue, 4, "AB    CD"},
        {"longer than the move", dos::blue, 5, "AB\x1b[5CCD"},
        {"in other colours", dos::red, 1, "AB\x1b[CCD"},
    };
    for (const auto& c : cases) {
        CellGrid model;
        model.setBackground(dos::blue);
        model.clear();
        model.setForeground(dos::white);
        // Set after the clear, so it colours the words alone and the gap stays blue.
        model.setBackground(c.wordBackground);
        model.placeCursor(1, 3);
        model.write("AB");
        // The first word fills columns 1 and 2, so a gap of 4 puts the second at column 7.
        model.placeCursor(3 + c.gap, 3);
        model.write("CD");
        DiffBench bench(xterm256());
        const std::string bytes = bench.show(model);
        EXPECT_TRUE(contains(bytes, c.bytes)) << c.name << ": " << bytes;
        EXPECT_EQ(bench.mismatch(model), "") << c.name;
    }
}

TEST(ScreenDiffTest, NoScrollRegionWithoutCsr) {
    TerminalCapabilities caps = xterm256();
    caps.scrollRegion = false;
    DiffBench bench(caps);
    bench.show(menuScreen(1, windowRows));
    const CellGrid scrolled = menuScreen(2, windowRows);
    const std::string bytes = bench.show(scrolled);
    // An r followed by a line feed would be the end of a region setting with the scroll behind it.
    // The new picture has to come from repainting instead.
    EXPECT_FALSE(contains(bytes, "r\n"));
    EXPECT_EQ(bench.terminal.scrolls(), 0);
    EXPECT_EQ(bench.mismatch(scrolled), "");
}

TEST(ScreenDiffTest, ErasesWithTheBackgroundOnlyWhereBceSaysSo) {
    CellGrid text;
    text.setBackground(dos::blue);
    text.setForeground(dos::white);
    text.clear();
    text.placeCursor(1, 5);
    text.write(std::string(70, 'W'));
    CellGrid cleared = text;
    // Blanks over columns 11 to 70, which leaves ten letters and 60 cells to clear.
    cleared.placeCursor(11, 5);
    cleared.write(std::string(60, ' '));

    DiffBench withBce(xterm256());
    const std::string first = withBce.show(text);
    // The blue has to be set before the erase, which fills the screen with the background in force
    // at that moment.
    EXPECT_TRUE(contains(first, "\x1b[44m\x1b[H\x1b[2J"));
    EXPECT_LT(first.size(), 200u);
    EXPECT_TRUE(sendsErase(withBce.show(cleared)));
    EXPECT_EQ(withBce.mismatch(cleared), "");

    DiffBench noBce(withoutBce());
    const std::string painted = noBce.show(text);
    EXPECT_GT(painted.size(), 1900u);  // every blue blank written
    EXPECT_EQ(noBce.mismatch(text), "");
    const std::string blanked = noBce.show(cleared);
    // Without that ability an erase would leave the default background, so the 60 blue cells must
    // go out as blanks.
    EXPECT_TRUE(contains(blanked, std::string(60, ' ')));
    EXPECT_EQ(noBce.mismatch(cleared), "");
}

// An erase leaves default colours on any terminal, so cells with the default background can be
// erased whatever the capability says. The limit of 20 bytes rules out 70 written blanks.
TEST(ScreenDiffTest, DefaultBackgroundIsErasedEvenWithoutBce) {
    CellGrid text;
    text.placeCursor(1, 5);
    text.write(std::string(70, 'W'));
    const CellGrid cleared;
    DiffBench bench(withoutBce());
    bench.show(text);
    const std::string bytes = bench.show(cleared);
    EXPECT_TRUE(sendsErase(bytes));
    EXPECT_LT(bytes.size(), 20u);
    EXPECT_EQ(bench.mismatch(cleared), "");
}

TEST(ScreenDiffTest, LastCellNeverScrollsTheTerminal) {
    for (const bool deferredWrap : {false, true}) {
        // Without background erase the red cells have to be written one by one, so the painting
        // really arrives at the last cell of the screen.
        TerminalCapabilities caps = withoutBce();
        caps.deferredWrap = deferredWrap;
        DiffBench bench(caps);
        CellGrid model;
        model.setBackground(dos::red);
        model.clear();
        model.placeCursor(1, CellGrid::rows - 1);
        model.write(std::string(CellGrid::columns, '#'));  // ends with the cursor on row 25
        bench.show(model);
        EXPECT_EQ(bench.terminal.scrolls(), 0) << deferredWrap;
        const bool lastCellPainted =
            bench.terminal.at(CellGrid::columns, CellGrid::rows).background == ansiRed;
        // A terminal that wraps at once would scroll on a character in the last cell, so there it
        // is left unpainted. With deferred wrap the cursor waits at the margin and the cell can be
        // written.
        EXPECT_EQ(lastCellPainted, deferredWrap);
        // The cell before it is painted in both cases, so exactly one cell is given up.
        EXPECT_EQ(bench.terminal.at(CellGrid::columns - 1, CellGrid::rows).background, ansiRed);
        // Had the screen scrolled, the full row of # would stand one row higher.
        EXPECT_EQ(bench.terminal.at(CellGrid::columns, CellGrid::rows - 1).character, U'#');
    }
}

TEST(ScreenDiffTest, LargerTerminalKeepsTheRestBlank) {
    // Larger than the model in both directions. Clearing in the menu's colours or scrolling its
    // window must not spill into the extra columns and rows, which keep the background -1.
    DiffBench bench(xterm256(), 120, 40);
    bench.show(menuScreen(1, 1));
    const CellGrid scrolled = menuScreen(2, windowRows);
    bench.show(scrolled);
    EXPECT_EQ(bench.mismatch(scrolled), "");
    EXPECT_EQ(bench.terminal.at(CellGrid::columns + 1, 3).background, -1);
    EXPECT_EQ(bench.terminal.at(1, CellGrid::rows + 1).background, -1);
}

}  // namespace
}  // namespace quill
