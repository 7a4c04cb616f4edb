#pragma once

#include <cstdint>

#include "catalogue/catalogue.h"
#include "ports/console.h"
#include "screen/list_window.h"

namespace quill {

// The framed main screen with its 20-row list window and the highlight bar,
// and the moves of the bar through the catalogue.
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

    // Start values, set once at start-up before the first paint.
    void resetWindow();

    ListWindow listWindow;
    std::int16_t redrawPending = 0;

  private:
    void settleWindow();
    void placeOnWindowRow(int windowRow, int column);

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
