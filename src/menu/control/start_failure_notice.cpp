// SPDX-License-Identifier: MIT
#include "menu/control/start_failure_notice.h"

#include "menu/control/key_codes.h"
#include "menu/screen/frame_characters.h"
#include "ports/bounded_text.h"

namespace quill {
namespace {

// Joins the program's name and the reason into one line, frames it and waits for a key. The middle
// line is built first, because its length sets the width of both edges and the column they start
// in.
constexpr int screenColumns = 80;
// The frame, a blank and the text, a blank and the frame: within the screen.
constexpr std::size_t textCapacity = screenColumns - 4;
using NoticeLine = BoundedText<screenColumns>;

// The corners take two of the width's columns, so a width of 30 gets 28 horizontals between them.
NoticeLine frameEdge(char left, char right, std::size_t width) {
    NoticeLine line;
    line.append(left);
    for (std::size_t column = 2; column < width; ++column) {
        line.append(frameCharacter::horizontal);
    }
    line.append(right);
    return line;
}

}  // namespace

void showStartFailureNotice(Console& console, std::string_view reason) {
    BoundedText<textCapacity> text;
    text.append(transferProgramName);
    text.append(": ");
    text.append(reason);
    NoticeLine middle;
    middle.append(frameCharacter::vertical);
    middle.append(' ');
    middle.append(text);
    middle.append(' ');
    middle.append(frameCharacter::vertical);
    const std::size_t width = middle.size();
    const NoticeLine lines[] = {
        frameEdge(frameCharacter::topLeft, frameCharacter::topRight, width),
        middle,
        frameEdge(frameCharacter::bottomLeft, frameCharacter::bottomRight, width),
    };
    // A middle line of 30 characters starts in column (80 - 30) / 2 + 1 = 26; with an odd width
    // the spare column falls on the right.
    const int column = static_cast<int>(screenColumns - width) / 2 + 1;
    for (int line = 0; line < 3; ++line) {
        console.placeCursor(column, noticeRow + line);
        console.writeText(lines[line]);
    }
    // Left unread, the second code would reach the key loop as a key of its own: after Down, 0x50
    // would move the bar.
    if (console.readKey() == keyCode::extendedPrefix) {
        console.readKey();
    }
}

}  // namespace quill
