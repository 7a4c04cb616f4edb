// SPDX-License-Identifier: MIT
#include "display/presenter/screen_diff.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "text/cp437.h"

namespace quill {

namespace {

constexpr int modelColumns = CellGrid::columns;

// What a scroll costs besides its line feeds or reverse indexes: setting the
// region, a move into it and the reset.
constexpr int scrollBytes = 16;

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

bool rowsLookSame(const CellGrid::Row& a, const CellGrid::Row& b) {
    return std::equal(a.begin(), a.end(), b.begin(), looksSame);
}

// Rows the terminal was last brought to hold the wanted cells as they are:
// an unchanged row is equal cell for cell, and told so at memory speed.
bool rowsEqual(const CellGrid::Row& a, const CellGrid::Row& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}
// The background most blank cells of the rows have: the one to clear with.
std::uint8_t dominantBlankBackground(const ScreenCells& cells, int firstRow, int lastRow) {
    std::array<int, 9> counts{};  // colours 0-7, then the default
    for (int row = firstRow; row <= lastRow; ++row) {
        for (const Cell& cell : cells[row - 1]) {
            if (isBlank(cell) && (cell.background < 8 || cell.background == defaultColour)) {
                ++counts[cell.background == defaultColour ? 8 : cell.background];
            }
        }
    }
    const auto most = std::max_element(counts.rbegin(), counts.rend());
    const int index = static_cast<int>(counts.rend() - most) - 1;
    return index == 8 ? defaultColour : static_cast<std::uint8_t>(index);
}

}  // namespace

ScreenDiff::ScreenDiff(TerminalEncoder& encoder) : encoder_(encoder) {
    fillShown(defaultColour);
}

void ScreenDiff::setTerminalSize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
}

void ScreenDiff::clearFor(const ScreenCells& wanted) {
    // Clearing in the main background saves writing most blanks, but on a
    // larger terminal it would colour the area beyond the model too.
    std::uint8_t fill = dominantBlankBackground(wanted, 1, shownRows());
    const bool exactFit = columns_ == modelColumns && rows_ == shownRows();
    if (!encoder_.canErase(fill) || (fill != defaultColour && !exactFit)) {
        fill = defaultColour;
    }
    encoder_.clearScreen(fill);
    fillShown(fill);
    known_ = true;
    blankBackground_ = fill;
    blank_ = true;
}

void ScreenDiff::clear() {
    encoder_.clearScreen(defaultColour);
    fillShown(defaultColour);
    known_ = true;
    blankBackground_ = defaultColour;
    blank_ = true;
}

void ScreenDiff::scrollMovedBand(const ScreenCells& wanted) {
    // On a blank screen every row looks alike: a scroll moves only blanks.
    if (!encoder_.capabilities().scrollRegion || blank_) {
        return;
    }
    const BandSearch search = prepareSearch(wanted);
    Band band;
    for (int shift = 1; shift < shownRows(); ++shift) {
        for (const bool up : {true, false}) {
            if (!search.candidate[shiftSlot(up, shift)]) {
                continue;
            }
            const Band found = findBand(wanted, search, up, shift);
            if (found.gain > band.gain) {
                band = found;
            }
        }
    }
    if (band.gain <= 0) {
        return;
    }
    const int firstNew = firstScrolledIn(band);
    const int lastNew = firstNew + band.shift - 1;
    blank_ = false;
    const std::uint8_t fill = encoder_.scrollBand(band.top, band.bottom, band.up, band.shift,
                                                  wantedFill(wanted, firstNew, lastNew));
    if (band.up) {
        std::move(shown_.begin() + band.top - 1 + band.shift, shown_.begin() + band.bottom,
                  shown_.begin() + band.top - 1);
    } else {
        std::move_backward(shown_.begin() + band.top - 1, shown_.begin() + band.bottom - band.shift,
                           shown_.begin() + band.bottom);
    }
    for (int row = firstNew; row <= lastNew; ++row) {
        shown_[row - 1].fill(Cell{' ', defaultColour, fill});
    }
}

// The rows scrolled in: at the bottom of the region when it moved up.
int ScreenDiff::firstScrolledIn(const Band& band) {
    return band.up ? band.bottom - band.shift + 1 : band.top;
}

// With bce the rows scrolled in take the erase's background across the
// whole terminal width; only on an 80-column terminal is that all model.
std::uint8_t ScreenDiff::wantedFill(const ScreenCells& wanted, int firstRow, int lastRow) const {
    return columns_ == modelColumns ? dominantBlankBackground(wanted, firstRow, lastRow)
                                    : defaultColour;
}

// The background the rows scrolled in show, as the encoder's scroll leaves it.
std::uint8_t ScreenDiff::scrolledInFill(const ScreenCells& wanted, int firstRow,
                                        int lastRow) const {
    const std::uint8_t fill = wantedFill(wanted, firstRow, lastRow);
    return encoder_.capabilities().backColourErase && encoder_.canErase(fill) ? fill
                                                                              : defaultColour;
}

// About the bytes that paint wanted over a row that shows shown: the glyphs
// of the changed cells but blanks, which are erased a run at a time.
int ScreenDiff::paintBytes(const CellGrid::Row& wanted, const CellGrid::Row& shown) const {
    int bytes = 0;
    for (std::size_t c = 0; c < wanted.size(); ++c) {
        if (!isBlank(wanted[c]) && !looksSame(wanted[c], shown[c])) {
            bytes += encoder_.glyphBytes(wanted[c]);
        }
    }
    return bytes;
}

// What the search asks of each row, worked out once: the bytes of painting
// it in place. A band gains only where a row that must be painted shows
// elsewhere, so only the shifts that bring such a row into place are
// searched: a bar that moved changes two rows that show nowhere else, and
// costs no band search at all, and the rows compared differ within a few cells.
ScreenDiff::BandSearch ScreenDiff::prepareSearch(const ScreenCells& wanted) const {
    BandSearch search;
    const int rows = shownRows();
    for (int row = 1; row <= rows; ++row) {
        const CellGrid::Row& cells = wanted[row - 1];
        if (rowsEqual(cells, shown_[row - 1])) {
            continue;
        }
        const int bytes = paintBytes(cells, shown_[row - 1]);
        search.inPlace[row - 1] = bytes;
        if (bytes == 0) {
            continue;
        }
        for (int from = 1; from <= rows; ++from) {
            const bool up = from > row;
            bool& candidate = search.candidate[shiftSlot(up, up ? from - row : row - from)];
            if (from != row && !candidate && rowsLookSame(cells, shown_[from - 1])) {
                candidate = true;
            }
        }
    }
    return search;
}

// The longest run of rows that the terminal shows shift rows lower (up) or
// higher (down) than wanted has them, with the bytes scrolling it saves:
// those of painting its rows where they are, less the scroll's own and what
// the rows scrolled in, blank, cost more than painting over what they show.
ScreenDiff::Band ScreenDiff::findBand(const ScreenCells& wanted, const BandSearch& search, bool up,
                                      int shift) const {
    auto shiftedMatch = [&](int row) {
        const int from = up ? row + shift : row - shift;
        return from >= 1 && from <= shownRows() && rowsLookSame(wanted[row - 1], shown_[from - 1]);
    };
    auto inPlace = [&](int row) { return search.inPlace[row - 1]; };
    Band best;
    for (int row = 1; row <= shownRows(); ++row) {
        if (!shiftedMatch(row)) {
            continue;
        }
        const int first = row;
        Band band;
        for (; row <= shownRows() && shiftedMatch(row); ++row) {
            band.gain += inPlace(row);
        }
        const int last = row - 1;
        band.up = up;
        band.shift = shift;
        band.top = up ? first : first - shift;
        band.bottom = up ? last + shift : last;
        const int firstNew = firstScrolledIn(band);
        CellGrid::Row blank;
        blank.fill(
            Cell{' ', defaultColour, scrolledInFill(wanted, firstNew, firstNew + shift - 1)});
        for (int scrolledIn = firstNew; scrolledIn < firstNew + shift; ++scrolledIn) {
            band.gain -= paintBytes(wanted[scrolledIn - 1], blank) - inPlace(scrolledIn);
        }
        band.gain -= scrollBytes + shift * TerminalEncoder::scrollStepBytes(up);
        if (band.gain > best.gain) {
            best = band;
        }
    }
    return best;
}

void ScreenDiff::paint(const ScreenCells& wanted, int lastRow, int lastColumn) {
    for (int row = 1; row <= lastRow; ++row) {
        paintRow(wanted, row, lastColumn);
    }
    blank_ = false;
}

// Which cells of the row to paint is decided once, cell by cell, before the
// walk along it: the walk looks at each cell several times. On a terminal
// just cleared that is every cell but the blanks of the clearing colour,
// with no comparison with the copy. A cell that looks as wanted is copied as
// it is, so that a row the terminal shows as wanted is equal to it, and the
// next frame passes over it whole.
void ScreenDiff::paintRow(const ScreenCells& wanted, int row, int lastColumn) {
    const CellGrid::Row& cells = wanted[row - 1];
    if (!blank_ && rowsEqual(cells, shown_[row - 1])) {
        return;
    }
    RowChanges changes{};
    for (int c = 1; c <= lastColumn; ++c) {
        const Cell& cell = cells[c - 1];
        const bool same = blank_ ? isBlank(cell) && cell.background == blankBackground_
                                 : looksSame(cell, shown(c, row));
        changes[c] = !same && mayPaint(cell, c, row);
        if (same) {
            shown(c, row) = cell;  // looks the same, and is now the same, for rowsEqual
        }
    }
    int column = nextChange(changes, 1, lastColumn);
    while (column <= lastColumn) {
        const int after = paintRun(wanted, changes, column, row, lastColumn);
        column = nextChange(changes, after, lastColumn);
        if (column <= lastColumn) {
            bridgeGap(wanted, row, after, column);
        }
    }
}

// Unchanged cells between two changes are written again, instead of moved
// over, where that is no longer than the move: the one blank between two
// words costs a byte, the move three.
void ScreenDiff::bridgeGap(const ScreenCells& wanted, int row, int first, int next) {
    if (!encoder_.cursorAt(first, row)) {
        return;
    }
    int bytes = 0;
    for (int c = first; c < next; ++c) {
        const int cell = encoder_.bytesInCurrentState(wanted[row - 1][c - 1]);
        if (cell < 0) {
            return;
        }
        bytes += cell;
    }
    if (bytes > TerminalEncoder::moveRightBytes(next - first)) {
        return;
    }
    for (int c = first; c < next; ++c) {
        encoder_.put(wanted[row - 1][c - 1], c, row);
    }
}

// Paints the changed cells of the run of like cells that begins at column:
// a run of blanks erased where that is shorter, else the cells written.
// Returns the column to look on from.
int ScreenDiff::paintRun(const ScreenCells& wanted, const RowChanges& changes, int column, int row,
                         int lastColumn) {
    const Cell& target = wanted[row - 1][column - 1];
    if (!isBlank(target)) {
        return paintGlyphs(wanted, changes, column, row, lastColumn);
    }
    const Run run = measureRun(wanted, changes, column, row, lastColumn);
    switch (shorterErase(target, run, lastColumn)) {
        case Erase::toLineEnd:
            encoder_.eraseToLineEnd(column, row, target.background);
            copyShown(wanted, row, column, lastColumn);
            return lastColumn + 1;
        case Erase::characters:
            encoder_.eraseCharacters(column, row, run.lastChanged - column + 1, target.background);
            copyShown(wanted, row, column, run.lastChanged);
            return run.lastChanged + 1;
        case Erase::none:
            break;
    }
    // The whole run at once: measuring it again from each of its cells would
    // make painting a long run cost its length squared.
    encoder_.putRun(target, column, row, run.printEnd - column + 1);
    copyShown(wanted, row, column, run.printEnd);
    return std::max(run.printEnd, column) + 1;
}

// Changed glyphs one after another, a run of like ones at a time, each run
// to its last changed cell, as measureRun would take them, in one pass: text
// is mostly runs of one, and measuring each again would cost more than
// writing it. Returns the column after the last one written.
int ScreenDiff::paintGlyphs(const ScreenCells& wanted, const RowChanges& changes, int column,
                            int row, int lastColumn) {
    const CellGrid::Row& cells = wanted[row - 1];
    int c = column;
    while (c <= lastColumn && changes[c] && !isBlank(cells[c - 1])) {
        const Cell& glyph = cells[c - 1];
        int lastChanged = c;
        for (int next = c + 1; next <= lastColumn && cells[next - 1] == glyph; ++next) {
            if (changes[next]) {
                lastChanged = next;
            }
        }
        encoder_.putRun(glyph, c, row, lastChanged - c + 1);
        c = lastChanged + 1;
    }
    copyShown(wanted, row, column, c - 1);
    return c;
}

ScreenDiff::Run ScreenDiff::measureRun(const ScreenCells& wanted, const RowChanges& changes,
                                       int column, int row, int lastColumn) const {
    const CellGrid::Row& cells = wanted[row - 1];
    Run run;
    run.column = column;
    run.runEnd = column;
    while (run.runEnd < lastColumn && looksSame(cells[run.runEnd], cells[column - 1])) {
        ++run.runEnd;
    }
    run.lastChanged = column;
    for (int c = column + 1; c <= run.runEnd; ++c) {
        if (changes[c]) {
            run.lastChanged = c;
        }
    }
    run.printEnd = isUnsafeLastCell(run.lastChanged, row) ? run.lastChanged - 1 : run.lastChanged;
    run.next = nextChange(changes, run.lastChanged + 1, lastColumn);
    return run;
}

// Compares the bytes of each way, counting the move on to the next change:
// erasing leaves the cursor at the run's start, writing moves it past. The
// cell that may only be erased is erased whatever it costs.
ScreenDiff::Erase ScreenDiff::shorterErase(const Cell& target, const Run& run,
                                           int lastColumn) const {
    if (!isBlank(target) || !encoder_.canErase(target.background)) {
        return Erase::none;
    }
    const bool moreOnRow = run.next <= lastColumn;
    const int count = run.lastChanged - run.column + 1;
    int shortest = INT_MAX;
    if (run.printEnd >= run.column) {
        const int gap = run.next - run.lastChanged - 1;
        shortest = encoder_.runBytes(target, count) +
                   (moreOnRow && gap > 0 ? TerminalEncoder::moveRightBytes(gap) : 0);
    }
    Erase erase = Erase::none;
    // EL reaches the terminal's last column; beyond the model that must stay default.
    const bool lineEndIsModel = lastColumn >= columns_ || target.background == defaultColour;
    if (run.runEnd == lastColumn && lineEndIsModel &&
        TerminalEncoder::eraseToLineEndBytes() < shortest) {
        shortest = TerminalEncoder::eraseToLineEndBytes();
        erase = Erase::toLineEnd;
    }
    const int characters = TerminalEncoder::eraseCharactersBytes(count) +
                           (moreOnRow ? TerminalEncoder::moveRightBytes(run.next - run.column) : 0);
    if (encoder_.capabilities().eraseCharacters && characters < shortest) {
        erase = Erase::characters;
    }
    return erase;
}

int ScreenDiff::nextChange(const RowChanges& changes, int from, int lastColumn) {
    int column = from;
    while (column <= lastColumn && !changes[column]) {
        ++column;
    }
    return column;
}

// The bottom-right cell can only be erased there, never written.
bool ScreenDiff::mayPaint(const Cell& cell, int column, int row) const {
    return !isUnsafeLastCell(column, row) || (isBlank(cell) && encoder_.canErase(cell.background));
}

bool ScreenDiff::isUnsafeLastCell(int column, int row) const {
    return column == columns_ && row == rows_ && encoder_.lastCellScrolls();
}

void ScreenDiff::copyShown(const ScreenCells& wanted, int row, int first, int last) {
    for (int c = first; c <= last; ++c) {
        shown(c, row) = wanted[row - 1][c - 1];
    }
}

void ScreenDiff::fillShown(std::uint8_t background) {
    for (auto& row : shown_) {
        row.fill(Cell{' ', defaultColour, background});
    }
}

}  // namespace quill
