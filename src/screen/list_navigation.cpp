#include "screen/main_screen.h"

namespace quill {

// Each move removes the bar, changes the window fields without regard to its
// limits, and lets settleWindow scroll, clamp and repaint.

void MainScreen::moveDown() {
    clearHighlight();
    ++listWindow.row;
    ++listWindow.current;
    settleWindow();
}

void MainScreen::moveUp() {
    clearHighlight();
    --listWindow.row;
    --listWindow.current;
    settleWindow();
}

void MainScreen::pageDown() {
    clearHighlight();
    redrawPending = 1;
    listWindow.top = static_cast<std::int16_t>(listWindow.top + pageStep);
    listWindow.bottom = static_cast<std::int16_t>(listWindow.bottom + pageStep);
    listWindow.row = 1;
    listWindow.current = listWindow.top;
    settleWindow();
}

void MainScreen::pageUp() {
    clearHighlight();
    redrawPending = 1;
    listWindow.top = static_cast<std::int16_t>(listWindow.top - pageStep);
    listWindow.bottom = static_cast<std::int16_t>(listWindow.bottom - pageStep);
    listWindow.row = 1;
    listWindow.current = listWindow.top;
    settleWindow();
}

void MainScreen::settleWindow() {
    ListWindow& w = listWindow;
    if (w.row > windowRows) {  // the bar left the window at the bottom: scroll by one
        w.row = windowRows;
        ++w.top;
        ++w.bottom;
        redrawPending = 1;
    }
    if (w.row < 1) {  // the bar left it at the top
        w.row = 1;
        --w.top;
        --w.bottom;
        redrawPending = 1;
    }
    if (w.top < 1) {  // clamp at the first entry
        w.top = 1;
        w.bottom = windowRows;
        w.row = 1;
        w.current = 1;
    }
    if (w.bottom > lastPosition) {  // clamp at the last entry
        w.bottom = lastPosition;
        w.top = lastTop;
        w.row = windowRows;
        w.current = lastPosition;
    }
    if (redrawPending == 1) {
        drawList();
    }
    drawHighlight();
    redrawPending = 0;
}

}  // namespace quill
