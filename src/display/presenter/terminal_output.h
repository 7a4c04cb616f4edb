// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "display/cell_grid.h"
#include "display/presenter/screen_diff.h"
#include "display/presenter/terminal_encoder.h"
#include "display/terminal_capabilities.h"
#include "text/device_question.h"

namespace quill {

// The presenter: turns the 80x25 cell model into the bytes that make a terminal
// show it, at the terminal's top-left corner. The diff keeps a copy of what the
// terminal shows and finds the difference, the encoder turns it into bytes, so
// each call returns the bytes of one frame for the caller to send with one
// write. It touches no file descriptor. Every returned view points into one
// buffer reserved at construction and stays valid until the next call.
//
// A terminal of 24 rows shows rows 1 to 24 of the model, since the main screen
// leaves row 25 blank. While row 25 holds a character or the visible cursor,
// it shows rows 2 to 25, so that the find line and the last line written stay
// in view.
//
// On a monochrome terminal every cell goes out in the terminal's default
// colours, except that a cell on a light background is shown in reverse
// video: black and blue, the two darkest, are the paper, every other
// background stands out from it as colour would.
class TerminalOutput {
  public:
    static constexpr std::string_view sizeNotice = "Please make the terminal at least 80x24";
    // The fewest rows that show the model: all but its last, which the main
    // screen leaves blank.
    static constexpr int leastRows = CellGrid::rows - 1;

    explicit TerminalOutput(const TerminalCapabilities& capabilities,
                            CharacterMode mode = CharacterMode::utf8);

    // Takes the terminal over: alternate screen, keypad mode, default colours,
    // a cleared screen, the cursor shown or hidden. The next frame paints all.
    std::string_view enter(bool cursorVisible);

    // The bytes that bring the terminal from what it shows to the model, with
    // the cursor at the model's cursor position. A terminal smaller than 80x24
    // gets a centred notice instead; once it is large enough again, and after a
    // size change, the whole screen is painted afresh.
    std::string_view frame(const CellGrid& model, bool cursorVisible, int terminalColumns,
                           int terminalRows);

    // The bytes of the frame just made with the question after them, so that
    // both go in one write.
    std::string_view ask(DeviceQuestion question);

    // The colours the model writes in now, for a program that takes the
    // screen over and writes on it in turn.
    std::string_view writingColours(const CellGrid& model);

    // Restores the terminal: default colours, cursor shown, keypad mode off,
    // normal screen.
    std::string_view leave();

    // After leave: clears the normal screen and draws the model's rows up to
    // the last one holding a character, then leaves the cursor at the model's
    // cursor position in default colours, so that a farewell text stays above
    // the shell prompt.
    std::string_view farewell(const CellGrid& model, int terminalColumns, int terminalRows);

    // Whether a terminal of this size shows the model, not the size notice.
    static bool fits(int terminalColumns, int terminalRows) {
        return terminalColumns >= CellGrid::columns && terminalRows >= leastRows;
    }

    // Forgets what the terminal shows (after a resize, or after another program
    // used it): the next frame clears and paints everything.
    void invalidate();

    const TerminalCapabilities& capabilities() const { return encoder_.capabilities(); }

  private:
    void showSizeNotice(int terminalColumns, int terminalRows);
    void takeTerminalSize(int terminalColumns, int terminalRows);
    // The model's rows from top on, as many as the terminal shows, into
    // wanted_ through the monochrome mapping.
    void takeView(const CellGrid& model, int top, int shownRows);
    Cell monochromeMapping(const Cell& cell) const;

    TerminalEncoder encoder_;
    ScreenDiff diff_;
    ScreenCells wanted_{};  // the model as the terminal is to show it
    int columns_ = 0;       // terminal size the diff's copy belongs to
    int rows_ = 0;
    bool noticeShown_ = false;
};

}  // namespace quill
