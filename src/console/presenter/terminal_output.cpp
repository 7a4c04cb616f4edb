/*
 * Each public call builds its bytes in the encoder's single buffer and returns a view of them. A
 * frame first settles the size, then translates the model into wanted_, and only then lets the
 * diff scroll and paint towards it. The recorded size, the notice flag and the diff's knowledge of
 * its copy decide between a small update and a full repaint. Bytes sent past the encoder's
 * tracking are followed by forgetting the state they changed.
 */
#include "console/presenter/terminal_output.h"

#include <algorithm>
#include <utility>

#include "console/cp437.h"

namespace quill {

namespace {

constexpr int modelColumns = TextScreen::columns;
constexpr int modelRows = TextScreen::rows;

// The backgrounds that are the paper in monochrome: the two darkest.
constexpr std::uint8_t black = 0;
constexpr std::uint8_t blue = 1;

// Shorter forms of the size notice for very narrow terminals.
constexpr std::string_view shorterSizeNotices[] = {"Need 80x25", "80x25"};

// The full notice has 39 characters and so needs 40 columns, the next 11 and the last 6. On 5
// columns or fewer the result is empty and nothing is written.
std::string_view noticeFitting(int terminalColumns) {
    // Strictly narrower than the terminal: the last column is never written,
    // so even a one-row terminal cannot scroll.
    if (static_cast<int>(TerminalOutput::sizeNotice.size()) < terminalColumns) {
        return TerminalOutput::sizeNotice;
    }
    // Listed longest first, so the first one that fits is the longest that does.
    for (std::string_view notice : shorterSizeNotices) {
        if (static_cast<int>(notice.size()) < terminalColumns) {
            return notice;
        }
    }
    return {};
}

// Colour does not count: a row of blanks on a coloured background has no characters.
bool rowHasCharacters(const TextScreen::Row& cells) {
    return std::any_of(cells.begin(), cells.end(),
                       [](const Cell& c) { return !cp437IsBlank(c.character); });
}

}  // namespace

// The diff keeps a reference to encoder_, so encoder_ must stay declared before diff_.
TerminalOutput::TerminalOutput(TerminalCapabilities capabilities, CharacterMode mode)
    : encoder_(std::move(capabilities), mode), diff_(encoder_) {}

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

std::string_view TerminalOutput::frame(const TextScreen& model, bool cursorVisible,
                                       int terminalColumns, int terminalRows) {
    encoder_.startFrame();
    if (!fits(terminalColumns, terminalRows)) {
        showSizeNotice(terminalColumns, terminalRows);
        return encoder_.bytes();
    }
    // The recorded size starts as 0 by 0, which no fitting terminal matches, so the first frame
    // passes through here.
    if (noticeShown_ || terminalColumns != columns_ || terminalRows != rows_) {
        diff_.forget();
        takeTerminalSize(terminalColumns, terminalRows);
        noticeShown_ = false;
    }
    if (!cursorVisible) {
        encoder_.setCursorVisibility(false);  // before drawing, so that no cursor runs along
    }
    // Fills wanted_, which both branches below and the painting read.
    look(model);
    if (diff_.known()) {
        diff_.scrollMovedBand(wanted_);
    } else {
        encoder_.resetScrollRegion();  // another program may have left one set
        encoder_.resetCharacterSet();
        diff_.clearFor(wanted_);
    }
    diff_.paint(wanted_, modelRows, modelColumns);
    encoder_.leaveLineDrawing();
    encoder_.moveTo(model.cursorColumn(), model.cursorRow());
    // Shown only after the move, so that it appears at its final place.
    if (cursorVisible) {
        encoder_.setCursorVisibility(true);
    }
    return encoder_.bytes();
}

// Starts no new frame, so the question lands behind the bytes already in the buffer; call it
// straight after frame().
std::string_view TerminalOutput::ask(DeviceQuestion question) {
    encoder_.send(questionBytes(question));
    return encoder_.bytes();
}

std::string_view TerminalOutput::writingColours(const TextScreen& model) {
    encoder_.startFrame();
    // The space is only a carrier: lookOf maps the colours as it does for drawn cells. The result
    // is empty if they are already in use.
    const Cell writing = lookOf(Cell{' ', model.foreground(), model.background()});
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
    // Forgets state only; the buffer keeps the bytes returned below.
    invalidate();
    return encoder_.bytes();
}

std::string_view TerminalOutput::farewell(const TextScreen& model, int terminalColumns,
                                          int terminalRows) {
    encoder_.startFrame();
    takeTerminalSize(terminalColumns, terminalRows);
    // Makes the next line send a full reset even if the defaults were already noted as set.
    encoder_.forgetColours();
    encoder_.setColours(defaultColour, defaultColour);
    diff_.clear();
    look(model);
    // Stays 0 when no visible row holds a character, and then no row is painted. With text on rows
    // 3 and 10 it ends at 10.
    int lastRow = 0;
    for (int row = 1; row <= std::min(modelRows, terminalRows); ++row) {
        if (rowHasCharacters(wanted_[row - 1])) {
            lastRow = row;
        }
    }
    diff_.paint(wanted_, lastRow, std::min(modelColumns, terminalColumns));
    encoder_.leaveLineDrawing();
    if (model.cursorColumn() <= terminalColumns && model.cursorRow() <= terminalRows) {
        encoder_.moveTo(model.cursorColumn(), model.cursorRow());
    }
    encoder_.send(capabilities().resetAttributes);
    invalidate();
    return encoder_.bytes();
}

// The recorded size may stay: the forgotten diff alone forces the repaint, and the cleared flag
// lets a small terminal get its notice again.
void TerminalOutput::invalidate() {
    diff_.forget();
    encoder_.forgetState();
    noticeShown_ = false;
}

void TerminalOutput::showSizeNotice(int terminalColumns, int terminalRows) {
    // The notice is already up at this size, so the frame stays empty.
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
    // On 60x20 the full notice starts at column (60 - 39) / 2 + 1 = 11, on row 21 / 2 = 10.
    encoder_.moveTo((terminalColumns - length) / 2 + 1, (terminalRows + 1) / 2);
    encoder_.send(notice);
    // The notice went out as raw bytes, so the encoder's cursor position no longer holds.
    encoder_.forgetCursor();
}

// The one place where the size changes, which keeps the diff's limits and the encoder's wrap
// column in step with it.
void TerminalOutput::takeTerminalSize(int terminalColumns, int terminalRows) {
    columns_ = terminalColumns;
    rows_ = terminalRows;
    diff_.setTerminalSize(terminalColumns, terminalRows);
    encoder_.setTerminalWidth(terminalColumns);
}

void TerminalOutput::look(const TextScreen& model) {
    for (int row = 1; row <= modelRows; ++row) {
        const TextScreen::Row& cells = model.rowCells(row);
        std::transform(cells.begin(), cells.end(), wanted_[row - 1].begin(),
                       [this](const Cell& cell) { return lookOf(cell); });
    }
}

// The cell as the terminal is to show it. In monochrome the foreground does
// not show, the paper is the default background, and any other background
// is left for the encoder to show in reverse video.
Cell TerminalOutput::lookOf(const Cell& cell) const {
    if (!capabilities().monochrome) {
        return cell;
    }
    const bool paper =
        cell.background == black || cell.background == blue || cell.background == defaultColour;
    // Yellow on blue (14 on 1) becomes default on default, while 0 on 7 keeps its 7. A change of
    // foreground alone therefore leaves wanted_ as it was.
    return Cell{cell.character, defaultColour, paper ? defaultColour : cell.background};
}

}  // namespace quill
