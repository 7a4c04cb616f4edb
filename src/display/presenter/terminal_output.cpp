// SPDX-License-Identifier: MIT
#include "display/presenter/terminal_output.h"

#include <algorithm>

#include "text/cp437.h"

namespace quill {

namespace {

constexpr int modelColumns = CellGrid::columns;
constexpr int modelRows = CellGrid::rows;

// The backgrounds that are the paper in monochrome: the two darkest.
constexpr std::uint8_t black = 0;
constexpr std::uint8_t blue = 1;

// Shorter forms of the size notice for very narrow terminals.
constexpr std::string_view shorterSizeNotices[] = {"Need 80x24", "80x24"};

std::string_view noticeFitting(int terminalColumns) {
    // Strictly narrower than the terminal: the last column is never written,
    // so even a one-row terminal cannot scroll.
    if (static_cast<int>(TerminalOutput::sizeNotice.size()) < terminalColumns) {
        return TerminalOutput::sizeNotice;
    }
    for (std::string_view notice : shorterSizeNotices) {
        if (static_cast<int>(notice.size()) < terminalColumns) {
            return notice;
        }
    }
    return {};
}

bool rowHasCharacters(const CellGrid::Row& cells) {
    return std::any_of(cells.begin(), cells.end(),
                       [](const Cell& c) { return !cp437IsBlank(c.character); });
}

// The model's rows a terminal of terminalRows shows.
int shownRowsFor(int terminalRows) {
    return std::min(modelRows, terminalRows);
}

// The first model row a terminal of terminalRows shows: row 2 where it is a
// row short and the last row holds something to see.
int viewTopFor(const CellGrid& model, bool cursorVisible, int terminalRows) {
    if (terminalRows >= modelRows) {
        return 1;
    }
    const bool lastRowInUse = rowHasCharacters(model.rowCells(modelRows)) ||
                              (cursorVisible && model.cursorRow() == modelRows);
    return lastRowInUse ? 2 : 1;
}

// The terminal row that shows model row, for a view from top; a row above
// the view goes to the first.
int terminalRowOf(int row, int top) {
    return std::max(1, row - top + 1);
}

}  // namespace

TerminalOutput::TerminalOutput(const TerminalCapabilities& capabilities, CharacterMode mode)
    : encoder_(capabilities, mode), diff_(encoder_) {}

std::string_view TerminalOutput::enter(bool cursorVisible) {
    encoder_.startFrame();
    encoder_.forgetState();
    encoder_.send(capabilities().enterAlternateScreen);
    encoder_.send(capabilities().keypadOn);
    encoder_.resetAttributes();
    encoder_.clearScreen(defaultColour);
    encoder_.setCursorVisibility(cursorVisible);
    diff_.forget();
    noticeShown_ = false;
    return encoder_.bytes();
}

std::string_view TerminalOutput::frame(const CellGrid& model, bool cursorVisible,
                                       int terminalColumns, int terminalRows) {
    encoder_.startFrame();
    if (!fits(terminalColumns, terminalRows)) {
        showSizeNotice(terminalColumns, terminalRows);
        return encoder_.bytes();
    }
    if (noticeShown_ || terminalColumns != columns_ || terminalRows != rows_) {
        diff_.forget();
        takeTerminalSize(terminalColumns, terminalRows);
        noticeShown_ = false;
    }
    if (!cursorVisible) {
        encoder_.setCursorVisibility(false);  // before drawing, so that no cursor runs along
    }
    const int shownRows = shownRowsFor(terminalRows);
    const int top = viewTopFor(model, cursorVisible, terminalRows);
    takeView(model, top, shownRows);
    if (diff_.known()) {
        diff_.scrollMovedBand(wanted_);
    } else {
        encoder_.resetScrollRegion();  // another program may have left one set
        encoder_.resetCharacterSet();
        diff_.clearFor(wanted_);
    }
    diff_.paint(wanted_, shownRows, modelColumns);
    encoder_.leaveLineDrawing();
    encoder_.moveTo(model.cursorColumn(), terminalRowOf(model.cursorRow(), top));
    if (cursorVisible) {
        encoder_.setCursorVisibility(true);
    }
    return encoder_.bytes();
}

std::string_view TerminalOutput::ask(DeviceQuestion question) {
    encoder_.send(questionBytes(question));
    return encoder_.bytes();
}

std::string_view TerminalOutput::writingColours(const CellGrid& model) {
    encoder_.startFrame();
    const Cell writing = monochromeMapping(Cell{' ', model.foreground(), model.background()});
    encoder_.setColours(writing.foreground, writing.background);
    return encoder_.bytes();
}

std::string_view TerminalOutput::leave() {
    encoder_.startFrame();
    encoder_.leaveLineDrawing();
    encoder_.send(capabilities().resetAttributes);
    encoder_.send(capabilities().cursorNormal);
    encoder_.send(capabilities().keypadOff);
    encoder_.send(capabilities().exitAlternateScreen);
    invalidate();
    return encoder_.bytes();
}

std::string_view TerminalOutput::farewell(const CellGrid& model, int terminalColumns,
                                          int terminalRows) {
    encoder_.startFrame();
    takeTerminalSize(terminalColumns, terminalRows);
    encoder_.forgetColours();
    encoder_.setColours(defaultColour, defaultColour);
    diff_.clear();
    // The rows up to the last holding a character, the view moved down a row
    // where the terminal is a row short and that is the model's last.
    int lastRow = 0;
    for (int row = 1; row <= modelRows; ++row) {
        if (rowHasCharacters(model.rowCells(row))) {
            lastRow = row;
        }
    }
    const int top = terminalRows < modelRows && lastRow == modelRows ? 2 : 1;
    const int shownRows = shownRowsFor(terminalRows);
    takeView(model, top, shownRows);
    diff_.paint(wanted_, std::min(lastRow - top + 1, shownRows),
                std::min(modelColumns, terminalColumns));
    encoder_.leaveLineDrawing();
    const int cursorRow = terminalRowOf(model.cursorRow(), top);
    if (model.cursorColumn() <= terminalColumns && cursorRow <= terminalRows) {
        encoder_.moveTo(model.cursorColumn(), cursorRow);
    }
    encoder_.send(capabilities().resetAttributes);
    invalidate();
    return encoder_.bytes();
}

void TerminalOutput::invalidate() {
    diff_.forget();
    encoder_.forgetState();
    noticeShown_ = false;
}

void TerminalOutput::showSizeNotice(int terminalColumns, int terminalRows) {
    if (noticeShown_ && terminalColumns == columns_ && terminalRows == rows_) {
        return;
    }
    noticeShown_ = true;
    diff_.forget();
    takeTerminalSize(terminalColumns, terminalRows);
    encoder_.setCursorVisibility(false);
    encoder_.leaveLineDrawing();
    encoder_.setColours(defaultColour, defaultColour);
    encoder_.clearScreen(defaultColour);
    const std::string_view notice = noticeFitting(terminalColumns);
    if (notice.empty()) {
        return;
    }
    const int length = static_cast<int>(notice.size());
    encoder_.moveTo((terminalColumns - length) / 2 + 1, (terminalRows + 1) / 2);
    encoder_.send(notice);
    encoder_.forgetCursor();
}

void TerminalOutput::takeTerminalSize(int terminalColumns, int terminalRows) {
    columns_ = terminalColumns;
    rows_ = terminalRows;
    diff_.setTerminalSize(terminalColumns, terminalRows);
    encoder_.setTerminalWidth(terminalColumns);
}

void TerminalOutput::takeView(const CellGrid& model, int top, int shownRows) {
    for (int row = 1; row <= shownRows; ++row) {
        const CellGrid::Row& cells = model.rowCells(row + top - 1);
        if (!capabilities().monochrome) {
            wanted_[row - 1] = cells;
            continue;
        }
        std::transform(cells.begin(), cells.end(), wanted_[row - 1].begin(),
                       [this](const Cell& cell) { return monochromeMapping(cell); });
    }
    for (int row = shownRows + 1; row <= modelRows; ++row) {
        wanted_[row - 1].fill(Cell{' ', defaultColour, defaultColour});
    }
}

// The cell as the terminal is to show it. In monochrome the foreground does
// not show, the paper is the default background, and any other background
// is left for the encoder to show in reverse video.
Cell TerminalOutput::monochromeMapping(const Cell& cell) const {
    if (!capabilities().monochrome) {
        return cell;
    }
    const bool paper =
        cell.background == black || cell.background == blue || cell.background == defaultColour;
    return Cell{cell.character, defaultColour, paper ? defaultColour : cell.background};
}

}  // namespace quill
