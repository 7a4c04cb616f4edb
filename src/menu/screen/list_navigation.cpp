// SPDX-License-Identifier: MIT
#include "menu/screen/main_screen.h"

namespace quill {

// Each move removes the bar, changes the window fields without regard to its
// limits, and lets settleWindow scroll, clamp and repaint.

std::int16_t MainScreen::lastTop() const {
    const int top = lastPosition() - (windowRows - 1);
    return static_cast<std::int16_t>(top > 1 ? top : 1);
}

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

void MainScreen::moveHome() {
    clearHighlight();
    redrawPending = 1;
    listWindow = ListWindow{};
    settleWindow();
}

void MainScreen::moveEnd() {
    clearHighlight();
    redrawPending = 1;
    listWindow.top = lastTop();
    listWindow.bottom = static_cast<std::int16_t>(listWindow.top + windowRows - 1);
    listWindow.current = lastPosition();
    listWindow.row = static_cast<std::int16_t>(listWindow.current - listWindow.top + 1);
    settleWindow();
}

void MainScreen::showPosition(int position) {
    clearHighlight();
    ListWindow& w = listWindow;
    if (position < w.top || position > w.bottom) {
        const int top = position < lastTop() ? position : lastTop();
        w.top = static_cast<std::int16_t>(top);
        w.bottom = static_cast<std::int16_t>(top + windowRows - 1);
        redrawPending = 1;
    }
    w.current = static_cast<std::int16_t>(position);
    w.row = static_cast<std::int16_t>(position - w.top + 1);
    settleWindow();
}

void MainScreen::returnToWindow(const ListWindow& window) {
    clearHighlight();
    if (window.top != listWindow.top) {
        redrawPending = 1;
    }
    listWindow = window;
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
    // Clamp at the last entry. With 20 entries or more the window then shows
    // the last 20 and the bar is on its last row; with fewer, the window stays
    // at the first entry and the bar stops on the last one.
    const std::int16_t lastBottom = static_cast<std::int16_t>(lastTop() + windowRows - 1);
    if (w.bottom > lastBottom || w.current > lastPosition()) {
        w.bottom = lastBottom;
        w.top = lastTop();
        w.current = lastPosition();
        w.row = static_cast<std::int16_t>(w.current - w.top + 1);
    }
    if (redrawPending == 1) {
        drawList();
    }
    drawHighlight();
    redrawPending = 0;
}

}  // namespace quill
