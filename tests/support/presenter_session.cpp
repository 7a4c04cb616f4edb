// SPDX-License-Identifier: MIT
#include "support/presenter_session.h"

#include <array>
#include <utility>

#include "text/cp437.h"

namespace quill::testing {

namespace {

// Supplies presenter tests with terminal descriptions, a catalogue screen as a cell model, and
// checks of what an emulated terminal ends up showing. A Session feeds the presenter's enter
// sequence to its emulator first; each show() then turns a model into bytes and plays them in, and
// mismatch() compares the emulator's cells, cursor and faults with the model. The comparison
// translates model colours to ANSI numbers, or to reverse video in monochrome, before looking at a
// cell. The SGR helpers at the end work on the raw bytes that show() returns instead.
constexpr std::string_view xtermLineDrawingPairs =
    "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

// Indexed by position - 1, so position 1 is the first title. Keep the number of titles equal to
// lastPosition: with fewer, the array still compiles and the last entries are empty.
constexpr std::array<std::string_view, lastPosition> titles = {
    "ACE HARRIER",     "ASTRO BLASTER",    "BATTLE GARAGE",
    "BLADE OF ZENON",  "CASTLE QUEST IV",  "CHROME RACER",
    "COSMIC BOWLING",  "CRYSTAL KNIGHTS",  "DRAGON SPIRE",
    "DUNGEON DELVE 2", "EAGLE STRIKE",     "FIRE SHRINE",
    "GALAXY WARDEN",   "GOLF MASTERS 93",  "HYPER ZONE TENNIS",
    "IRON FIST ARENA", "JUNGLE RUMBLE",    "KNIGHT OF THE MOON",
    "LASER LANCER",    "MAGIC PAGODA",     "MECHA STORM",
    "MIDNIGHT RALLY",  "NINJA SHADOW",     "OCEAN QUEST",
    "PANZER FRONT",    "PIXIE PARK",       "POWER PINBALL",
    "QUASAR TROOPS",   "ROCKET KIDS",      "SAMURAI SAGA  (DSP)",
    "SKY FORTRESS",    "SPACE CADET GOLF", "STAR HOPPER",
    "TANK COMMANDER",  "THUNDER ROADS",    "TURBO HAWK",
    "ULTRA SOCCER 94", "VAMPIRE HUNT",     "WILD CANYON",
    "WIZARD TOWER",    "YETI SLOPES",      "ZAP ZONE",
    "BOMB SQUAD JR",   "CIRCUS TRIX",      "DEEP SEA DIVER",
    "EXTREME SKATE",
};

// Exactly 80 characters, so written from column 1 it ends in the last column of an 80-column row.
constexpr std::string_view menuLine =
    "F1: PRINT LIST    F2: RUN VGS (c)    F3: SET CD-ROM    F4: SORT    F5: QUIT ME !";
constexpr std::string_view titleLine =
    "-+ QUILLBARROW   V.1.0 +-                                 CODED BY THE NIGHT OWL";

// The frame takes rows 1 to 22 (a border, 20 list rows, a border), so these two lines come
// straight below it.
constexpr int menuLineRow = 23;
constexpr int titleLineRow = 24;

// DOS colour numbers as the ANSI colours a terminal must show for them.
constexpr std::array<int, 16> ansiForDos = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The default colour is tested before the mask, which would turn it into one of the 16 ordinary
// colours. It becomes -1, the emulator's own mark for a default colour; light red, 12, becomes
// ANSI 9.
int expectedColour(std::uint8_t colour) {
    return colour == defaultColour ? -1 : ansiForDos[colour & 15];
}

// The foreground a cell shows; on the Linux console bold brightens colours 0-7.
int visibleForeground(const ShownCell& cell, bool boldIsBright) {
    // Bold on colour 3 gives 11, the number expected for DOS yellow. The test for 0 and above
    // keeps a bold default foreground at -1 instead of making it 7.
    if (boldIsBright && cell.bold && cell.foreground >= 0 && cell.foreground < 8) {
        return cell.foreground + 8;
    }
    return cell.foreground;
}

// What a cell of the model must look like on the terminal.
struct Expected {
    // Both colours are ANSI numbers from 0 to 15, or -1 for the terminal's default.
    int foreground;
    int background;
    bool reverse;
};

Expected expectedLook(const Cell& wanted, bool monochrome) {
    if (!monochrome) {
        return {expectedColour(wanted.foreground), expectedColour(wanted.background), false};
    }
    // Black, blue and default backgrounds count as plain paper. On any other, such as the green
    // bar, only reverse video is left to mark the cell, since both colours must be the default.
    const bool paper = wanted.background == dos::black || wanted.background == dos::blue ||
                       wanted.background == defaultColour;
    return {-1, -1, !paper};
}

}  // namespace

// The base for linuxConsole() and withoutBce(), and through the latter for eagerWrap(), so a
// change here reaches those terminals too.
TerminalCapabilities xterm256() {
    TerminalCapabilities caps;
    caps.backColourErase = true;
    caps.autoMargins = true;
    caps.deferredWrap = true;
    caps.scrollRegion = true;
    caps.eraseCharacters = true;
    caps.repeatCharacter = true;
    caps.enterAlternateScreen = "\x1b[?1049h\x1b[22;0;0t";
    caps.exitAlternateScreen = "\x1b[?1049l\x1b[23;0;0t";
    caps.cursorNormal = "\x1b[?12l\x1b[?25h";
    // The reset also selects the ASCII character set, so it ends line drawing as well as colours.
    caps.resetAttributes = "\x1b(B\x1b[m";
    caps.enterLineDrawing = "\x1b(0";
    caps.exitLineDrawing = "\x1b(B";
    caps.lineDrawingPairs = std::string(xtermLineDrawingPairs);
    return caps;
}

// Erasing, repeating, scrolling and the alternate screen strings stay as xterm256() sets them. The
// linuxConsole flag also makes Session read bold as bright.
TerminalCapabilities linuxConsole() {
    TerminalCapabilities caps = xterm256();
    caps.linuxConsole = true;
    caps.cursorInvisible = "\x1b[?25l\x1b[?1c";
    caps.cursorNormal = "\x1b[?25h\x1b[?0c";
    caps.resetAttributes = "\x1b[m\x0f";
    // Line drawing is switched by the shift out and shift in bytes here, and the reset above ends
    // with shift in, so it leaves line drawing too.
    caps.enterLineDrawing = "\x0e";
    caps.exitLineDrawing = "\x0f";
    return caps;
}

TerminalCapabilities withoutBce() {
    TerminalCapabilities caps = xterm256();
    caps.backColourErase = false;
    caps.eraseCharacters = false;
    caps.repeatCharacter = false;
    return caps;
}

// With deferredWrap off, the emulator moves to the next row as soon as the last column is written,
// without waiting for another character.
TerminalCapabilities eagerWrap() {
    TerminalCapabilities caps = withoutBce();
    caps.deferredWrap = false;
    return caps;
}

// Built from a fresh value and not from xterm256(), so the cursor and alternate screen strings
// keep their defaults.
TerminalCapabilities vt100() {
    TerminalCapabilities caps;
    caps.backColourErase = false;
    caps.autoMargins = true;
    caps.deferredWrap = true;
    caps.monochrome = true;
    caps.scrollRegion = true;
    caps.eraseCharacters = false;
    caps.resetAttributes = "\x1b[m\x0f";
    caps.enterLineDrawing = "\x0e";
    caps.exitLineDrawing = "\x0f";
    caps.lineDrawingPairs = std::string(xtermLineDrawingPairs);
    return caps;
}

TerminalCapabilities withoutColour(TerminalCapabilities caps) {
    caps.monochrome = true;
    return caps;
}

// Position must be from 1 to lastPosition, as the index is not checked. The parts have fixed
// widths, 39 + 3 + 3 + 15 + 6 + 4 = 70 characters, so from column 8 a line ends at column 77,
// inside the frame. Position 6 gets a star, USA and SF4006.
std::string entry(int position) {
    std::string line(titles[static_cast<std::size_t>(position - 1)]);
    line.resize(39, ' ');
    line += position % 3 == 0 ? "*  " : "   ";
    line += position % 2 == 0 ? "USA" : "JAP";
    line += std::string(15, ' ');
    // Adding 1000 and dropping the first digit pads to three digits: 7 becomes 1007, then 007.
    const std::string serial = std::to_string(1000 + position).substr(1);
    line += "SF4" + serial + "    ";
    return line;
}

std::string border(char left, char middle, char right) {
    return std::string(1, left) + std::string(78, middle) + std::string(1, right);
}

// Here top + 19 must not pass lastPosition, so top goes up to 27, and barRow runs from 1 to 20.
CellGrid menuScreen(int top, int barRow, CursorAt cursor) {
    CellGrid screen;
    screen.setBackground(dos::blue);
    screen.setForeground(dos::yellow);
    screen.clear();
    screen.setForeground(dos::lightRed);
    screen.placeCursor(1, menuLineRow);
    screen.write(menuLine);
    screen.setForeground(dos::white);
    screen.placeCursor(1, titleLineRow);
    screen.write(titleLine);
    screen.setForeground(dos::yellow);
    screen.placeCursor(1, 1);
    screen.writeLine(border('\xC9', '\xCD', '\xBB'));
    for (int row = 2; row <= windowRows + 1; ++row) {
        screen.placeCursor(1, row);
        screen.write("\xBA" + std::string(78, ' ') + "\xBA");
    }
    // No placeCursor comes before this, so the border lands where the write of row 21 left the
    // cursor. The side rows must therefore stay 80 characters wide.
    screen.writeLine(border('\xC8', '\xCD', '\xBC'));
    // Window row r lies one screen row lower because of the top border: with top 5, window row 3
    // shows position 7 on screen row 4.
    for (int r = 1; r <= windowRows; ++r) {
        screen.placeCursor(listColumn, r + 1);
        screen.write(entry(top + r - 1));
    }
    // The bar is painted last, over its already written line, so that the cursor ends where this
    // write leaves it.
    screen.setBackground(dos::green);
    screen.placeCursor(listColumn, barRow + 1);
    screen.writeLine(entry(top + barRow - 1));
    screen.setBackground(dos::blue);
    if (cursor == CursorAt::onBar) {
        screen.placeCursor(listColumn, barRow + 1);
    }
    return screen;
}

// Members are initialised in the order the struct declares them, so the flags are read from caps
// before it is moved into output. Keep output after them.
Session::Session(TerminalCapabilities caps, int terminalColumns, int terminalRows,
                 CharacterMode mode)
    : terminal(terminalColumns, terminalRows, caps.backColourErase, caps.deferredWrap),
      boldIsBright(caps.linuxConsole),
      monochrome(caps.monochrome),
      output(std::move(caps), mode),
      columns(terminalColumns),
      rows(terminalRows) {
    terminal.feed(output.enter(false));
    // Drops the rows touched by the enter sequence.
    terminal.takeTouchedRows();
}

std::string Session::show(const CellGrid& model, bool cursorVisible) {
    std::string bytes(output.frame(model, cursorVisible, columns, rows));
    // Cleared before feeding, so that after show() the emulator's touched rows are those of this
    // frame alone.
    terminal.takeTouchedRows();
    terminal.feed(bytes);
    return bytes;
}

std::string Session::mismatch(const CellGrid& model, int viewTop) const {
    // The emulator keeps its faults after reporting them, so one fault makes every later
    // mismatch() non-empty.
    std::string report = terminal.faultReport();
    report += mismatches(terminal, model, columns, rows, boldIsBright, monochrome, viewTop);
    // With viewTop 4, a model cursor on row 10 must stand on terminal row 7.
    if (terminal.cursorColumn() != model.cursorColumn() ||
        terminal.cursorRow() != model.cursorRow() - viewTop + 1) {
        report += "cursor at " + std::to_string(terminal.cursorColumn()) + "," +
                  std::to_string(terminal.cursorRow());
    }
    return report;
}

std::string mismatches(const TerminalEmulator& terminal, const CellGrid& model, int columns,
                       int rows, bool boldIsBright, bool monochrome, int viewTop) {
    std::string report;
    int found = 0;
    // Counts every differing cell but describes just the first five, which keeps a failure message
    // readable.
    auto note = [&](int column, int row, const std::string& what) {
        if (++found <= 5) {
            report += "(" + std::to_string(column) + "," + std::to_string(row) + ") " + what + "; ";
        }
    };
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const ShownCell& shown = terminal.at(column, row);
            const int modelRow = row + viewTop - 1;
            const bool inModel = column <= CellGrid::columns && modelRow <= CellGrid::rows;
            // Outside the model a default Cell is expected, so leftovers on a larger terminal are
            // found too.
            const Cell wanted = inModel ? model.cell(column, modelRow) : Cell{};
            const Expected look = expectedLook(wanted, monochrome);
            if (shown.reverse != look.reverse) {
                note(column, row, look.reverse ? "not in reverse video" : "in reverse video");
                // Each cell gets at most one note, so the count is one of cells and not of
                // differences.
                continue;
            }
            // A blank has no ink, so its foreground is not compared. A no-break space passes as
            // well as a space, but the background must still match.
            if (cp437IsBlank(wanted.character)) {
                if (shown.character != U' ' && shown.character != U'\u00A0') {
                    note(column, row, "ink where a blank belongs");
                } else if (shown.background != look.background) {
                    note(column, row, "blank's background " + std::to_string(shown.background));
                }
                continue;
            }
            if (shown.character != cp437ToUnicode(wanted.character)) {
                note(column, row,
                     "character " + std::to_string(static_cast<unsigned long>(shown.character)));
            } else if (visibleForeground(shown, boldIsBright) != look.foreground ||
                       shown.background != look.background) {
                // Prints the foreground as the emulator holds it, before bold brightens it.
                note(column, row,
                     "colours " + std::to_string(shown.foreground) + "/" +
                         std::to_string(shown.background));
            }
        }
    }
    if (found > 5) {
        report += std::to_string(found) + " cells differ";
    }
    return report;
}

std::vector<int> sgrParameters(std::string_view bytes) {
    std::vector<int> found;
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
         at = bytes.find("\x1b[", at + 2)) {
        // The scan stops at the first byte that is neither a digit nor a semicolon. Unless that is
        // an m, the sequence is skipped, as is one cut off by the end of the bytes.
        std::size_t end = at + 2;
        while (end < bytes.size() &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
            ++end;
        }
        if (end == bytes.size() || bytes[end] != 'm') {
            continue;
        }
        int value = 0;
        // The loop includes the final m, which closes the last parameter. An empty parameter
        // counts as 0: ESC [ m gives 0, and ESC [ 1;;33 m gives 1, 0, 33.
        for (std::size_t i = at + 2; i <= end; ++i) {
            if (i == end || bytes[i] == ';') {
                found.push_back(value);
                value = 0;
            } else {
                value = value * 10 + (bytes[i] - '0');
            }
        }
    }
    return found;
}

bool setsAColour(int sgrParameter) {
    // The range includes 39 and 49, so going back to a default colour counts as setting one.
    return (sgrParameter >= 30 && sgrParameter <= 49) ||
           (sgrParameter >= 90 && sgrParameter <= 107);
}

}  // namespace quill::testing
