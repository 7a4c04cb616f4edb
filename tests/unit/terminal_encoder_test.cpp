// SPDX-License-Identifier: MIT
#include "display/presenter/terminal_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "support/presenter_session.h"
#include "support/terminal_emulator.h"

namespace quill {
namespace {

using namespace testing;

// Compares the bytes an encoder produces for cursor moves, colours, glyphs, erases, scrolling and
// repeated runs with the exact sequences expected. The encoder remembers the cursor and the
// colours it last sent and leaves out what the terminal already has, so the same call can give
// different bytes after different calls. Most tests therefore begin with clearedEncoder, and some
// call startFrame again after their own preparation, which drops the bytes so far but keeps that
// memory. A few also feed the bytes to a terminal emulator to see what would appear.
constexpr std::uint8_t noColour = defaultColour;

Cell cellOf(char character, int foreground, int background) {
    // The cast keeps bytes above 127 intact where char is signed: '\xC9' becomes 201 and not a
    // negative number.
    return Cell{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(foreground),
                static_cast<std::uint8_t>(background)};
}

// An encoder on a terminal just cleared in the default colours, the cursor
// at the top-left corner: every state known.
TerminalEncoder clearedEncoder(TerminalCapabilities caps,
                               CharacterMode mode = CharacterMode::utf8) {
    TerminalEncoder encoder(std::move(caps), mode);
    encoder.resetAttributes();
    encoder.clearScreen(noColour);
    // Drops the bytes of the reset and the clear, so that a test sees only its own output.
    encoder.startFrame();
    return encoder;
}

// Within a row the shorter relative move is used: column 4 to 16 is 12 to the right. Another row
// takes an absolute address even when the column stays. Parameters equal to 1 are left out where
// the sequence allows, so row 7, column 1 is \x1b[7H, and a move to the same cell sends nothing.
TEST(TerminalEncoderTest, MovesAreCupAlongsideCufAndCub) {
    const struct {
        int fromColumn, fromRow;  // 0: where the cursor is is unknown
        int toColumn, toRow;
        std::string_view bytes;
    } cases[] = {
        {0, 0, 10, 5, "\x1b[5;10H"}, {0, 0, 1, 1, "\x1b[H"},
        {0, 0, 1, 7, "\x1b[7H"},     {4, 3, 4, 3, ""},
        {4, 3, 5, 3, "\x1b[C"},      {4, 3, 16, 3, "\x1b[12C"},
        {9, 3, 6, 3, "\x1b[3D"},     {9, 3, 8, 3, "\x1b[D"},
        {4, 3, 4, 4, "\x1b[4;4H"},   {4, 3, 1, 4, "\x1b[4H"},
        {80, 25, 1, 1, "\x1b[H"},
    };
    for (const auto& c : cases) {
        TerminalEncoder encoder = clearedEncoder(xterm256());
        if (c.fromColumn == 0) {
            // With the position unknown a relative move would start from nowhere, so these cases
            // must all give an absolute address.
            encoder.forgetCursor();
        } else {
            encoder.moveTo(c.fromColumn, c.fromRow);
        }
        // The starting move is discarded here, but the encoder still knows that the cursor is
        // there.
        encoder.startFrame();
        encoder.moveTo(c.toColumn, c.toRow);
        EXPECT_EQ(encoder.bytes(), c.bytes)
            << c.fromColumn << "," << c.fromRow << " to " << c.toColumn << "," << c.toRow;
    }
}

TEST(TerminalEncoderTest, CursorAfterTheLastColumnIsNotTrusted) {
    TerminalEncoder encoder = clearedEncoder(xterm256());
    encoder.put(cellOf('A', noColour, noColour), CellGrid::columns, 3);
    encoder.startFrame();
    // For a known position this move would send nothing, as 4,3 to 4,3 does above.
    encoder.moveTo(CellGrid::columns, 3);
    EXPECT_EQ(encoder.bytes(), "\x1b[3;80H");  // it may wait there, or have wrapped
}

TEST(TerminalEncoderTest, GlyphAfterTheLastColumnWrapsToTheNextRowWithoutAMove) {
    // A terminal with automatic margins puts the next glyph at column 1 of the next row, whether
    // it wraps at once or waits for that glyph. Only that cell can do without a move; any other
    // target needs an address, and so does a terminal that stays in the last column.
    const struct {
        const char* name;
        TerminalCapabilities caps;
        int toColumn, toRow;
        std::string_view bytes;
    } cases[] = {
        {"am with xenl", xterm256(), 1, 4, "B"},
        {"am without xenl", eagerWrap(), 1, 4, "B"},
        {"another cell", xterm256(), 2, 4, "\x1b[4;2HB"},
        {"the same row", xterm256(), 1, 3, "\x1b[3HB"},
        {"no am",
         [] {
             TerminalCapabilities caps = xterm256();
             caps.autoMargins = false;
             return caps;
         }(),
         1, 4, "\x1b[4HB"},
    };
    for (const auto& c : cases) {
        TerminalEncoder encoder = clearedEncoder(c.caps);
        encoder.put(cellOf('A', noColour, noColour), CellGrid::columns, 3);
        encoder.startFrame();
        encoder.put(cellOf('B', noColour, noColour), c.toColumn, c.toRow);
        EXPECT_EQ(encoder.bytes(), c.bytes) << c.name;
    }
    // Only a glyph wraps: an erase from there would act on the last column.
    TerminalEncoder encoder = clearedEncoder(xterm256());
    encoder.put(cellOf('A', noColour, noColour), CellGrid::columns, 3);
    encoder.startFrame();
    encoder.eraseToLineEnd(1, 4, noColour);
    EXPECT_EQ(encoder.bytes(), "\x1b[4H\x1b[K");
}

// DOS and ANSI number red and blue the other way round: DOS 1 is blue and becomes 34, DOS 4 is red
// and becomes 31. The eight bright colours become 90 to 97.
TEST(TerminalEncoderTest, DosColoursAsSgr) {
    constexpr std::array<int, 16> ansiForeground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                    90, 94, 92, 96, 91, 95, 93, 97};
    constexpr std::array<int, 8> ansiBackground = {40, 44, 42, 46, 41, 45, 43, 47};
    constexpr int bold = 1;
    const struct {
        const char* name;
        TerminalCapabilities caps;
    } terminals[] = {{"xterm-256color", xterm256()}, {"linux", linuxConsole()}};
    for (const auto& t : terminals) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            // Gives the eight backgrounds twice over, and never the foreground's own colour: 1
            // goes with 6, 14 with 1.
            const int background = foreground % 8 == dos::lightGrey ? 0 : 7 - foreground % 8;
            // A new encoder for each pair knows no colours and has to send both; a reused one
            // would leave out a part that had not changed.
            TerminalEncoder encoder(t.caps, CharacterMode::utf8);
            encoder.put(cellOf('X', foreground, background), 1, 1);
            const std::vector<int> sent = sgrParameters(encoder.bytes());
            auto sends = [&sent](int parameter) {
                return std::find(sent.begin(), sent.end(), parameter) != sent.end();
            };
            // The Linux console gets a bright foreground as bold plus the normal colour: yellow,
            // 14, is 1 and 33 there, but 93 on xterm.
            const bool brightAsBold = t.caps.linuxConsole && foreground >= 8;
            const int expectedCode = ansiForeground[brightAsBold ? foreground - 8 : foreground];
            EXPECT_TRUE(sends(expectedCode)) << t.name << " foreground " << foreground;
            EXPECT_TRUE(sends(ansiBackground[background]))
                << t.name << " background " << background;
            EXPECT_EQ(sends(bold), brightAsBold) << t.name << " " << foreground;

            // Reading the bytes back shows that they form complete sequences with the X in place,
            // which looking for single parameters would not.
            TerminalEmulator terminal(CellGrid::columns, CellGrid::rows, true);
            terminal.feed(encoder.bytes());
            EXPECT_EQ(terminal.faultReport(), "");
            EXPECT_EQ(terminal.at(1, 1).character, U'X');
        }
    }
}

TEST(TerminalEncoderTest, OnlyTheChangingPartOfTheColoursIsSent) {
    TerminalEncoder encoder = clearedEncoder(xterm256());
    // The first cell changes both parts from the terminal's own colours. The default ones come
    // back through 39 and 49, not through a full reset.
    encoder.put(cellOf('A', dos::yellow, dos::blue), 1, 1);
    encoder.put(cellOf('B', dos::lightRed, dos::blue), 2, 1);   // foreground only
    encoder.put(cellOf('C', dos::lightRed, dos::green), 3, 1);  // background only
    encoder.put(cellOf('D', noColour, noColour), 4, 1);         // the terminal's own colours
    encoder.put(cellOf(' ', noColour, dos::green), 5, 1);       // a blank keeps the foreground
    EXPECT_EQ(encoder.bytes(), "\x1b[93;44mA\x1b[91mB\x1b[42mC\x1b[39;49mD\x1b[42m ");
}

TEST(TerminalEncoderTest, LinuxConsoleDropsBoldForNormalColours) {
    TerminalEncoder encoder = clearedEncoder(linuxConsole());
    encoder.put(cellOf('A', dos::yellow, dos::blue), 1, 1);
    // Yellow and brown share code 33 and differ only in bold, so \x1b[22m alone makes the change.
    // Without it brown would stay bright.
    encoder.put(cellOf('B', dos::brown, dos::blue), 2, 1);
    encoder.put(cellOf('C', dos::lightCyan, dos::blue), 3, 1);
    EXPECT_EQ(encoder.bytes(), "\x1b[1;33;44mA\x1b[22mB\x1b[1;36mC");
}

// The leading 0 clears whatever was set before, such as bold or reverse video, which the new
// colours alone would leave on.
TEST(TerminalEncoderTest, UnknownColoursStartFromAReset) {
    TerminalEncoder encoder(xterm256(), CharacterMode::utf8);
    encoder.setColours(dos::yellow, dos::blue);
    EXPECT_EQ(encoder.bytes(), "\x1b[0;93;44m");
}

TEST(TerminalEncoderTest, MonochromeShowsABackgroundAsReverseVideoAndNoColour) {
    TerminalEncoder encoder = clearedEncoder(withoutColour(xterm256()));
    encoder.put(cellOf('A', dos::yellow, noColour), 1, 1);
    encoder.put(cellOf('B', dos::yellow, dos::green), 2, 1);
    // The blank is still in reverse video, so it needs no sequence although both its colours
    // differ from those of the cell before.
    encoder.put(cellOf(' ', dos::white, dos::red), 3, 1);
    encoder.put(cellOf('C', dos::lightRed, noColour), 4, 1);
    // Reverse video ends with SGR 0: the VT100 has no SGR 27.
    EXPECT_EQ(encoder.bytes(), "A\x1b[7mB \x1b[0mC");

    // Goes through all 16 by 8 colour pairs, each with a glyph and a blank, to show that no colour
    // parameter gets out.
    for (int foreground = 0; foreground < 16; ++foreground) {
        for (int background = 0; background < 8; ++background) {
            encoder.put(cellOf('X', foreground, background), 1, 2);
            encoder.put(cellOf(' ', foreground, background), 2, 2);
        }
    }
    for (int parameter : sgrParameters(encoder.bytes())) {
        EXPECT_TRUE(parameter == 0 || parameter == 7) << "SGR " << parameter;
    }
}

TEST(TerminalEncoderTest, ErasesInABackgroundOnlyWhereTheTerminalFillsWithIt) {
    // An erase fills with the current background only on a terminal with bce; others use their
    // default one. Reverse video does not count as a background, so a monochrome terminal can
    // erase in the default colours alone, even with bce.
    const struct {
        const char* name;
        TerminalCapabilities caps;
        int background;
        bool canErase;
    } cases[] = {
        {"bce, default", xterm256(), noColour, true},
        {"bce, blue", xterm256(), dos::blue, true},
        {"no bce, default", withoutBce(), noColour, true},
        {"no bce, blue", withoutBce(), dos::blue, false},
        {"monochrome, default", withoutColour(xterm256()), noColour, true},
        {"monochrome, reverse video", withoutColour(xterm256()), dos::green, false},
    };
    for (const auto& c : cases) {
        const TerminalEncoder encoder(c.caps, CharacterMode::utf8);
        EXPECT_EQ(encoder.canErase(static_cast<std::uint8_t>(c.background)), c.canErase) << c.name;
    }
}

TEST(TerminalEncoderTest, ErasingLeavesTheCursorWhereItWas) {
    TerminalEncoder encoder = clearedEncoder(xterm256());
    // Only the background is sent for an erase. The A that follows needs no move, as the cursor is
    // still at column 5, and adds just its foreground; after it the cursor is at column 6, where
    // the next erase starts.
    encoder.eraseCharacters(5, 2, 10, dos::blue);
    encoder.put(cellOf('A', dos::yellow, dos::blue), 5, 2);
    encoder.eraseToLineEnd(6, 2, dos::blue);
    EXPECT_EQ(encoder.bytes(), "\x1b[2;5H\x1b[44m\x1b[10X\x1b[93mA\x1b[K");
}

// Scrolling works only at an edge of the region: a line feed on its bottom row moves the band up,
// a reverse index on its top row moves it down. Setting the region moves the cursor, so the
// address has to come after it, and the last sequence gives the region back to the full screen.
TEST(TerminalEncoderTest, BandScrollsThroughTheScrollRegion) {
    const struct {
        const char* name;
        TerminalCapabilities caps;
        bool up;
        int background;
        std::string_view bytes;
        int fill;
    } cases[] = {
        {"up, bce", xterm256(), true, dos::blue, "\x1b[44m\x1b[2;21r\x1b[21H\n\x1b[r", dos::blue},
        {"down, bce", xterm256(), false, dos::blue, "\x1b[44m\x1b[2;21r\x1b[2H\x1bM\x1b[r",
         dos::blue},
        {"up, no bce", withoutBce(), true, dos::blue, "\x1b[2;21r\x1b[21H\n\x1b[r", noColour},
        {"up, monochrome", withoutColour(xterm256()), true, dos::green,
         "\x1b[2;21r\x1b[21H\n\x1b[r", noColour},
    };
    for (const auto& c : cases) {
        TerminalEncoder encoder = clearedEncoder(c.caps);
        // The band is rows 2 to 21. The return value is the background the freed row really has:
        // noColour tells the caller that the terminal did not fill it with the colour asked for.
        const std::uint8_t fill =
            encoder.scrollBand(2, windowRows + 1, c.up, 1, static_cast<std::uint8_t>(c.background));
        EXPECT_EQ(encoder.bytes(), c.bytes) << c.name;
        EXPECT_EQ(fill, c.fill) << c.name;
    }
}

TEST(TerminalEncoderTest, GlyphsGoOutInTheCharacterModesForms) {
    constexpr char topLeftCorner = '\xC9';
    constexpr char horizontal = '\xCD';
    TerminalCapabilities noLineDrawing = xterm256();
    // The switches and the pairs go together; without them plain ASCII is what remains for a
    // frame.
    noLineDrawing.enterLineDrawing.clear();
    noLineDrawing.exitLineDrawing.clear();
    noLineDrawing.lineDrawingPairs.clear();
    // The two frame glyphs share one switch into the line-drawing set, and the switch back comes
    // only when the A needs it. The A is a separate literal because it is a hex digit and would
    // otherwise be read as part of \x90.
    const struct {
        const char* name;
        TerminalCapabilities caps;
        CharacterMode mode;
        std::string_view bytes;
    } cases[] = {
        {"UTF-8", xterm256(), CharacterMode::utf8,
         "\xE2\x95\x94\xE2\x95\x90"
         "A"},
        {"line drawing", xterm256(), CharacterMode::fallback,
         "\x1b(0lq\x1b(B"
         "A"},
        {"ASCII", noLineDrawing, CharacterMode::fallback, "+-A"},
    };
    for (const auto& c : cases) {
        TerminalEncoder encoder = clearedEncoder(c.caps, c.mode);
        encoder.put(cellOf(topLeftCorner, noColour, noColour), 1, 1);
        encoder.put(cellOf(horizontal, noColour, noColour), 2, 1);
        encoder.put(cellOf('A', noColour, noColour), 3, 1);
        EXPECT_EQ(encoder.bytes(), c.bytes) << c.name;
    }
}

// The repeat sequence stands for further copies of the glyph just written, so a run is one glyph
// and count - 1 repeats. Five As take 1 + 4 bytes, no fewer than writing them out; six take the
// same 5 bytes and save one.
TEST(TerminalEncoderTest, RunsGoOutOnceAndRepeatedWhereThatIsShorter) {
    constexpr char horizontal = '\xCD';  // three bytes in UTF-8, one in the line-drawing set
    TerminalCapabilities noRepeat = xterm256();
    noRepeat.repeatCharacter = false;
    const struct {
        const char* name;
        TerminalCapabilities caps;
        CharacterMode mode;
        char character;
        int count;
        std::string_view bytes;
    } cases[] = {
        {"one cell", xterm256(), CharacterMode::utf8, 'A', 1, "A"},
        {"five: the repeat is no shorter", xterm256(), CharacterMode::utf8, 'A', 5, "AAAAA"},
        {"six", xterm256(), CharacterMode::utf8, 'A', 6, "A\x1b[5b"},
        // Not repeated after a UTF-8 character: tmux drops that repeat.
        {"a rule in UTF-8", xterm256(), CharacterMode::utf8, horizontal, 6,
         "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90"},
        {"blanks", xterm256(), CharacterMode::utf8, ' ', 40, " \x1b[39b"},
        {"a rule in the line-drawing set", xterm256(), CharacterMode::fallback, horizontal, 78,
         "\x1b(0q\x1b[77b"},
        {"no rep in the entry", noRepeat, CharacterMode::utf8, 'A', 8, "AAAAAAAA"},
    };
    for (const auto& c : cases) {
        TerminalEncoder encoder = clearedEncoder(c.caps, c.mode);
        const Cell cell = cellOf(c.character, noColour, noColour);
        encoder.putRun(cell, 1, 1, c.count);
        EXPECT_EQ(encoder.bytes(), c.bytes) << c.name;
        // runBytes leaves out the switch into the line-drawing set. The rule of 78 sends 9 bytes
        // in all, 3 of them for the switch, so 6 are expected.
        EXPECT_EQ(encoder.runBytes(cell, c.count),
                  static_cast<int>(c.bytes.size()) - (c.mode == CharacterMode::fallback ? 3 : 0))
            << c.name;
        // The cursor went past the run as though each cell had been written.
        EXPECT_TRUE(encoder.cursorAt(c.count + 1, 1)) << c.name;
    }
}

TEST(TerminalEncoderTest, RunToTheLastColumnLeavesTheWrapAsWritingWould) {
    TerminalEncoder encoder = clearedEncoder(xterm256());
    const Cell cell = cellOf('=', noColour, noColour);
    // Columns 61 to 80: one glyph and 19 repeats, the last of them in the final column.
    encoder.putRun(cell, 61, 3, 20);
    encoder.put(cellOf('B', noColour, noColour), 1, 4);
    TerminalEmulator terminal(80, 25, true);
    // The emulator shows where the glyphs land: the B must come out at the start of row 4 and not
    // over the end of the run.
    terminal.feed(encoder.bytes());
    EXPECT_EQ(terminal.faultReport(), "");
    EXPECT_EQ(terminal.rowText(3), std::string(60, ' ') + std::string(20, '='));
    EXPECT_EQ(terminal.at(1, 4).character, U'B');
    EXPECT_EQ(terminal.repeats(), 19);
}

}  // namespace
}  // namespace quill
