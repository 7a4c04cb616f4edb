// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display/cell_grid.h"
#include "display/presenter/terminal_output.h"
#include "display/terminal_capabilities.h"
#include "support/terminal_emulator.h"

namespace quill::testing {

// The DOS colour numbers the cell model holds.
namespace dos {
constexpr int black = 0;
constexpr int blue = 1;
constexpr int green = 2;
constexpr int red = 4;
constexpr int brown = 6;
constexpr int lightGrey = 7;
constexpr int lightGreen = 10;
constexpr int lightCyan = 11;
constexpr int lightRed = 12;
constexpr int yellow = 14;
constexpr int white = 15;
}  // namespace dos

// ---------------------------------------------------------------------------
// Terminals to present on, as terminfo describes them.

TerminalCapabilities xterm256();      // xterm-256color
TerminalCapabilities linuxConsole();  // the Linux virtual console
TerminalCapabilities withoutBce();    // no bce, ECH or rep: coloured blanks are written
TerminalCapabilities eagerWrap();     // am without xenl: the last cell scrolls
TerminalCapabilities vt100();         // no colours, no bce, no ECH
// The same terminal for a user who set NO_COLOR.
TerminalCapabilities withoutColour(TerminalCapabilities caps);

// ---------------------------------------------------------------------------
// The menu screen: a yellow-on-blue double frame round a 20-row list of
// catalogue lines from column 8, the bar in green, a light red menu line and
// a white title line.

constexpr int listColumn = 8;
constexpr int windowRows = 20;
constexpr int lastPosition = 46;  // entries of the little catalogue below

// A catalogue line after loading (68 characters).
std::string entry(int position);

// Where the hidden cursor stands once the screen is painted: where writing
// the bar left it, or on the bar's row, where screen readers look for it.
enum class CursorAt { afterBar, onBar };

// The screen as the menu paints it, with the window from position top and the
// bar on window row barRow.
CellGrid menuScreen(int top, int barRow, CursorAt cursor = CursorAt::afterBar);

// A 80-character frame line.
std::string border(char left, char middle, char right);

// ---------------------------------------------------------------------------
// A presenter and an emulated terminal that receives everything it sends.

struct Session {
    explicit Session(TerminalCapabilities caps, int terminalColumns = CellGrid::columns,
                     int terminalRows = CellGrid::rows, CharacterMode mode = CharacterMode::utf8);

    // Sends the next frame and returns its bytes.
    std::string show(const CellGrid& model, bool cursorVisible = false);

    // Where the terminal differs from the model, cursor included ("" when
    // it shows it), and the emulator's faults; the terminal's first row
    // showing the model's row viewTop.
    std::string mismatch(const CellGrid& model, int viewTop = 1) const;

    TerminalEmulator terminal;
    bool boldIsBright;
    bool monochrome;
    TerminalOutput output;
    int columns;
    int rows;
};

// Where the terminal differs from the model ("" when it shows it), including
// the area beyond the model, which must stay blank in the default colours.
// In monochrome every cell must be in the default colours, in reverse video
// where the model's background is neither black nor blue. The terminal's
// first row shows the model's row viewTop.
std::string mismatches(const TerminalEmulator& terminal, const CellGrid& model, int columns,
                       int rows, bool boldIsBright = false, bool monochrome = false,
                       int viewTop = 1);

// Every parameter of every SGR sequence in the bytes.
std::vector<int> sgrParameters(std::string_view bytes);

// SGR parameters that set a colour (30-49, 90-107, 38 and 48 forms).
bool setsAColour(int sgrParameter);

inline bool contains(std::string_view bytes, std::string_view part) {
    return bytes.find(part) != std::string_view::npos;
}

}  // namespace quill::testing
