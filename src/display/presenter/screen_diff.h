// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "display/cell_grid.h"
#include "display/presenter/terminal_encoder.h"

namespace quill {

// The cells of a whole 80x25 screen, row by row.
using ScreenCells = std::array<CellGrid::Row, CellGrid::rows>;

// What the terminal shows of the 80x25 screen, cell by cell, and the changes
// that bring it to the screen wanted: a band of rows moved by some rows
// through the scroll region, then on each row the cells that differ, a run of blanks
// erased where that is shorter than writing it, a short gap between changes
// written again where that is shorter than moving over it. The encoder turns
// each change into bytes.
class ScreenDiff {
  public:
    // Paints through encoder, which must outlive it.
    explicit ScreenDiff(TerminalEncoder& encoder);
    ScreenDiff(const ScreenDiff&) = delete;
    ScreenDiff& operator=(const ScreenDiff&) = delete;

    // The terminal's size: cells beyond it are never painted, and the last
    // cell of a terminal that scrolls on writing it is only ever erased.
    void setTerminalSize(int columns, int rows);

    // Whether the copy holds what the terminal shows; forget() after anything
    // else wrote on it.
    bool known() const { return known_; }
    void forget() { known_ = false; }

    // Clears the terminal, in the background most of wanted's blanks have
    // where the erase fills with it, and notes it blank.
    void clearFor(const ScreenCells& wanted);
    // Clears the terminal in its default colours.
    void clear();

    // Where a band of rows shows some rows off from wanted, scrolls it back
    // into place: the band whose scroll saves the most bytes, if any does.
    void scrollMovedBand(const ScreenCells& wanted);

    // Paints the cells of rows 1 to lastRow, columns 1 to lastColumn, that
    // the terminal does not show yet.
    void paint(const ScreenCells& wanted, int lastRow, int lastColumn);

  private:
    struct Band {
        int top = 0;
        int bottom = 0;
        bool up = true;  // the rows moved up: the new rows appear at the bottom
        int shift = 1;   // by how many rows
        int gain = 0;    // about the bytes the scroll saves
    };
    // A run of cells that look like its first, changed one.
    struct Run {
        int column = 0;
        int runEnd = 0;       // last cell of the run
        int lastChanged = 0;  // last changed cell in it
        int printEnd = 0;     // last one that may be written (lastChanged, or one less)
        int next = 0;         // next changed cell on the row after the run
    };

    // What the band search works out once per frame, by row (from 0).
    struct BandSearch {
        std::array<int, CellGrid::rows> inPlace{};  // bytes of painting the row where it is
        // By shiftSlot: the shifts that would bring a row to be painted into place.
        std::array<bool, std::size_t{2} * CellGrid::rows> candidate{};
    };
    static int shiftSlot(bool up, int shift) { return (up ? 0 : CellGrid::rows) + shift; }

    enum class Erase { none, toLineEnd, characters };
    // Whether each cell of a row (by column, from 1) is to be painted.
    using RowChanges = std::array<bool, CellGrid::columns + 1>;

    BandSearch prepareSearch(const ScreenCells& wanted) const;
    Band findBand(const ScreenCells& wanted, const BandSearch& search, bool up, int shift) const;
    static int firstScrolledIn(const Band& band);
    std::uint8_t wantedFill(const ScreenCells& wanted, int firstRow, int lastRow) const;
    std::uint8_t scrolledInFill(const ScreenCells& wanted, int firstRow, int lastRow) const;
    int paintBytes(const CellGrid::Row& wanted, const CellGrid::Row& shown) const;
    void paintRow(const ScreenCells& wanted, int row, int lastColumn);
    int paintRun(const ScreenCells& wanted, const RowChanges& changes, int column, int row,
                 int lastColumn);
    int paintGlyphs(const ScreenCells& wanted, const RowChanges& changes, int column, int row,
                    int lastColumn);
    void bridgeGap(const ScreenCells& wanted, int row, int first, int next);
    Run measureRun(const ScreenCells& wanted, const RowChanges& changes, int column, int row,
                   int lastColumn) const;
    Erase shorterErase(const Cell& target, const Run& run, int lastColumn) const;
    static int nextChange(const RowChanges& changes, int from, int lastColumn);
    bool mayPaint(const Cell& cell, int column, int row) const;
    bool isUnsafeLastCell(int column, int row) const;
    void copyShown(const ScreenCells& wanted, int row, int first, int last);
    void fillShown(std::uint8_t background);

    // The model's rows the terminal shows: all, or all but one on 24 rows.
    int shownRows() const { return rows_ < CellGrid::rows ? rows_ : CellGrid::rows; }

    Cell& shown(int column, int row) { return shown_[row - 1][column - 1]; }
    const Cell& shown(int column, int row) const { return shown_[row - 1][column - 1]; }

    TerminalEncoder& encoder_;
    ScreenCells shown_{};
    bool known_ = false;
    // Cleared and not painted on since: every cell a blank in blankBackground_.
    bool blank_ = false;
    std::uint8_t blankBackground_ = defaultColour;
    int columns_ = CellGrid::columns;
    int rows_ = CellGrid::rows;
};

}  // namespace quill
