// SPDX-License-Identifier: MIT
#include "menu/screen/main_screen.h"

#include "menu/screen/screen_texts.h"

namespace quill {
namespace {

constexpr int menuRow = 23;
constexpr int titleRow = 24;
constexpr int lastSideRow = 21;

// The most of an entry a list row shows: columns 8 to 79, inside the frame.
// The built-in entries (68 or 70 characters) always fit; a longer line of a
// catalogue file is cut there rather than wrapped over the frame.
constexpr std::size_t shownWidth = lastListColumn - listColumn + 1;

// Blanks that wipe a list row before its entry is written. They reach the
// frame, so no cell of an earlier bar keeps its green when a shorter entry,
// or none, takes its place.
constexpr std::string_view listRowBlanks =
    "                                                                        ";
static_assert(listRowBlanks.size() == shownWidth);

std::string_view shownText(const CatalogueEntry& entry) {
    return entry.view().substr(0, shownWidth);
}

}  // namespace

void MainScreen::resetWindow() {
    listWindow = ListWindow{};
}

void MainScreen::placeOnWindowRow(int windowRow, int column) {
    console_.placeCursor(column, windowRow + firstListRow - 1);
}

void MainScreen::writeEntry(int position) {
    if (position <= lastPosition()) {
        console_.writeText(shownText(catalogue_.entry(position)));
    }
}

void MainScreen::placeCursorOnBar() {
    placeOnWindowRow(listWindow.row, listColumn);
}

void MainScreen::drawMainScreen() {
    console_.setTextColour(screenColour::lightRed);
    console_.placeCursor(1, menuRow);
    console_.writeText(menuLine);
    console_.setTextColour(screenColour::white);
    console_.placeCursor(1, titleRow);
    console_.writeText(titleLine);
    console_.setTextColour(screenColour::yellow);
    console_.placeCursor(1, 1);
    console_.writeLine(topBorder);
    for (int screenRow = firstListRow; screenRow <= lastSideRow; ++screenRow) {
        console_.placeCursor(1, screenRow);
        console_.writeText(sideLine);
    }
    // The side line of row 21 filled column 80, so the cursor has wrapped to
    // column 1 of row 22: the border lands there without being placed.
    console_.writeLine(bottomBorder);
    for (int r = 1; r <= windowRows; ++r) {
        placeOnWindowRow(r, listColumn);
        writeEntry(listWindow.top + r - 1);
    }
}

void MainScreen::drawList() {
    console_.setTextColour(screenColour::yellow);
    for (int r = 1; r <= windowRows; ++r) {
        placeOnWindowRow(r, listColumn);
        console_.writeText(listRowBlanks);
        placeOnWindowRow(r, listColumn);
        writeEntry(listWindow.top + r - 1);
    }
}

void MainScreen::drawHighlight() {
    console_.setTextBackground(screenColour::green);
    placeOnWindowRow(listWindow.row, listColumn);
    console_.writeLine(shownText(catalogue_.entry(listWindow.current)));
    console_.setTextBackground(screenColour::blue);
}

void MainScreen::clearHighlight() {
    console_.setTextBackground(screenColour::blue);
    placeOnWindowRow(listWindow.row, listColumn);
    console_.writeLine(shownText(catalogue_.entry(listWindow.current)));
}

}  // namespace quill
