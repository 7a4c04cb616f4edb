// SPDX-License-Identifier: MIT
#include "menu/screen/find_line.h"

#include "menu/screen/main_screen.h"
#include "ports/bounded_text.h"

namespace quill {
namespace {

// Paints and blanks the find line on the last screen row. Both methods build the full 79-column
// line first and write it in one call, so new characters or blanks replace the old text without a
// separate erase.
constexpr int findRow = 25;
constexpr int lastFindColumn = 79;
constexpr std::string_view findPrompt = "Find: ";
constexpr std::string_view notFoundNote = "  (not found)";
// 6 + 60 + 13 = 79: the longest text and the note just fit, so append never cuts the note.
static_assert(findPrompt.size() + findTextCapacity + notFoundNote.size() <= lastFindColumn);

using FindLineText = BoundedText<lastFindColumn>;

// Blanks over every column of the row the find line may have written.
void padToLineEnd(FindLineText& line) {
    while (line.size() < lastFindColumn) {
        line.append(' ');
    }
}

}  // namespace

void MainScreen::drawFindLine(std::string_view text, bool found) {
    FindLineText line = findPrompt;
    line.append(text);
    if (!found) {
        line.append(notFoundNote);
    }
    padToLineEnd(line);
    console_.setTextColour(screenColour::yellow);
    console_.placeCursor(1, findRow);
    console_.writeText(line);
    // Writing left the cursor after the padding; a three-letter text puts it back at 6 + 3 + 1 =
    // column 10.
    console_.placeCursor(static_cast<int>(findPrompt.size() + text.size()) + 1, findRow);
}

void MainScreen::clearFindLine() {
    FindLineText line;
    padToLineEnd(line);
    console_.setTextColour(screenColour::yellow);
    console_.placeCursor(1, findRow);
    console_.writeText(line);
}

}  // namespace quill
