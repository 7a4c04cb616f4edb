// SPDX-License-Identifier: MIT
#include "menu/control/key_codes.h"
#include "menu/control/menu.h"
#include "menu/screen/entry_search.h"

namespace quill {

// The find line on row 25: every key goes to it until Enter or Esc. As the
// text changes the bar goes to the first entry holding it, from the one under
// the bar when the find began; Down and Up go to the next and the previous
// one. The cursor shows after the text while the line is open.
void Menu::findEntry() {
    findStart_ = mainScreen.listWindow;
    findText_.clear();
    findTextFound_ = true;
    console_.setCursorShape(savedCursorShape);
    mainScreen.drawFindLine(findText_, findTextFound_);
    for (;;) {
        const std::uint8_t code = console_.readKey();
        if (code == keyCode::enter) {
            if (findText_.empty()) {
                repeatPreviousFind();
            } else {
                previousFindText_ = findText_;
            }
            break;
        }
        if (code == keyCode::escape) {
            mainScreen.returnToWindow(findStart_);
            break;
        }
        if (code == keyCode::extendedPrefix) {
            stepToMatch(console_.readKey());
        } else {
            editFindText(code);
        }
        mainScreen.drawFindLine(findText_, findTextFound_);
    }
    mainScreen.clearFindLine();
    console_.setCursorShape(hiddenCursorShape);
}

// A printable character is added, Backspace removes the last; every other
// code, control characters and Ctrl-C among them, is ignored.
void Menu::editFindText(std::uint8_t code) {
    if (code == keyCode::backspace || code == keyCode::del) {
        if (!findText_.empty()) {
            findText_ = findText_.view().substr(0, findText_.size() - 1);
            seekFindText();
        }
        return;
    }
    if (code >= keyCode::blank && findText_.size() < findTextCapacity) {
        findText_.append(static_cast<char>(code));
        seekFindText();
    }
}

// Down and Up go to the next and the previous match, wrapping; every other
// extended key, F1-F5 and mouse actions among them, is ignored.
void Menu::stepToMatch(std::uint8_t scanCode) {
    if (findText_.empty() || !findTextFound_) {
        return;
    }
    const int current = mainScreen.listWindow.current;
    int match = 0;
    if (scanCode == keyCode::down) {
        match = findForward(catalogue, findText_, current + 1);
    }
    if (scanCode == keyCode::up) {
        match = findBackward(catalogue, findText_, current - 1);
    }
    if (match != 0) {
        mainScreen.showPosition(match);
    }
}

void Menu::repeatPreviousFind() {
    if (previousFindText_.empty()) {
        return;
    }
    const int match = findForward(catalogue, previousFindText_, mainScreen.listWindow.current + 1);
    if (match != 0) {
        mainScreen.showPosition(match);
    }
}

// With no match the bar stays at the last one; once every typed character is erased,
// the window returns to where the find began.
void Menu::seekFindText() {
    if (findText_.empty()) {
        findTextFound_ = true;
        if (mainScreen.listWindow != findStart_) {
            mainScreen.returnToWindow(findStart_);
        }
        return;
    }
    const int match = findForward(catalogue, findText_, findStart_.current);
    findTextFound_ = match != 0;
    if (findTextFound_ && match != mainScreen.listWindow.current) {
        mainScreen.showPosition(match);
    }
}

}  // namespace quill
