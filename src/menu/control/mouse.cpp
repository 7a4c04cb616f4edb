// SPDX-License-Identifier: MIT
#include "menu/control/menu.h"

namespace quill {
namespace {

constexpr int wheelStep = 3;
constexpr std::int64_t doubleClickMs = 400;
constexpr int firstColumnInsideFrame = 2;
constexpr int lastColumnInsideFrame = 79;

}  // namespace

// The wheel moves the bar as three Down or Up keys; a click puts it on an
// entry, and a second click on the same entry soon after acts as Enter on it.
void Menu::reactToMouse() {
    const MouseAction action = console_.lastMouseAction();
    if (action.kind == MouseAction::Kind::press) {
        clickAt(action);
        return;
    }
    lastClickPosition_ = 0;
    for (int step = 0; step < wheelStep; ++step) {
        if (action.kind == MouseAction::Kind::wheelDown) {
            mainScreen.moveDown();
        }
        if (action.kind == MouseAction::Kind::wheelUp) {
            mainScreen.moveUp();
        }
    }
}

// Only a list row inside the frame that holds an entry takes a click.
void Menu::clickAt(const MouseAction& action) {
    const ListWindow& w = mainScreen.listWindow;
    const int windowRow = action.row - firstListRow + 1;
    const int position = w.top + windowRow - 1;
    const bool onEntry = action.column >= firstColumnInsideFrame &&
                         action.column <= lastColumnInsideFrame && windowRow >= 1 &&
                         windowRow <= windowRows && position <= mainScreen.lastPosition();
    if (!onEntry) {
        lastClickPosition_ = 0;
        return;
    }
    const bool doubleClick = position == lastClickPosition_ && action.timeMs >= lastClickTimeMs_ &&
                             action.timeMs - lastClickTimeMs_ <= doubleClickMs;
    if (position != w.current) {
        mainScreen.showPosition(position);
    }
    if (doubleClick) {
        lastClickPosition_ = 0;
        launchImage();
        return;
    }
    lastClickPosition_ = position;
    lastClickTimeMs_ = action.timeMs;
}

}  // namespace quill
