// SPDX-License-Identifier: MIT
#include "menu/control/key_codes.h"
#include "menu/control/menu.h"
#include "menu/screen/frame_characters.h"

namespace quill {
namespace {

// Shows the drive letter in a box, takes a new one from the keyboard and writes it to the drive
// file. driveSetting changes with each letter typed, but the file is written only after Enter, so
// the last letter counts and Enter alone writes the present one again. If a file operation fails,
// the run ends without a repaint.
constexpr int boxColumn = 30;
constexpr int boxRow = 11;
// The label takes 15 characters, so the letter stands in column 30 + 15 = 45; with it and the two
// characters after it the line is 18 wide, like the frame.
constexpr int letterColumn = 45;
constexpr auto boxTop = frameTop<18>();
constexpr auto boxBottom = frameBottom<18>();
constexpr std::string_view boxLabel = "\xBA SET CD PATH: ";
constexpr std::string_view boxLabelEnd = " \xBA";

bool isCapital(std::uint8_t code) {
    return code >= 'A' && code <= 'Z';
}
bool isLowerCase(std::uint8_t code) {
    return code >= 'a' && code <= 'z';
}

}  // namespace

// The red drive box: every key goes to it until Enter; letters set the drive
// letter in capitals, anything else is ignored.
void Menu::editDriveSetting() {
    console_.setTextBackground(screenColour::red);
    console_.placeCursor(boxColumn, boxRow);
    console_.writeLine(boxTop.view());
    console_.placeCursor(boxColumn, boxRow + 1);
    WorkText middle = boxLabel;
    middle.append(driveSetting);
    middle.append(boxLabelEnd);
    console_.writeLine(middle);
    console_.placeCursor(boxColumn, boxRow + 2);
    console_.writeLine(boxBottom.view());
    console_.setTextColour(screenColour::lightCyan);
    console_.placeCursor(letterColumn, boxRow + 1);
    console_.writeText({&driveSetting, 1});

    do {
        lastKey = console_.readKey();
        if (isCapital(lastKey) || isLowerCase(lastKey)) {
            // Small letters lie 32 above capitals: 'd' (100) becomes 'D' (68).
            driveSetting = static_cast<char>(isCapital(lastKey) ? lastKey : lastKey - 32);
            console_.placeCursor(letterColumn, boxRow + 1);
            console_.writeText({&driveSetting, 1});
        }
    } while (lastKey != keyCode::enter);

    discardTypedAhead();
    // A blank matches none of the tests after this one in the same pass.
    lastKey = keyCode::blank;
    // The failed check has set runEnd_, which stops the key loop after this pass.
    if (!writeDriveSetting()) {
        return;
    }
    console_.setTextBackground(screenColour::blue);
    mainScreen.drawMainScreen();
    mainScreen.drawList();
    mainScreen.drawHighlight();
}

void Menu::discardTypedAhead() {
    while (console_.keyPressed()) {
        console_.readKey();
    }
}

// Stores the letter and a line end, the form readDriveSetting reads back, under the name bound
// there at start-up.
bool Menu::writeDriveSetting() {
    driveFile_.createForWriting();
    if (!ioCheckPassed()) {
        return false;
    }
    driveFile_.write({&driveSetting, 1});
    driveFile_.endLine();
    if (!ioCheckPassed()) {
        return false;
    }
    driveFile_.close();
    return ioCheckPassed();
}

}  // namespace quill
