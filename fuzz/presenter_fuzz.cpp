// SPDX-License-Identifier: MIT
// Paints arbitrary screens in the cell model, frame after frame, and sends
// each through the screen diff and the encoder (TerminalOutput) to the test
// terminal emulator, on a terminal whose capabilities the first bytes choose.
// After every frame the emulated terminal must show the model exactly (every
// character, colour and the cursor), and the emulator must have seen no
// sequence a well-behaved presenter never sends; otherwise the target prints
// where they differ and aborts.
//
// Input: one byte of capabilities, one of terminal size, then steps of five
// bytes (what, column, row, length, colours or character).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/cell_grid.h"
#include "display/terminal_capabilities.h"
#include "support/presenter_session.h"

namespace {

using quill::CellGrid;
using quill::TerminalCapabilities;
using quill::testing::Session;

TerminalCapabilities capabilitiesFrom(std::uint8_t bits) {
    TerminalCapabilities caps =
        (bits & 0x80) != 0 ? quill::testing::linuxConsole() : quill::testing::xterm256();
    caps.backColourErase = (bits & 0x01) != 0;
    caps.deferredWrap = (bits & 0x02) != 0;
    caps.monochrome = (bits & 0x04) != 0;
    caps.scrollRegion = (bits & 0x08) != 0;
    caps.eraseCharacters = (bits & 0x10) != 0;
    caps.repeatCharacter = (bits & 0x20) != 0;
    if ((bits & 0x40) != 0) {
        caps.enterLineDrawing.clear();
        caps.exitLineDrawing.clear();
        caps.lineDrawingPairs.clear();
    }
    return caps;
}

int columnFrom(std::uint8_t byte) {
    return 1 + byte % CellGrid::columns;
}

int rowFrom(std::uint8_t byte) {
    return 1 + byte % CellGrid::rows;
}

void setColours(CellGrid& model, std::uint8_t colours) {
    model.setForeground(colours & 0x0F);
    model.setBackground((colours >> 4) & 0x07);
}

// A run of text from one character code: the same code, or codes counting up.
std::string runOf(std::uint8_t length, std::uint8_t code) {
    std::string text(1 + length % 100, static_cast<char>(code));
    if ((length & 0x80) != 0) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<char>(code + i);
        }
    }
    return text;
}

// Where writing the last cell scrolls (am without xenl), the presenter leaves
// the model's bottom-right cell out unless it can erase it in its colour: on
// a terminal of the model's size the report's last note may name it.
void requireShown(const Session& session, const CellGrid& model, int frame, bool cornerUnwritable) {
    std::string mismatch = session.mismatch(model);
    const std::string corner = "(80,25) ";
    const std::size_t last = mismatch.rfind(corner);
    if (cornerUnwritable && last != std::string::npos &&
        mismatch.find("; ", last) == mismatch.size() - 2) {
        mismatch.erase(last);
    }
    if (!mismatch.empty()) {
        std::fprintf(stderr, "frame %d: the terminal does not show the model: %s\n", frame,
                     mismatch.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The model's 80x25, or a larger terminal around it.
    const bool larger = (data[1] & 1) != 0;
    const TerminalCapabilities caps = capabilitiesFrom(data[0]);
    const bool cornerUnwritable = !larger && caps.autoMargins && !caps.deferredWrap;
    Session session(caps, larger ? 80 + data[1] % 41 : CellGrid::columns,
                    larger ? 25 + data[1] % 9 : CellGrid::rows);
    CellGrid model;
    int frame = 0;
    for (std::size_t at = 2; at + 5 <= size; at += 5) {
        const std::uint8_t* step = data + at;
        switch (step[0] % 5) {
            case 0:
                model.placeCursor(columnFrom(step[1]), rowFrom(step[2]));
                setColours(model, step[4]);
                model.write(runOf(step[3], step[1] ^ step[2]));
                break;
            case 1:
                setColours(model, step[4]);
                model.clear();
                break;
            case 2:  // at the bottom row a line scrolls the model up
                model.placeCursor(columnFrom(step[1]), rowFrom(step[2]));
                setColours(model, step[4]);
                model.writeLine(runOf(step[3], step[4]));
                break;
            case 3:
                session.show(model, (step[1] & 1) != 0);
                requireShown(session, model, ++frame, cornerUnwritable);
                break;
            default:
                model.placeCursor(columnFrom(step[1]), rowFrom(step[2]));
                break;
        }
    }
    session.show(model, false);
    requireShown(session, model, ++frame, cornerUnwritable);
    return 0;
}
