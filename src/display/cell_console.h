// SPDX-License-Identifier: MIT
#pragma once

#include "display/cell_grid.h"
#include "ports/console.h"

namespace quill {

// The drawing half of a console, on the cell model. The real terminal's
// session and the tests' in-memory console both derive from it and add the
// keyboard.
class CellConsole : public Console {
  public:
    void clearScreen() override;
    void placeCursor(int column, int row) override;
    void setTextColour(int colour) override;
    void setTextBackground(int colour) override;
    void writeText(std::string_view text) override;
    void writeLine(std::string_view text) override;
    std::uint16_t getCursorShape() override { return cursorShape_; }
    void setCursorShape(std::uint16_t shape) override { cursorShape_ = shape; }

    // The model as drawn: what the tests check the menu's drawing against
    // (the terminal's session presents screen_ itself), kept in the product
    // as the one read of the model both consoles share.
    const CellGrid& screen() const { return screen_; }
    bool cursorVisible() const { return cursorShape_ != hiddenCursorShape; }

  protected:
    // Called before every write and key read; the terminal's session acts on a
    // pending Ctrl-Break here.
    virtual void beforeConsoleUse() {}

    CellGrid screen_;
    std::uint16_t cursorShape_ = 0x0607;  // the usual underline cursor
};

}  // namespace quill
