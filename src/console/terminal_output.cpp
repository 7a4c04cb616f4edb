#include "console/terminal_output.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>
#include <utility>

#include "console/cp437.h"

namespace quill {

namespace {

constexpr int modelColumns = TextScreen::columns;
constexpr int modelRows = TextScreen::rows;

// Several times the largest frame there is (every cell in new colours, with
// box pieces between letters: about 21 KiB), so that no frame makes it grow.
constexpr std::size_t frameCapacity = std::size_t{1} << 17;

// A scroll costs about as much as rewriting one row, so it must put right at
// least two rows that would otherwise be rewritten.
constexpr int minimumScrollGain = 2;

constexpr std::string_view clearWholeScreen = "\x1b[H\x1b[2J";
constexpr std::string_view resetScrollRegion = "\x1b[r";
constexpr std::string_view eraseToLineEnd = "\x1b[K";

// Shorter forms of the size notice for very narrow terminals.
constexpr std::string_view shorterSizeNotices[] = {"Need 80x25", "80x25"};

// DOS numbers its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> ansiOf = {0, 4, 2, 6, 1, 5, 3, 7};

int digitCount(int value) {
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// Length of "CSI n final", where n = 1 is left out as the default.
int csiLength(int value) {
    return value == 1 ? 3 : 3 + digitCount(value);
}

bool isBlank(const Cell& cell) {
    return cp437IsBlank(cell.character);
}

// A blank shows no foreground, so two blanks on one background look alike.
bool looksSame(const Cell& a, const Cell& b) {
    if (isBlank(a) || isBlank(b)) {
        return isBlank(a) && isBlank(b) && a.background == b.background;
    }
    return a == b;
}

bool rowsLookSame(const TextScreen::Row& a, const TextScreen::Row& b) {
    return std::equal(a.begin(), a.end(), b.begin(), looksSame);
}

// The background most blank cells of the rows have: the one to clear with.
std::uint8_t dominantBlankBackground(const TextScreen& model, int firstRow, int lastRow) {
    std::array<int, 9> counts{};  // colours 0-7, then the default
    for (int row = firstRow; row <= lastRow; ++row) {
        for (const Cell& cell : model.rowCells(row)) {
            if (isBlank(cell) && (cell.background < 8 || cell.background == defaultColour)) {
                ++counts[cell.background == defaultColour ? 8 : cell.background];
            }
        }
    }
    const auto most = std::max_element(counts.rbegin(), counts.rend());
    const int index = static_cast<int>(counts.rend() - most) - 1;
    return index == 8 ? defaultColour : static_cast<std::uint8_t>(index);
}

bool rowHasCharacters(const TextScreen& model, int row) {
    const auto& cells = model.rowCells(row);
    return std::any_of(cells.begin(), cells.end(), [](const Cell& c) { return !isBlank(c); });
}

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

template <typename Bytes>
void putText(Bytes& move, std::string_view text) {
    for (char c : text) {
        move.bytes[static_cast<std::size_t>(move.length++)] = c;
    }
}

template <typename Bytes>
void putNumber(Bytes& move, int value) {
    char digits[12];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    putText(move, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

template <typename Bytes>
void putCsi(Bytes& move, int value, char final) {
    putText(move, "\x1b[");
    if (value != 1) {
        putNumber(move, value);
    }
    putText(move, std::string_view(&final, 1));
}

}  // namespace

TerminalOutput::TerminalOutput(TerminalCapabilities capabilities, CharacterMode mode)
    : caps_(std::move(capabilities)), mode_(mode) {
    out_.reserve(frameCapacity);
    if (!caps_.enterLineDrawing.empty() && !caps_.exitLineDrawing.empty()) {
        const std::string& pairs = caps_.lineDrawingPairs;
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            const auto name = static_cast<unsigned char>(pairs[i]);
            if (name < lineDrawing_.size()) {
                lineDrawing_[name] = pairs[i + 1];
            }
        }
    }
    fillShown(defaultColour);
}

std::string_view TerminalOutput::enter(bool cursorVisible) {
    out_.clear();
    append(caps_.enterAlternateScreen);
    append(caps_.keypadOn);
    append(caps_.resetAttributes);
    if (mode_ == CharacterMode::fallback) {
        append(caps_.exitLineDrawing);
    }
    append(clearWholeScreen);
    sgr_ = Sgr{};
    sgrKnown_ = true;
    lineDrawingOn_ = false;
    cursorColumn_ = 1;
    cursorRow_ = 1;
    cursorKnown_ = true;
    visibilityKnown_ = false;
    setCursorVisibility(cursorVisible);
    screenKnown_ = false;
    noticeShown_ = false;
    return out_;
}

std::string_view TerminalOutput::frame(const TextScreen& model, bool cursorVisible,
                                       int terminalColumns, int terminalRows) {
    out_.clear();
    if (terminalColumns <= 0 || terminalRows <= 0) {  // size unknown: take the model's
        terminalColumns = modelColumns;
        terminalRows = modelRows;
    }
    if (terminalColumns < modelColumns || terminalRows < modelRows) {
        showSizeNotice(terminalColumns, terminalRows);
        return out_;
    }
    if (noticeShown_ || terminalColumns != columns_ || terminalRows != rows_) {
        screenKnown_ = false;
        columns_ = terminalColumns;
        rows_ = terminalRows;
        noticeShown_ = false;
    }
    if (!cursorVisible) {
        setCursorVisibility(false);  // before drawing, so that no cursor runs along
    }
    if (screenKnown_) {
        scrollMovedBand(model);
    } else {
        beginFullRepaint(model);
    }
    for (int row = 1; row <= modelRows; ++row) {
        paintRow(model, row, modelColumns);
    }
    leaveLineDrawing();
    moveTo(model.cursorColumn(), model.cursorRow());
    if (cursorVisible) {
        setCursorVisibility(true);
    }
    return out_;
}

std::string_view TerminalOutput::writingColours(const TextScreen& model) {
    out_.clear();
    setColours(model.foreground(), model.background());
    return out_;
}

std::string_view TerminalOutput::leave() {
    out_.clear();
    leaveLineDrawing();
    append(caps_.resetAttributes);
    append(caps_.cursorNormal);
    append(caps_.keypadOff);
    append(caps_.exitAlternateScreen);
    invalidate();
    return out_;
}

std::string_view TerminalOutput::farewell(const TextScreen& model, int terminalColumns,
                                          int terminalRows) {
    out_.clear();
    if (terminalColumns <= 0 || terminalRows <= 0) {
        terminalColumns = modelColumns;
        terminalRows = modelRows;
    }
    columns_ = terminalColumns;
    rows_ = terminalRows;
    sgrKnown_ = false;
    setColours(defaultColour, defaultColour);
    append(clearWholeScreen);
    cursorColumn_ = 1;
    cursorRow_ = 1;
    cursorKnown_ = true;
    fillShown(defaultColour);
    int lastRow = 0;
    for (int row = 1; row <= std::min(modelRows, terminalRows); ++row) {
        if (rowHasCharacters(model, row)) {
            lastRow = row;
        }
    }
    for (int row = 1; row <= lastRow; ++row) {
        paintRow(model, row, std::min(modelColumns, terminalColumns));
    }
    leaveLineDrawing();
    if (model.cursorColumn() <= terminalColumns && model.cursorRow() <= terminalRows) {
        moveTo(model.cursorColumn(), model.cursorRow());
    }
    append(caps_.resetAttributes);
    invalidate();
    return out_;
}

void TerminalOutput::invalidate() {
    screenKnown_ = false;
    cursorKnown_ = false;
    sgrKnown_ = false;
    visibilityKnown_ = false;
    noticeShown_ = false;
}

void TerminalOutput::showSizeNotice(int terminalColumns, int terminalRows) {
    if (noticeShown_ && terminalColumns == columns_ && terminalRows == rows_) {
        return;
    }
    noticeShown_ = true;
    screenKnown_ = false;
    columns_ = terminalColumns;
    rows_ = terminalRows;
    setCursorVisibility(false);
    leaveLineDrawing();
    setColours(defaultColour, defaultColour);
    append(clearWholeScreen);
    cursorColumn_ = 1;
    cursorRow_ = 1;
    cursorKnown_ = true;
    const std::string_view notice = noticeFitting(terminalColumns);
    if (notice.empty()) {
        return;
    }
    const int length = static_cast<int>(notice.size());
    moveTo((terminalColumns - length) / 2 + 1, (terminalRows + 1) / 2);
    append(notice);
    cursorKnown_ = false;
}

void TerminalOutput::beginFullRepaint(const TextScreen& model) {
    if (caps_.scrollRegion) {
        append(resetScrollRegion);  // another program may have left one set
    }
    if (mode_ == CharacterMode::fallback) {
        append(caps_.exitLineDrawing);
        lineDrawingOn_ = false;
    }
    // Clearing in the model's main background saves writing most blanks, but
    // on a larger terminal it would colour the area beyond the model too.
    std::uint8_t fill = dominantBlankBackground(model, 1, modelRows);
    const bool exactFit = columns_ == modelColumns && rows_ == modelRows;
    if (!canErase(fill) || (fill != defaultColour && !exactFit)) {
        fill = defaultColour;
    }
    setBackground(fill);
    append(clearWholeScreen);
    cursorColumn_ = 1;
    cursorRow_ = 1;
    cursorKnown_ = true;
    fillShown(fill);
    screenKnown_ = true;
}

void TerminalOutput::scrollMovedBand(const TextScreen& model) {
    if (!caps_.scrollRegion) {
        return;
    }
    const Band up = findBand(model, true);
    const Band down = findBand(model, false);
    const Band& best = up.gain >= down.gain ? up : down;
    if (best.gain >= minimumScrollGain) {
        scrollBand(model, best);
    }
}

// The longest run of rows that the terminal shows one row lower (up) or higher
// (down) than the model has them.
TerminalOutput::Band TerminalOutput::findBand(const TextScreen& model, bool up) const {
    auto shiftedMatch = [&](int row) {
        const int from = up ? row + 1 : row - 1;
        return from >= 1 && from <= modelRows &&
               rowsLookSame(model.rowCells(row), shown_[from - 1]);
    };
    auto alreadyRight = [&](int row) { return rowsLookSame(model.rowCells(row), shown_[row - 1]); };
    Band best;
    for (int row = 1; row <= modelRows; ++row) {
        if (!shiftedMatch(row)) {
            continue;
        }
        const int first = row;
        int gain = 0;
        for (; row <= modelRows && shiftedMatch(row); ++row) {
            gain += alreadyRight(row) ? 0 : 1;
        }
        const int last = row - 1;
        Band band;
        band.up = up;
        band.top = up ? first : first - 1;
        band.bottom = up ? last + 1 : last;
        const int newRow = up ? band.bottom : band.top;
        band.gain = gain - (alreadyRight(newRow) ? 1 : 0);  // the row scrolled in is blank
        if (band.gain > best.gain) {
            best = band;
        }
    }
    return best;
}

void TerminalOutput::scrollBand(const TextScreen& model, const Band& band) {
    const int newRow = band.up ? band.bottom : band.top;
    // With bce the row scrolled in takes the current background across the
    // whole terminal width; only on an 80-column terminal is that all model.
    std::uint8_t fill = defaultColour;
    if (caps_.backColourErase) {
        if (columns_ == modelColumns) {
            fill = dominantBlankBackground(model, newRow, newRow);
        }
        setBackground(fill);
    }
    Move region;
    putText(region, "\x1b[");
    putNumber(region, band.top);
    putText(region, ";");
    putNumber(region, band.bottom);
    putText(region, "r");
    append(std::string_view(region.bytes.data(), static_cast<std::size_t>(region.length)));
    cursorKnown_ = false;  // setting the region homes the cursor
    moveTo(1, newRow);
    append(band.up ? "\n" : "\x1bM");  // LF at the bottom margin, RI at the top
    append(resetScrollRegion);
    cursorKnown_ = false;
    if (band.up) {
        std::move(shown_.begin() + band.top, shown_.begin() + band.bottom,
                  shown_.begin() + band.top - 1);
    } else {
        std::move_backward(shown_.begin() + band.top - 1, shown_.begin() + band.bottom - 1,
                           shown_.begin() + band.bottom);
    }
    shown_[newRow - 1].fill(Cell{' ', defaultColour, fill});
}

void TerminalOutput::paintRow(const TextScreen& model, int row, int lastColumn) {
    int column = nextChange(model, row, 1, lastColumn);
    while (column <= lastColumn) {
        travelTo(model, column, row);
        column = paintFrom(model, column, row, lastColumn);
        column = nextChange(model, row, column, lastColumn);
    }
}

// Paints the changed cell at column and, where one sequence does it for less,
// the changed cells of the run of like cells it begins. Returns the column to
// look on from.
int TerminalOutput::paintFrom(const TextScreen& model, int column, int row, int lastColumn) {
    const Run run = measureRun(model, column, row, lastColumn);
    const Cell& target = model.cell(column, row);
    switch (chooseWay(target, run, lastColumn)) {
        case Way::write:
            // The whole run at once: measuring it again from each of its cells
            // would make painting a long run cost its length squared.
            for (int c = column; c <= run.printEnd; ++c) {
                writeCell(model.cell(c, row), c, row);
            }
            return run.printEnd + 1;
        case Way::repeat:
            writeCell(target, column, row);
            appendCsi(run.printEnd - column, 'b');
            copyShown(model, row, column + 1, run.printEnd);
            cursorAdvancedPast(run.printEnd, row);
            return run.printEnd + 1;
        case Way::eraseLine:
            setBackground(target.background);
            append(eraseToLineEnd);
            copyShown(model, row, column, lastColumn);
            return lastColumn + 1;
        case Way::eraseCharacters:
            setBackground(target.background);
            appendCsi(run.lastChanged - column + 1, 'X');
            copyShown(model, row, column, run.lastChanged);
            return run.lastChanged + 1;
        case Way::none:
            break;
    }
    return column + 1;
}

TerminalOutput::Run TerminalOutput::measureRun(const TextScreen& model, int column, int row,
                                               int lastColumn) const {
    Run run;
    run.column = column;
    run.runEnd = column;
    const Cell& target = model.cell(column, row);
    while (run.runEnd < lastColumn && looksSame(model.cell(run.runEnd + 1, row), target)) {
        ++run.runEnd;
    }
    run.lastChanged = column;
    for (int c = column + 1; c <= run.runEnd; ++c) {
        if (needsPaint(model, c, row)) {
            run.lastChanged = c;
        }
    }
    run.printEnd = isUnsafeLastCell(run.lastChanged, row) ? run.lastChanged - 1 : run.lastChanged;
    run.next = nextChange(model, row, run.lastChanged + 1, lastColumn);
    run.moreOnRow = run.next <= lastColumn;
    return run;
}

// The cheapest way to put the run's changed cells right, counting the move to
// the next change: erasing leaves the cursor at the run's start, writing
// moves it past.
TerminalOutput::Way TerminalOutput::chooseWay(const Cell& target, const Run& run,
                                              int lastColumn) const {
    const int count = run.lastChanged - run.column + 1;
    const int onwardAfterWrite = run.moreOnRow && run.next > run.lastChanged + 1
                                     ? csiLength(run.next - run.lastChanged - 1)
                                     : 0;
    const int onwardAfterErase = run.moreOnRow ? csiLength(run.next - run.column) : 0;
    Way way = Way::none;
    int best = INT_MAX;
    auto consider = [&](Way candidate, int cost) {
        if (cost < best) {
            best = cost;
            way = candidate;
        }
    };
    if (run.printEnd >= run.column) {
        consider(Way::write, count * glyphLength(target) + onwardAfterWrite);
    }
    // tmux repeats only a last character that was plain ASCII and silently
    // drops REP after a multibyte one, whatever TERM claims; so REP is kept
    // for ASCII characters.
    const bool asciiGlyph = target.character > ' ' && target.character < 0x7F;
    if (caps_.repeatCharacter && asciiGlyph && mode_ == CharacterMode::utf8 &&
        run.printEnd > run.column) {
        consider(Way::repeat,
                 glyphLength(target) + csiLength(run.printEnd - run.column) + onwardAfterWrite);
    }
    if (isBlank(target) && canErase(target.background)) {
        if (run.runEnd == lastColumn && canEraseToLineEnd(target.background, lastColumn)) {
            consider(Way::eraseLine, static_cast<int>(eraseToLineEnd.size()));
        }
        if (caps_.eraseCharacters) {
            consider(Way::eraseCharacters, csiLength(count) + onwardAfterErase);
        }
    }
    return way;
}

void TerminalOutput::copyShown(const TextScreen& model, int row, int first, int last) {
    for (int c = first; c <= last; ++c) {
        shown(c, row) = model.cell(c, row);
    }
}

// Brings the cursor to column, row: by a movement, or, on the same row, by
// writing the unchanged cells between where that takes fewer bytes.
void TerminalOutput::travelTo(const TextScreen& model, int column, int row) {
    if (cursorKnown_ && cursorRow_ == row && cursorColumn_ < column) {
        const Move move = bestMove(column, row);
        const int rewrite = rewriteCost(model, row, cursorColumn_, column - 1);
        if (rewrite >= 0 && rewrite <= move.length) {
            for (int c = cursorColumn_; c < column; ++c) {
                writeCell(model.cell(c, row), c, row);
            }
            return;
        }
    }
    moveTo(column, row);
}

// Bytes for writing model cells first to last again in the current colours and
// character set; -1 where that needs any change of state.
int TerminalOutput::rewriteCost(const TextScreen& model, int row, int first, int last) const {
    if (!sgrKnown_) {
        return -1;
    }
    int cost = 0;
    for (int c = first; c <= last; ++c) {
        const Cell& cell = model.cell(c, row);
        if (isBlank(cell)) {
            if (sgrFor(defaultColour, cell.background).background != sgr_.background) {
                return -1;
            }
        } else if (sgrFor(cell.foreground, cell.background) != sgr_ ||
                   (mode_ == CharacterMode::fallback &&
                    needsLineDrawing(cell.character) != lineDrawingOn_)) {
            return -1;
        }
        cost += glyphLength(cell);
    }
    return cost;
}

int TerminalOutput::nextChange(const TextScreen& model, int row, int from, int lastColumn) const {
    int column = from;
    while (column <= lastColumn && !needsPaint(model, column, row)) {
        ++column;
    }
    return column;
}

bool TerminalOutput::needsPaint(const TextScreen& model, int column, int row) const {
    const Cell& wanted = model.cell(column, row);
    if (looksSame(wanted, shown(column, row))) {
        return false;
    }
    // The bottom-right cell can only be erased there, never written.
    return !isUnsafeLastCell(column, row) || (isBlank(wanted) && canErase(wanted.background));
}

// Writing the bottom-right cell of a terminal that wraps at once (am without
// xenl) scrolls the whole screen up.
bool TerminalOutput::isUnsafeLastCell(int column, int row) const {
    return column == columns_ && row == rows_ && caps_.autoMargins && !caps_.deferredWrap;
}

bool TerminalOutput::canErase(std::uint8_t background) const {
    return caps_.backColourErase || background == defaultColour;
}

// EL reaches the terminal's last column; beyond the model that must stay default.
bool TerminalOutput::canEraseToLineEnd(std::uint8_t background, int lastColumn) const {
    return canErase(background) && (lastColumn >= columns_ || background == defaultColour);
}

void TerminalOutput::writeCell(const Cell& cell, int column, int row) {
    if (isBlank(cell)) {
        setBackground(cell.background);
        append(" ");
    } else {
        setColours(cell.foreground, cell.background);
        writeGlyph(cell.character);
    }
    shown(column, row) = cell;
    cursorAdvancedPast(column, row);
}

void TerminalOutput::writeGlyph(std::uint8_t code) {
    if (mode_ == CharacterMode::utf8) {
        append(cp437Utf8(code));
        return;
    }
    if (needsLineDrawing(code)) {
        if (!lineDrawingOn_) {
            append(caps_.enterLineDrawing);
            lineDrawingOn_ = true;
        }
        out_ += lineDrawing_[static_cast<unsigned char>(cp437LineDrawingSymbol(code))];
        return;
    }
    leaveLineDrawing();
    out_ += cp437AsciiFallback(code);
}

int TerminalOutput::glyphLength(const Cell& cell) const {
    if (isBlank(cell) || mode_ == CharacterMode::fallback) {
        return 1;
    }
    return static_cast<int>(cp437Utf8(cell.character).size());
}

bool TerminalOutput::needsLineDrawing(std::uint8_t code) const {
    const char symbol = cp437LineDrawingSymbol(code);
    return symbol != 0 && lineDrawing_[static_cast<unsigned char>(symbol)] != 0;
}

void TerminalOutput::leaveLineDrawing() {
    if (lineDrawingOn_) {
        append(caps_.exitLineDrawing);
        lineDrawingOn_ = false;
    }
}

// After the terminal's last column the cursor may wait there (xenl), have
// wrapped, or stay: none of these is trusted, the next write positions anew.
void TerminalOutput::cursorAdvancedPast(int column, int row) {
    if (column < columns_) {
        cursorColumn_ = column + 1;
        cursorRow_ = row;
        cursorKnown_ = true;
    } else {
        cursorKnown_ = false;
    }
}

TerminalOutput::Move TerminalOutput::bestMove(int column, int row) const {
    Move best;  // CUP, always correct
    putText(best, "\x1b[");
    if (row != 1 || column != 1) {
        putNumber(best, row);
    }
    if (column != 1) {
        putText(best, ";");
        putNumber(best, column);
    }
    putText(best, "H");
    if (!cursorKnown_) {
        return best;
    }
    auto consider = [&best](const Move& move) {
        if (move.length < best.length) {
            best = move;
        }
    };
    auto fromLineStart = [column](std::string_view start) {
        Move move;
        putText(move, start);
        if (column > 1) {
            putCsi(move, column - 1, 'C');
        }
        return move;
    };
    if (row == cursorRow_) {
        if (column == cursorColumn_) {
            return Move{};
        }
        Move move;
        if (column > cursorColumn_) {
            putCsi(move, column - cursorColumn_, 'C');
            consider(move);
            return best;
        }
        const int back = cursorColumn_ - column;
        putCsi(move, back, 'D');
        consider(move);
        if (back <= 3) {
            Move backspaces;
            putText(backspaces, std::string_view("\b\b\b", static_cast<std::size_t>(back)));
            consider(backspaces);
        }
        consider(fromLineStart("\r"));
        return best;
    }
    // The model's rows all lie above the terminal's last row, so a line feed
    // from one of them moves down and never scrolls.
    if (row == cursorRow_ + 1) {
        consider(fromLineStart("\r\n"));
    }
    if (row > cursorRow_ && column == cursorColumn_) {
        Move move;
        putCsi(move, row - cursorRow_, 'B');
        consider(move);
    }
    return best;
}

void TerminalOutput::moveTo(int column, int row) {
    const Move move = bestMove(column, row);
    append(std::string_view(move.bytes.data(), static_cast<std::size_t>(move.length)));
    cursorColumn_ = column;
    cursorRow_ = row;
    cursorKnown_ = true;
}

void TerminalOutput::setCursorVisibility(bool visible) {
    if (visibilityKnown_ && cursorVisible_ == visible) {
        return;
    }
    append(visible ? caps_.cursorNormal : caps_.cursorInvisible);
    cursorVisible_ = visible;
    visibilityKnown_ = true;
}

// Bright foregrounds as 90-97 whatever colour count terminfo claims: every
// terminal in use has them. The Linux console shows bold as bright instead.
TerminalOutput::Sgr TerminalOutput::sgrFor(std::uint8_t foreground, std::uint8_t background) const {
    Sgr sgr;
    if (foreground != defaultColour) {
        const int colour = ansiOf[foreground & 7];
        const bool bright = (foreground & 8) != 0;
        if (caps_.linuxConsole) {
            sgr.foreground = 30 + colour;
            sgr.bold = bright;
        } else {
            sgr.foreground = (bright ? 90 : 30) + colour;
        }
    }
    if (background != defaultColour) {
        sgr.background = 40 + ansiOf[background & 7];
    }
    return sgr;
}

void TerminalOutput::setColours(std::uint8_t foreground, std::uint8_t background) {
    applySgr(sgrFor(foreground, background));
}

// For a blank: the foreground does not show, so it stays as it is.
void TerminalOutput::setBackground(std::uint8_t background) {
    Sgr target = sgrKnown_ ? sgr_ : Sgr{};
    target.background = sgrFor(defaultColour, background).background;
    applySgr(target);
}

// Sends only the parameters that change; from an unknown state it starts
// with 0, which also clears whatever attributes another program left.
void TerminalOutput::applySgr(const Sgr& target) {
    struct {
        std::array<char, 32> bytes{};
        int length = 0;
    } params;
    const Sgr from = sgrKnown_ ? sgr_ : Sgr{};
    auto add = [&params](int value) {
        if (params.length > 0) {
            putText(params, ";");
        }
        putNumber(params, value);
    };
    if (!sgrKnown_) {
        add(0);
    }
    if (target.bold != from.bold) {
        add(target.bold ? 1 : 22);
    }
    if (target.foreground != from.foreground) {
        add(target.foreground);
    }
    if (target.background != from.background) {
        add(target.background);
    }
    if (params.length > 0) {
        append("\x1b[");
        append(std::string_view(params.bytes.data(), static_cast<std::size_t>(params.length)));
        append("m");
    }
    sgr_ = target;
    sgrKnown_ = true;
}

void TerminalOutput::appendCsi(int value, char final) {
    Move csi;
    putCsi(csi, value, final);
    append(std::string_view(csi.bytes.data(), static_cast<std::size_t>(csi.length)));
}

void TerminalOutput::fillShown(std::uint8_t background) {
    for (auto& row : shown_) {
        row.fill(Cell{' ', defaultColour, background});
    }
}

}  // namespace quill
