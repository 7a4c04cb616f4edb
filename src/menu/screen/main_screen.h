// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "menu/catalogue/catalogue.h"
#include "menu/screen/list_window.h"
#include "ports/console.h"

namespace quill {

// The framed main screen with its 20-row list window and the highlight bar,
// the moves of the bar through the catalogue, and the find line on row 25.
// The window works on the catalogue's entryCount: with fewer than 20 entries
// it shows those there are above blank rows, and the bar never passes the last.
class MainScreen {
  public:
    MainScreen(Console& console, const Catalogue& catalogue)
        : console_(console), catalogue_(catalogue) {}

    // Rows 1-24 without the bar; expects the background blue, leaves the
    // foreground yellow.
    void drawMainScreen();
    // The 20 list rows in the current background; leaves the foreground yellow.
    void drawList();
    // The entry at `current` on the green bar; leaves the background blue.
    void drawHighlight();
    // The entry at `current` on blue, which removes the bar.
    void clearHighlight();

    void moveDown();
    void moveUp();
    void pageDown();
    void pageUp();
    // The first entry at the window's top; the last with the window where
    // repeated PgDn leaves it. Both repaint the list, as a page key does.
    void moveHome();
    void moveEnd();
    // Puts the bar on a position, moving the window as little as it can: a
    // position already in the window moves only the bar; any other goes to the
    // window's first row, or near the end the window stops at the last entries.
    void showPosition(int position);
    // Puts the window and the bar back as they were.
    void returnToWindow(const ListWindow& window);

    // The console's cursor to the bar's first column, where a screen reader
    // that follows the cursor finds the entry under the bar.
    void placeCursorOnBar();
    // Row 25: "Find: ", the text, a note when nothing matches; the cursor
    // after the text. Column 80 is never written, so nothing scrolls.
    void drawFindLine(std::string_view text, bool found);
    void clearFindLine();

    // The last position of the catalogue, and the top of the last window.
    std::int16_t lastPosition() const { return catalogue_.entryCount(); }
    std::int16_t lastTop() const;

    // Start values, set once at start-up before the first paint.
    void resetWindow();

    ListWindow listWindow;
    std::int16_t redrawPending = 0;

  private:
    void settleWindow();
    void placeOnWindowRow(int windowRow, int column);
    // Writes the entry at a position, or nothing past the last one.
    void writeEntry(int position);

    Console& console_;
    const Catalogue& catalogue_;
};

namespace screenColour {
constexpr int black = 0;
constexpr int blue = 1;
constexpr int red = 4;
constexpr int green = 10;  // as a background it keeps its low bits: green (2)
constexpr int lightCyan = 11;
constexpr int lightRed = 12;
constexpr int yellow = 14;
constexpr int white = 15;
}  // namespace screenColour

}  // namespace quill
