// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "display/cell_console.h"

namespace quill {

// An in-memory console: the cell model, scripted keystrokes, and a record of
// which screen rows received writes (to tell what a command repainted).
class FakeConsole : public CellConsole {
  public:
    // Queues key codes; extended keys are written as 0 followed by the scan code.
    void type(std::string_view codes);
    void typeCode(std::uint8_t code);
    void typeExtended(std::uint8_t scanCode);
    // Queues a mouse action: 0 and mouseScanCode, after which lastMouseAction
    // gives the action.
    void mouse(const MouseAction& action);

    std::uint8_t readKey() override;
    bool keyPressed() override { return head_ != tail_; }
    void waitForKeystroke() override;
    MouseAction lastMouseAction() override { return lastMouseAction_; }

    void writeText(std::string_view text) override;
    void writeLine(std::string_view text) override;

    // What a read or a wait does past the script. First the pause, when one
    // is set: it runs while the menu waits for the key, so that a test can
    // look at the menu as it stands and type more. Then, while no key is
    // there, each read gives the next code of the way out, which ends any
    // reader with no effect before its end: Esc (closes the find line and
    // does nothing in the key loop), 0 and F5's scan code (ends the key
    // loop), Enter (closes the drive box, the one reader the others leave
    // open). A reader that keeps reading past several rounds of it aborts
    // the test, which would otherwise hang.
    void whenKeysRunOut(std::function<void()> pause) { pause_ = std::move(pause); }
    // True once a read or a wait found no key.
    bool ranOutOfKeys() const { return ranOut_; }
    // The screen as it was when the keys first ran out.
    const CellGrid& screenAtRunOut() const { return screenAtRunOut_; }

    std::size_t keysWaiting() const { return tail_ - head_; }
    int waitsForKeystroke() const { return waits_; }
    // The screen as it was when the program last waited for a keystroke.
    const CellGrid& screenAtWait() const { return screenAtWait_; }

    // Rows (1-25) and cells that received a character since the last reset.
    bool rowWritten(int row) const;
    bool cellWritten(int column, int row) const { return cellsWritten_[row - 1][column - 1]; }
    int rowsWrittenCount() const;
    void resetWrittenRows() { cellsWritten_ = {}; }

    // The text of columns first..last of a row.
    std::string_view text(int row, int first = 1, int last = CellGrid::columns) const;

  private:
    void markWritten(std::size_t length);
    // Called when the queue is empty: the pause, then whether a key came.
    bool keyAfterRunOut();
    std::uint8_t nextWayOutCode();

    static constexpr std::size_t queueCapacity = 1 << 16;
    // A queued code above 0xFF stands for the mouseScanCode of a mouse action.
    static constexpr std::uint16_t mouseMark = 0x100 | mouseScanCode;
    std::array<std::uint16_t, queueCapacity> keys_{};
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    static constexpr std::size_t mouseCapacity = 1 << 10;
    std::array<MouseAction, mouseCapacity> mouseActions_{};
    std::size_t mouseHead_ = 0;
    std::size_t mouseTail_ = 0;
    MouseAction lastMouseAction_;
    int waits_ = 0;
    CellGrid screenAtWait_;
    std::function<void()> pause_;
    bool ranOut_ = false;
    CellGrid screenAtRunOut_;
    std::size_t wayOutReads_ = 0;
    std::array<std::array<bool, CellGrid::columns>, CellGrid::rows> cellsWritten_{};
    mutable std::array<char, CellGrid::columns> textRow_{};  // what text() returns
};

}  // namespace quill
