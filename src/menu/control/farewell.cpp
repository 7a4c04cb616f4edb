// SPDX-License-Identifier: MIT
#include <array>
#include <string_view>

#include "menu/control/menu.h"

namespace quill {
namespace {

// Clears the screen to black, writes the closing text in white and ends the program with status 0.
// It serves both the normal end of a run and a start-up that misses a file, and relies on startUp
// having saved the cursor shape before hiding the cursor.
constexpr std::array<std::string_view, 14> farewellLines = {
    "THANX FOR USING -+ QUILLBARROW +-",
    "---------------------------------",
    "If you have any suggest or remarks for me, leave me mail at:",
    "",
    "THE CARTRIDGE CELLAR BBS   +1 (415) 555-0182",
    "NIGHT OWL EXCHANGE BBS     +1 (212) 555-0147   user: QUILL",
    "SILICON HARBOUR BBS        +1 (617) 555-0119   user: BARROW",
    "",
    "We are always looking for CD COPY DEALERS !!!",
    "",
    "Hi to all my friends around the world......",
    "",
    "QUILLBARROW V.1.0 is (c) 2027 the QUILLBARROW authors, free software under the",
    "MIT licence: use, change and pass it on freely. It comes with no warranty.",
};

}  // namespace

void Menu::showFarewell() {
    console_.setTextBackground(screenColour::black);
    console_.clearScreen();
    console_.setTextColour(screenColour::white);
    for (std::string_view line : farewellLines) {
        console_.writeLine(line);
    }
    console_.setCursorShape(savedCursorShape);
    // Where this call returns, runEnd_ keeps run() from showing the farewell again after a missing
    // file.
    system_.endProgram(0);
    runEnd_ = RunEnd::farewell;
}

}  // namespace quill
