// SPDX-License-Identifier: MIT
#include "display/presenter/terminal_output.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/cell_grid.h"
#include "display/terminal_capabilities.h"
#include "support/presenter_session.h"
#include "support/terminal_emulator.h"

namespace quill {
namespace {

using namespace testing;

// Model coordinates in these tests start at 1, so valid cells run from (1,1) to (80,25), column
// first. Escape sequences name the row first, which matters when comparing the two: model position
// (40,12) goes out as 12;40.
constexpr int columns = CellGrid::columns;
constexpr int rows = CellGrid::rows;

// The screen row of window row r.
constexpr int screenRowOf(int windowRow) {
    // Window row 1 lies on screen row 2, below the top of the frame. A bar on window row 5 is
    // therefore looked for on screen row 6.
    return windowRow + 1;
}

// ---------------------------------------------------------------------------
// Frames.

TEST(TerminalOutputTest, FirstFramePaintsAndAnIdenticalOneSendsNothing) {
    Session session(xterm256());
    const CellGrid model = menuScreen(1, 1);
    // The bytes of the first frame are kept so that two things can be checked: what the emulator
    // ended up showing, and that the frame began from a cleared screen. The second show of the
    // same model must come back empty, because the output compares against what it last sent.
    const std::string first = session.show(model);
    EXPECT_EQ(session.mismatch(model), "");
    EXPECT_TRUE(contains(first, "\x1b[2J"));
    EXPECT_EQ(session.show(model), "");
}

TEST(TerminalOutputTest, QuestionFollowsTheFrameInTheSameBytes) {
    TerminalOutput output(xterm256());
    output.enter(false);
    // The frame is copied into a string because the returned bytes lie in the output's own buffer,
    // which the next call extends or rewrites. Comparing through the original view would compare
    // the buffer with itself.
    const std::string frame(output.frame(menuScreen(1, 1), false, columns, rows));
    // The question is appended to the frame already pending, so both can go out in one write. ESC
    // [ c asks for the device attributes and ESC [ 5 n for the status. With DeviceQuestion::none
    // the result is the frame's bytes alone.
    EXPECT_EQ(output.ask(DeviceQuestion::attributes), frame + "\x1b[c");
    output.frame(menuScreen(1, 2), false, columns, rows);
    EXPECT_TRUE(output.ask(DeviceQuestion::status).ends_with("\x1b[5n"));
    const std::string unchanged(output.frame(menuScreen(1, 2), false, columns, rows));
    EXPECT_EQ(output.ask(DeviceQuestion::none), unchanged);
}

TEST(TerminalOutputTest, EveryChangeOfTheMenuEndsAsTheModel) {
    // The frames the menu produces in use, on each kind of terminal, with the
    // hidden cursor where painting left it and on the bar's row. The cursor
    // must end where the model has it, hidden or not.
    const std::vector<std::pair<int, int>> walk = {{1, 1},  {1, 2}, {1, 20}, {2, 20},
                                                   {3, 20}, {3, 1}, {2, 1},  {22, 1},
                                                   {22, 7}, {2, 7}, {27, 20}};
    const struct {
        const char* name;
        TerminalCapabilities caps;
        int columns, rows;
    } terminals[] = {
        {"xterm-256color", xterm256(), 80, 25},
        {"linux", linuxConsole(), 80, 25},
        {"no bce", withoutBce(), 80, 25},
        {"am without xenl", eagerWrap(), 80, 25},
        {"larger xterm", xterm256(), 120, 40},
        {"larger, no bce", withoutBce(), 100, 30},
        {"NO_COLOR xterm-256color", withoutColour(xterm256()), 80, 25},
        {"vt100", vt100(), 80, 25},
        {"larger vt100", vt100(), 100, 30},
    };
    for (const auto& t : terminals) {
        for (const CursorAt cursor : {CursorAt::afterBar, CursorAt::onBar}) {
            // Each pair of terminal and cursor placement gets a new session, so the walk begins
            // with a full paint and every later step is an update of the step before. Going from
            // top 1 to 2 shifts the list by one line, 3 to 2 shifts it back, and 2 to 22 replaces
            // a whole window.
            Session session(t.caps, t.columns, t.rows);
            for (const auto& [top, bar] : walk) {
                const CellGrid model = menuScreen(top, bar, cursor);
                session.show(model);
                std::string report = session.mismatch(model);
                // The exemption applies only where the model's last cell is also the screen's last
                // cell, on a terminal that wraps as soon as that cell is written. On a larger
                // screen the same cell is an ordinary one. The whole report is compared, so a
                // second mismatch beside this one still fails the test.
                if (t.caps.autoMargins && !t.caps.deferredWrap && t.columns == columns &&
                    t.rows == rows && report == "(80,25) blank's background -1; ") {
                    report.clear();  // that cell cannot be painted there without a scroll
                }
                EXPECT_EQ(report, "") << t.name << ", top " << top << ", bar " << bar
                                      << (cursor == CursorAt::onBar ? ", cursor on the bar" : "");
            }
            // Checked in both directions over the whole walk: a terminal with a scroll region must
            // have been scrolled at least once, and one without must not have scrolled at all. An
            // accidental scroll from writing the bottom right cell would show up here too.
            EXPECT_EQ(session.terminal.scrolls() > 0, t.caps.scrollRegion) << t.name;
        }
    }
}

TEST(TerminalOutputTest, RulesGoOutOnceAndRepeatedOnlyWhereTheEntryHasRep) {
    // The menu's rules are 78 like characters a row: in the line-drawing set,
    // with rep, they cost a glyph and a few bytes each; in UTF-8 they go out
    // in full, and only the bar's blanks are repeated. Without rep nothing
    // changes.
    TerminalCapabilities noRepeat = xterm256();
    noRepeat.repeatCharacter = false;
    const std::vector<std::pair<int, int>> walk = {{1, 1}, {1, 2}, {1, 20}, {2, 20}, {22, 7}};
    for (const CharacterMode mode : {CharacterMode::utf8, CharacterMode::fallback}) {
        // Two sessions receive the same models and differ only in the rep capability, so any
        // difference in size comes from repeats, and any difference in text is an error in them.
        Session repeating(xterm256(), columns, rows, mode);
        Session plain(noRepeat, columns, rows, mode);
        for (const auto& [top, bar] : walk) {
            const CellGrid model = menuScreen(top, bar);
            const std::string shorter = repeating.show(model);
            const std::string longer = plain.show(model);
            if (mode == CharacterMode::utf8) {
                EXPECT_EQ(repeating.mismatch(model), "") << top << "," << bar;
                // The three bytes are the UTF-8 form of the double horizontal rule. A repeat would
                // have to follow its glyph directly as an escape sequence, so finding ESC [ right
                // after one means that a rule was shortened.
                EXPECT_FALSE(contains(shorter, "\xE2\x95\x90\x1b[")) << "a rule repeated";
            }
            EXPECT_LE(shorter.size(), longer.size()) << top << "," << bar;
            EXPECT_EQ(repeating.terminal.faultReport(), "");
            for (int row = 1; row <= rows; ++row) {
                // The two emulators are compared with each other because this works in both modes.
                // In fallback mode the double rules arrive as single ones, so the model's own
                // characters are no measure there.
                EXPECT_EQ(repeating.terminal.rowText(row), plain.terminal.rowText(row))
                    << "row " << row << " at " << top << "," << bar;
            }
            if (mode == CharacterMode::fallback && top == 1 && bar == 1) {
                // Two rules of 78, less a glyph and a repeat each.
                EXPECT_GE(longer.size() - shorter.size(), 2u * 73) << "first frame";
            }
        }
        // Must hold in UTF-8 mode as well, where the bar's blanks are the only run that is
        // repeated.
        EXPECT_GT(repeating.terminal.repeats(), 0);
        EXPECT_EQ(plain.terminal.repeats(), 0);
    }
}

TEST(TerminalOutputTest, CursorVisibilityIsSentOnlyOnChange) {
    Session session(xterm256());
    const CellGrid model = menuScreen(1, 1);
    session.show(model, false);
    EXPECT_FALSE(session.terminal.cursorVisible());
    // The model is unchanged, so the whole output is the xterm entry's string for a normal cursor:
    // blinking off, then cursor on. Asking for the same visibility again must send nothing.
    EXPECT_EQ(session.show(model, true), "\x1b[?12l\x1b[?25h");
    EXPECT_EQ(session.show(model, true), "");
    EXPECT_EQ(session.show(model, false), "\x1b[?25l");
    EXPECT_FALSE(session.terminal.cursorVisible());
}

TEST(TerminalOutputTest, CursorEndsWhereTheModelHasItShownOrHidden) {
    Session session(xterm256());
    CellGrid model = menuScreen(1, 1);
    session.show(model);
    model.placeCursor(40, 12);
    // When the cursor is to appear, it is moved first and shown afterwards, so it does not flash
    // at its old place.
    EXPECT_EQ(session.show(model, true), "\x1b[12;40H\x1b[?12l\x1b[?25h");
    EXPECT_EQ(session.mismatch(model), "");
    model.placeCursor(listColumn, 12);
    // Hiding goes the other way round: the cursor disappears before it moves. The move stays on
    // row 12, from column 40 back 32 columns to column 8, and the relative form takes fewer bytes
    // than a full address.
    EXPECT_EQ(session.show(model, false), "\x1b[?25l\x1b[32D");
    EXPECT_EQ(session.mismatch(model), "");
}

TEST(TerminalOutputTest, InvalidateRepaintsOverWhateverAnotherProgramLeft) {
    Session session(xterm256());
    const CellGrid model = menuScreen(1, 3);
    session.show(model);
    // A child program: colours, a scroll region, text, a scrolled screen.
    session.terminal.feed("\x1b[1;31;47m\x1b[5;10r\x1b[7;1Hsome output\n\n\n\n\x1b[?25h");
    // The bytes above went to the terminal behind the output's back: bold red on white, a region
    // of rows 5 to 10, and four line feeds from row 7, the last of which scrolls that region. The
    // output still believes its old frame is on screen, and without this call the next show would
    // send nothing.
    session.output.invalidate();
    const std::string bytes = session.show(model);
    // The order counts. The cursor is hidden before anything moves, the scroll region is reset to
    // the full screen, and the blue background is set before the clear, because this terminal
    // erases in the current background colour.
    EXPECT_TRUE(bytes.starts_with("\x1b[?25l\x1b[r\x1b[0;44m\x1b[H\x1b[2J")) << bytes.substr(0, 30);
    EXPECT_EQ(session.mismatch(model), "");
    EXPECT_FALSE(session.terminal.cursorVisible());
}

TEST(TerminalOutputTest, SmallTerminalGetsANoticeUntilLargeEnough) {
    Session session(xterm256());
    const CellGrid model = menuScreen(1, 1);
    session.show(model);

    // The output is called directly, not through show, so that the 60 by 20 frame goes to an
    // emulator of that size and the session's own terminal keeps its 80 by 25 screen.
    std::string bytes(session.output.frame(model, false, 60, 20));
    TerminalEmulator small(60, 20, true);
    small.feed(bytes);
    // The notice is centred: on row 10 of 20, and after 10 blanks, that is from column 11. At a
    // width of 50 the spare room shrinks by 10, so the start moves left by 5 to column 6, as
    // checked below.
    EXPECT_EQ(small.rowText(10).substr(10, TerminalOutput::sizeNotice.size()),
              TerminalOutput::sizeNotice);
    EXPECT_FALSE(contains(bytes, "\xE2\x95\x94"));  // no frame corner
    EXPECT_EQ(session.output.frame(model, false, 60, 20), "");

    bytes = session.output.frame(model, false, 50, 20);  // re-centred at the new width
    EXPECT_TRUE(contains(bytes, "\x1b[10;6H" + std::string(TerminalOutput::sizeNotice)));
    // The full notice needs more than 20 columns. What must remain in so small a window is the
    // size required, given as 24 rows because a terminal one row short of the model is still
    // accepted.
    EXPECT_TRUE(contains(session.output.frame(model, false, 20, 3), "Need 80x24"));

    session.terminal.feed("\x1b[0m\x1b[2J");  // what the notice left
    // Back at full size the model is the same one shown before the notice, yet it must be painted
    // from a cleared screen, since the notice replaced it.
    bytes = session.show(model);
    EXPECT_TRUE(contains(bytes, "\x1b[2J"));
    EXPECT_EQ(session.mismatch(model), "");
}

TEST(TerminalOutputTest, SizeChangeRepaintsEverything) {
    Session session(xterm256(), 100, 30);
    const CellGrid model = menuScreen(1, 1);
    session.show(model);
    session.terminal.feed("\x1b[2J");  // the terminal lost its content in the resize
    // Only the row count differs from the frame before, 31 instead of 30, and the model is
    // identical. The size alone must therefore force the repaint; a comparison of cells would find
    // nothing to send.
    const std::string bytes(session.output.frame(model, false, 100, 31));
    session.terminal.feed(bytes);
    EXPECT_TRUE(contains(bytes, "\x1b[2J"));
    EXPECT_EQ(session.mismatch(model), "");
}

// Every cell in other colours than its neighbours, box pieces between
// letters: the most bytes a frame can take.
CellGrid worstCase(int shift) {
    CellGrid model;
    for (int row = 1; row <= rows; ++row) {
        model.placeCursor(1, row);
        const int width = row == rows ? columns - 1 : columns;  // the last cell would scroll
        for (int column = 1; column <= width; ++column) {
            // The foreground changes by 1 and the background by 3 from one column to the next, so
            // no cell can share its neighbour's colours. In row 1 with shift 0, column 1 has
            // foreground 2 on background 4 and column 2 has 3 on 7.
            model.setForeground((column + row + shift) % 16);
            model.setBackground((column * 3 + row + shift) % 8);
            // Odd columns take codes 177 to 223, the shades and box pieces, and even columns take
            // small letters. Column 1 gives 177 and column 2 gives 'c', so in fallback mode the
            // character set may have to change at each cell.
            model.write(std::string(
                1, static_cast<char>(column % 2 == 0 ? 'a' + column % 26 : 176 + column % 48)));
        }
    }
    return model;
}

TEST(TerminalOutputTest, FramesNeverOutgrowTheBufferReservedAtTheStart) {
    for (const CharacterMode mode : {CharacterMode::utf8, CharacterMode::fallback}) {
        TerminalOutput output(linuxConsole(), mode);
        // The address of the start-up bytes stands for the buffer. EXPECT_EQ on two char pointers
        // compares addresses, not text, so a buffer that had to grow and move would fail the
        // checks below.
        const char* buffer = output.enter(false).data();
        for (int shift = 0; shift < 3; ++shift) {
            // After this the first frame is a full repaint. The second, shifted by 5, changes both
            // colours of each cell written, since 5 is a multiple of neither 16 nor 8. Both kinds
            // of frame have to fit in the buffer.
            output.invalidate();
            EXPECT_EQ(output.frame(worstCase(shift), true, columns, rows).data(), buffer);
            EXPECT_EQ(output.frame(worstCase(shift + 5), true, columns, rows).data(), buffer);
        }
    }
}

// ---------------------------------------------------------------------------
// Character sets other than UTF-8.

CellGrid framedText() {
    CellGrid model;
    model.setBackground(dos::blue);
    model.setForeground(dos::yellow);
    model.clear();
    model.write(border('\xC9', '\xCD', '\xBB'));  // 80 characters: the cursor wraps to row 2
    // The codes are those of the DOS character set: a double vertical bar, a degree sign and two e
    // with an acute accent. Fallback mode has to replace them, the last three by a plain o and e,
    // which gives "MoR NUTZ ete".
    model.write("\xBA M\xF8R NUTZ \x82t\x82");
    return model;
}

TEST(TerminalOutputTest, FallbackUsesTheLineDrawingSet) {
    Session session(xterm256(), columns, rows, CharacterMode::fallback);
    const std::string bytes = session.show(framedText());
    for (char c : bytes) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "8-bit byte sent";
    }
    // ESC ( 0 switches to line drawing, where l is the upper left corner and q the horizontal
    // line. One q and 77 repeats make the 78 columns between the corners.
    EXPECT_TRUE(contains(bytes, "\x1b(0lq\x1b[77b"));  // the rule's q once, then repeated
    std::string horizontal;
    for (int i = 0; i < 78; ++i) {
        horizontal += "\u2500";
    }
    EXPECT_EQ(session.terminal.rowText(1), "\u250C" + horizontal + "\u2510");
    EXPECT_TRUE(session.terminal.rowText(2).starts_with("\u2502 MoR NUTZ ete "))
        << session.terminal.rowText(2);
    // The last switch must be back to ASCII. Text sent after the frame would otherwise come out as
    // line pieces.
    EXPECT_GT(bytes.rfind("\x1b(B"), bytes.rfind("\x1b(0")) << "line drawing left on";
}

TEST(TerminalOutputTest, FallbackWithoutLineDrawingUsesAscii) {
    TerminalCapabilities caps = xterm256();
    // With both switching strings and the pairs emptied, corners, rules and sides have to become
    // '+', '-' and '|'. The accented letters are replaced just as before.
    caps.enterLineDrawing.clear();
    caps.exitLineDrawing.clear();
    caps.lineDrawingPairs.clear();
    Session session(caps, columns, rows, CharacterMode::fallback);
    session.show(framedText());
    EXPECT_EQ(session.terminal.rowText(1), "+" + std::string(78, '-') + "+");
    EXPECT_TRUE(session.terminal.rowText(2).starts_with("| MoR NUTZ ete "));
}

// ---------------------------------------------------------------------------
// Taking the terminal over and giving it back.

TEST(TerminalOutputTest, EnterAndLeaveUseTheEntrysStrings) {
    TerminalCapabilities caps;
    caps.enterAlternateScreen = "<smcup>";
    caps.exitAlternateScreen = "<rmcup>";
    caps.keypadOn = "<smkx>";
    caps.keypadOff = "<rmkx>";
    caps.cursorInvisible = "<civis>";
    caps.cursorNormal = "<cnorm>";
    caps.resetAttributes = "<sgr0>";
    TerminalOutput output(caps);
    // The marked strings make the order visible. The alternate screen comes first, so that the
    // clear does not wipe the normal one, and the attributes are reset before the clear. Leaving
    // resets attributes, cursor and keypad before it returns to the normal screen.
    EXPECT_EQ(output.enter(false), "<smcup><smkx><sgr0>\x1b[H\x1b[2J<civis>");
    EXPECT_EQ(output.enter(true), "<smcup><smkx><sgr0>\x1b[H\x1b[2J<cnorm>");
    EXPECT_EQ(output.leave(), "<sgr0><cnorm><rmkx><rmcup>");
}

TEST(TerminalOutputTest, ProgramTakingOverWritesInTheModelsColours) {
    // In monochrome the menu's blue is the paper: the default colours.
    for (const TerminalCapabilities& caps : {xterm256(), withoutColour(xterm256()), vt100()}) {
        Session session(caps);
        session.show(menuScreen(1, 1));
        CellGrid cleared;
        cleared.setBackground(dos::blue);
        cleared.setForeground(dos::yellow);
        cleared.clear();
        session.show(cleared);
        // Text from another program does not pass through frame, so the terminal itself must be
        // left in the model's colours and at its cursor. In monochrome, blue maps to the default
        // attributes, which is why the next check expects them exactly there.
        session.terminal.feed(session.output.writingColours(cleared));
        EXPECT_EQ(session.terminal.defaultAttributes(), caps.monochrome);
        session.terminal.feed("transfer program output");
        // The same text is written to a copy of the model, so the comparison covers characters,
        // colours and the cursor, which ends in column 24 after 23 characters.
        CellGrid expected = cleared;
        expected.write("transfer program output");
        EXPECT_EQ(session.mismatch(expected), "") << caps.monochrome;
    }
}

TEST(TerminalOutputTest, FarewellStaysOnTheNormalScreen) {
    constexpr int farewellLines = 14;
    CellGrid farewell;
    farewell.setBackground(dos::black);
    farewell.setForeground(dos::white);
    farewell.clear();
    const auto farewellText = [](int line) {
        return line % 4 == 0 ? std::string() : "Farewell line " + std::to_string(line);
    };
    for (int line = 1; line <= farewellLines; ++line) {
        farewell.writeLine(farewellText(line));
    }
    for (const TerminalCapabilities& caps : {xterm256(), withoutColour(xterm256()), vt100()}) {
        Session session(caps);
        session.show(menuScreen(1, 1));
        session.terminal.feed(session.output.leave());
        session.terminal.feed("\x1b[3;1Hshell history on the normal screen");
        const std::string bytes(session.output.farewell(farewell, columns, rows));
        session.terminal.feed(bytes);

        CellGrid expected;  // the rows below keep the terminal's own colours
        expected.setBackground(dos::black);
        expected.setForeground(dos::white);
        for (int row = 1; row <= farewellLines; ++row) {
            expected.placeCursor(1, row);
            std::string text = farewellText(row);
            text.resize(CellGrid::columns, ' ');  // the whole row, in these colours
            expected.write(text);
        }
        // The last line ends with a line break, so the cursor belongs on row 15, the first row
        // below the farewell, ready for the shell's prompt.
        expected.placeCursor(1, farewellLines + 1);
        EXPECT_EQ(session.mismatch(expected), "") << caps.monochrome;
        EXPECT_TRUE(session.terminal.defaultAttributes());
        EXPECT_EQ(session.terminal.rowText(5).substr(0, 15), "Farewell line 5");
    }
}

// ---------------------------------------------------------------------------
// A terminal of 24 rows: the model's rows 1 to 24, or 2 to 25 while row 25
// holds something.

constexpr int shortRows = rows - 1;

CellGrid withLastRow(CellGrid model, std::string_view text) {
    // The model is taken by value, so the caller's grid stays as it was. The cursor is left just
    // after the text on row 25: "Find: PAC" leaves it in column 10. Only the cells under the new
    // text are replaced, so a shorter text would leave the end of a longer one standing.
    model.placeCursor(1, rows);
    model.setBackground(dos::black);
    model.setForeground(dos::white);
    model.write(text);
    return model;
}

TEST(TerminalOutputShortTest, TheMenuShowsItsFirst24RowsAndTheNoticeIsForSmallerTerminals) {
    for (const TerminalCapabilities& caps : {xterm256(), eagerWrap(), withoutBce(), vt100()}) {
        Session session(caps, columns, shortRows);
        for (const CellGrid& model :
             {menuScreen(1, 1), menuScreen(1, 2), menuScreen(1, windowRows),
              menuScreen(2, windowRows), menuScreen(21, 1), menuScreen(1, 1)}) {
            const std::string bytes = session.show(model);
            EXPECT_FALSE(contains(bytes, TerminalOutput::sizeNotice));
            // Where writing the last cell scrolls, the frame's corner there is left out.
            const bool cornerLeftOut = caps.autoMargins && !caps.deferredWrap;
            // At 80 by 24 the screen's last cell is the model's (80,24), which holds a piece of
            // the frame, so leaving it out is reported as a blank character. At 80 by 25 the last
            // cell was blank already and only its background could differ.
            EXPECT_EQ(session.mismatch(model), cornerLeftOut ? "(80,24) character 32; " : "")
                << caps.monochrome;
        }
    }
    struct Size {
        int columns;
        int rows;
        bool fits;
    };
    for (const Size size : {Size{80, 24, true}, Size{120, 24, true}, Size{80, 25, true},
                            Size{79, 24, false}, Size{80, 23, false}}) {
        // 80 by 24 is the smallest size that fits. The two refused sizes each miss it by one, in
        // columns or in rows, and the session below checks that the notice follows the same limit.
        EXPECT_EQ(TerminalOutput::fits(size.columns, size.rows), size.fits)
            << size.columns << "x" << size.rows;
        Session session(xterm256(), size.columns, size.rows);
        EXPECT_EQ(contains(session.show(menuScreen(1, 1)), TerminalOutput::sizeNotice), !size.fits)
            << size.columns << "x" << size.rows;
    }
}

TEST(TerminalOutputShortTest, WhileRow25HoldsSomethingTheViewShowsRows2To25) {
    Session session(xterm256(), columns, shortRows);
    const CellGrid menu = menuScreen(1, 1);
    session.show(menu);
    // The find line, its cursor shown; then an error report's text, hidden.
    CellGrid finding = withLastRow(menu, "Find: PAC");
    session.show(finding, true);
    // The second argument is the model row expected on the screen's first row. With 2, model row
    // 25 is compared with screen row 24.
    EXPECT_EQ(session.mismatch(finding, 2), "");
    EXPECT_TRUE(session.terminal.cursorVisible());
    EXPECT_GT(session.terminal.scrolls(), 0);  // the view moved by a scroll, not a repaint
    finding = withLastRow(finding, "Find: PACMAN");
    session.show(finding, true);
    EXPECT_EQ(session.mismatch(finding, 2), "");
    // Built from the plain menu, so the find line is gone and only the report stands on row 25.
    // The cursor is hidden this time, which shows that text alone is enough to keep the view down.
    const CellGrid report = withLastRow(menu, "Runtime error 160 at 0001:0002.");
    session.show(report);
    EXPECT_EQ(session.mismatch(report, 2), "");
    // Row 25 blank again: rows 1 to 24.
    session.show(menu);
    EXPECT_EQ(session.mismatch(menu), "");
}

TEST(TerminalOutputShortTest, TheCursorShownOnRow25BringsItIntoView) {
    Session session(xterm256(), columns, shortRows);
    CellGrid model = menuScreen(1, 1);
    session.show(model);
    model.placeCursor(1, rows);  // lines scrolled up, the next to come on row 25
    // Row 25 is still blank here. The visible cursor on it is the only reason for the view to
    // move.
    session.show(model, true);
    EXPECT_EQ(session.mismatch(model, 2), "");
    session.show(model, false);  // hidden there, as the menu parks it: rows 1 to 24
    // While rows 1 to 24 are in view, a cursor on row 25 has no place on the screen. It is moved
    // to row 24 so that the comparison can include its position.
    model.placeCursor(1, rows - 1);
    session.show(model, false);
    EXPECT_EQ(session.mismatch(model), "");
}

TEST(TerminalOutputShortTest, TheFarewellKeepsItsLastRowInView) {
    CellGrid farewell;
    farewell.setBackground(dos::black);
    farewell.setForeground(dos::white);
    farewell.clear();
    for (int row = 1; row <= rows; ++row) {
        farewell.placeCursor(1, row);
        farewell.write("Line " + std::to_string(row));
    }
    farewell.placeCursor(10, rows);
    Session session(xterm256(), columns, shortRows);
    session.show(menuScreen(1, 1));
    session.terminal.feed(session.output.leave());
    session.terminal.feed(session.output.farewell(farewell, columns, shortRows));
    EXPECT_EQ(session.terminal.rowText(1).substr(0, 6), "Line 2");
    EXPECT_EQ(session.terminal.rowText(shortRows).substr(0, 7), "Line 25");
    EXPECT_EQ(session.terminal.cursorRow(), shortRows);
    EXPECT_EQ(session.terminal.cursorColumn(), 10);
}

// ---------------------------------------------------------------------------
// Monochrome: the default colours, reverse video for light backgrounds.

// The cells the terminal shows in reverse video.
std::set<std::pair<int, int>> reverseCells(const TerminalEmulator& terminal) {
    // Cells are held as column and row, the same order as in barCells, so that the two sets can be
    // compared directly. The terminal must be at least as large as the model, since each model
    // position is read.
    std::set<std::pair<int, int>> cells;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            if (terminal.at(column, row).reverse) {
                cells.insert({column, row});
            }
        }
    }
    return cells;
}

// The cells the bar covers, on the window from the first position.
std::set<std::pair<int, int>> barCells(int barRow) {
    // The end is inclusive, hence the 1 taken off. With the list starting in column 8, an entry of
    // 12 characters covers columns 8 to 19.
    const int barEnd = listColumn + static_cast<int>(entry(barRow).size()) - 1;
    std::set<std::pair<int, int>> cells;
    for (int column = listColumn; column <= barEnd; ++column) {
        cells.insert({column, screenRowOf(barRow)});
    }
    return cells;
}

std::string colourParameters(std::string_view bytes) {
    std::string found;
    for (int parameter : sgrParameters(bytes)) {
        // Parameter 1, bold, counts as a colour here, since many terminals show bold text in a
        // brighter one. Parameters 1 and 31 would give "1 31 "; reverse video is not collected, so
        // a monochrome frame gives an empty string.
        if (setsAColour(parameter) || parameter == 1) {
            found += std::to_string(parameter) + " ";
        }
    }
    return found;
}

TEST(TerminalOutputMonochromeTest, MainScreenShowsOnlyTheBarInReverseVideo) {
    for (const TerminalCapabilities& caps : {withoutColour(xterm256()), vt100()}) {
        Session session(caps);
        const CellGrid model = menuScreen(1, 5, CursorAt::onBar);
        const std::string bytes = session.show(model);
        EXPECT_EQ(colourParameters(bytes), "");
        EXPECT_EQ(reverseCells(session.terminal), barCells(5));
        EXPECT_EQ(session.mismatch(model), "");
    }
}

TEST(TerminalOutputMonochromeTest, BarMoveRepaintsTheTwoRowsInAndOutOfReverseVideo) {
    for (const TerminalCapabilities& caps : {withoutColour(xterm256()), vt100()}) {
        Session session(caps);
        session.show(menuScreen(1, 5));
        const CellGrid moved = menuScreen(1, 6);
        const std::string bytes = session.show(moved);
        EXPECT_EQ(colourParameters(bytes), "");
        // The exact set is required: moving the bar from window row 5 to 6 may touch screen rows 6
        // and 7 and no others.
        EXPECT_EQ(session.terminal.takeTouchedRows(),
                  (std::set<int>{screenRowOf(5), screenRowOf(6)}));
        EXPECT_EQ(reverseCells(session.terminal), barCells(6));
        EXPECT_EQ(session.mismatch(moved), "");
    }
}

TEST(TerminalOutputMonochromeTest, BackgroundsOtherThanBlackAndBlueAreReverseVideo) {
    for (int background = dos::black; background <= dos::lightGrey; ++background) {
        Session session(withoutColour(xterm256()));
        CellGrid model;
        model.setBackground(dos::blue);
        model.clear();
        model.setForeground(dos::lightCyan);
        model.setBackground(background);
        model.placeCursor(30, 10);
        // The blank is there because it has no glyph: its background shows only if reverse video
        // is applied to empty cells as well.
        model.write("E ");  // a letter and a blank, as in the drive box
        session.show(model);
        const bool reverse = background != dos::black && background != dos::blue;
        EXPECT_EQ(session.terminal.at(30, 10).reverse, reverse) << background;
        EXPECT_EQ(session.terminal.at(31, 10).reverse, reverse) << background;
        EXPECT_EQ(session.mismatch(model), "") << background;
    }
}

// ---------------------------------------------------------------------------
// Byte budgets of the menu's frames.

TEST(TerminalOutputBudgetTest, MenuFramesStayWithinTheirBytes) {
    struct Screen {
        int top, bar;
    };
    // Top 0 is no position of the menu; it marks the step that has no frame before it.
    constexpr Screen none{0, 0};
    const struct {
        const char* name;
        Screen from, to;
        std::size_t limit;
    } steps[] = {
        {"first", none, {1, 5}, 2000},     {"barMove", {1, 5}, {1, 6}, 170},
        {"scroll", {1, 20}, {2, 20}, 200}, {"scrollThree", {1, 20}, {4, 20}, 400},
        {"page", {2, 20}, {22, 20}, 900},
    };
    // Each paced frame is followed by the longer of the two questions, and
    // the start-up bytes by the other.
    const std::size_t question = questionBytes(DeviceQuestion::status).size();
    const std::size_t probe = questionBytes(DeviceQuestion::attributes).size();
    const struct {
        const char* name;
        TerminalCapabilities caps;
    } terminals[] = {
        {"xterm-256color", xterm256()},
        {"xterm-256color+NO_COLOR", withoutColour(xterm256())},
    };
    for (const auto& t : terminals) {
        for (const CursorAt cursor : {CursorAt::afterBar, CursorAt::onBar}) {
            for (const auto& step : steps) {
                TerminalOutput output(t.caps);
                const std::size_t startUp = output.enter(false).size() + probe;
                if (step.from.top != 0) {
                    // The result is dropped on purpose. The call only makes the output remember
                    // the starting screen, so that the frame measured next is the update from it.
                    output.frame(menuScreen(step.from.top, step.from.bar, cursor), false, columns,
                                 rows);
                }
                // The sum is what goes out in one go, question included, so a limit of 170 leaves
                // the bar's move 166 bytes beside the 4 of the status question. The first step
                // also carries the start-up bytes and the attributes question.
                const std::size_t bytes =
                    output.frame(menuScreen(step.to.top, step.to.bar, cursor), false, columns, rows)
                        .size() +
                    question + (step.from.top == 0 ? startUp : 0);
                const std::string name = std::string(t.name) + "." + step.name +
                                         (cursor == CursorAt::onBar ? ".cursorOnBar" : "");
                // The measured size is recorded in the test report even when it is within the
                // limit, so that slow growth can be followed.
                RecordProperty(name, static_cast<int>(bytes));
                EXPECT_LE(bytes, step.limit) << name;
            }
        }
    }
}

}  // namespace
}  // namespace quill
