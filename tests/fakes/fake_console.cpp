// SPDX-License-Identifier: MIT
#include "fakes/fake_console.h"

#include <cstdio>
#include <cstdlib>

#include "menu/control/key_codes.h"

namespace quill {
namespace {

// Replays a scripted queue of key codes to the code under test and records what it draws. The
// queue counters head_ and tail_ only grow and are taken modulo the capacity at each access, so
// their difference is the number of codes waiting. When a read finds no key and the pause adds
// none, readKey falls back on the codes of wayOut. Writes mark their cells before they go on to
// CellConsole, because marking starts from the cursor's place at that moment.
constexpr std::array<std::uint8_t, 4> wayOut = {keyCode::escape, keyCode::extendedPrefix,
                                                keyCode::f5, keyCode::enter};
// Enough rounds of the way out for readers nested in one another.
constexpr std::size_t wayOutReadLimit = 16 * wayOut.size();

}  // namespace

void FakeConsole::type(std::string_view codes) {
    for (char c : codes) {
        typeCode(static_cast<std::uint8_t>(c));
    }
}

void FakeConsole::typeCode(std::uint8_t code) {
    if (tail_ - head_ < queueCapacity) {
        keys_[tail_++ % queueCapacity] = code;
    }
}

void FakeConsole::typeExtended(std::uint8_t scanCode) {
    typeCode(0);
    typeCode(scanCode);
}

void FakeConsole::mouse(const MouseAction& action) {
    // Both codes must fit, or neither is queued: a lone 0 would make the next key read as a scan
    // code.
    if (tail_ - head_ + 2 <= queueCapacity && mouseTail_ - mouseHead_ < mouseCapacity) {
        mouseActions_[mouseTail_++ % mouseCapacity] = action;
        typeCode(0);
        keys_[tail_++ % queueCapacity] = mouseMark;
    }
}

bool FakeConsole::keyAfterRunOut() {
    if (!ranOut_) {
        ranOut_ = true;
        screenAtRunOut_ = screen_;
    }
    // The pause runs at each read or wait that finds the queue empty, not just the first, and may
    // type more keys.
    if (pause_) {
        pause_();
    }
    return head_ != tail_;
}

std::uint8_t FakeConsole::nextWayOutCode() {
    if (wayOutReads_ == wayOutReadLimit) {
        std::fputs("FakeConsole: the menu went on reading keys past the script's end\n", stderr);
        std::abort();
    }
    return wayOut[wayOutReads_++ % wayOut.size()];
}

std::uint8_t FakeConsole::readKey() {
    beforeConsoleUse();
    if (head_ == tail_ && !keyAfterRunOut()) {
        return nextWayOutCode();
    }
    // A scripted key starts the way out afresh, from Esc and with the full limit.
    wayOutReads_ = 0;
    const std::uint16_t code = keys_[head_++ % queueCapacity];
    // The mark lies above the byte range, so a typed code equal to mouseScanCode takes no action
    // from the mouse queue.
    if (code == mouseMark) {
        lastMouseAction_ = mouseActions_[mouseHead_++ % mouseCapacity];
    }
    return static_cast<std::uint8_t>(code);
}

void FakeConsole::waitForKeystroke() {
    ++waits_;
    screenAtWait_ = screen_;
    if (head_ == tail_) {
        keyAfterRunOut();
    }
}

void FakeConsole::markWritten(std::size_t length) {
    int column = screen_.cursorColumn();
    int row = screen_.cursorRow();
    for (std::size_t i = 0; i < length; ++i) {
        cellsWritten_[row - 1][column - 1] = true;
        if (++column > CellGrid::columns) {
            column = 1;
            // Text running past the last row goes on marking that row.
            row = row < CellGrid::rows ? row + 1 : row;
        }
    }
}

void FakeConsole::writeText(std::string_view text) {
    markWritten(text.size());
    CellConsole::writeText(text);
}

void FakeConsole::writeLine(std::string_view text) {
    markWritten(text.size());
    CellConsole::writeLine(text);
}

bool FakeConsole::rowWritten(int row) const {
    for (bool written : cellsWritten_[row - 1]) {
        if (written) {
            return true;
        }
    }
    return false;
}

int FakeConsole::rowsWrittenCount() const {
    int count = 0;
    for (int row = 1; row <= CellGrid::rows; ++row) {
        count += rowWritten(row) ? 1 : 0;
    }
    return count;
}

std::string_view FakeConsole::text(int row, int first, int last) const {
    const CellGrid::Row& cells = screen_.rowCells(row);
    for (int column = first; column <= last; ++column) {
        textRow_[column - 1] = static_cast<char>(cells[column - 1].character);
    }
    return {textRow_.data() + first - 1, static_cast<std::size_t>(last - first + 1)};
}

}  // namespace quill
