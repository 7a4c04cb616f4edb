// SPDX-License-Identifier: MIT
#include "support/terminal_emulator.h"

#include <algorithm>
#include <utility>

#include "ports/utf8.h"

namespace quill::testing {

// Plays terminal output into a grid of cells, noting as faults the bytes and sequences it does not
// accept. feed() hands each byte to take(), which goes by state_ to plain text, an escape, a
// character set choice or a CSI sequence; the state outlives the call, so a sequence may be split
// between feeds. Finished sequences move the cursor, erase, scroll or change the attributes that
// print() stamps on each cell. Cursor and scroll margins count from 0, while at() and the touched
// rows count from 1. At first the scroll region reaches the last row.
TerminalEmulator::TerminalEmulator(int columns, int rows, bool backColourErase, bool deferredWrap)
    : columns_(columns),
      rows_(rows),
      bce_(backColourErase),
      deferredWrap_(deferredWrap),
      cells_(static_cast<std::size_t>(columns * rows)),
      scrollBottom_(rows - 1) {}

std::string TerminalEmulator::faultReport() const {
    std::string all;
    for (const std::string& each : faults_) {
        all += each + "; ";
    }
    return all;
}

// Hands the set over and leaves an empty one, so the next call reports only rows touched since
// this one.
std::set<int> TerminalEmulator::takeTouchedRows() {
    return std::exchange(touched_, {});
}

void TerminalEmulator::feed(std::string_view bytes) {
    for (char c : bytes) {
        take(static_cast<unsigned char>(c));
    }
}

// The result is UTF-8, so with line drawing in the row a byte offset is not a column: a frame
// character takes three bytes.
std::string TerminalEmulator::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
        char bytes[4];
        text.append(bytes, static_cast<std::size_t>(encodeUtf8(at(column, row).character, bytes)));
    }
    return text;
}

void TerminalEmulator::take(unsigned char byte) {
    switch (state_) {
        case State::ground:
            ground(byte);
            break;
        case State::escape:
            escape(byte);
            break;
        case State::charset:
            // Only 0 selects line drawing; another byte, such as the B of ESC ( B, turns it off.
            graphicsG0_ = byte == '0';
            state_ = State::ground;
            break;
        case State::charsetG1:
            // The byte naming the G1 set is swallowed without effect, so that it is not printed as
            // text.
            state_ = State::ground;
            break;
        case State::csi:
            csiByte(byte);
            break;
    }
}

void TerminalEmulator::ground(unsigned char byte) {
    if (utf8Pending_ > 0) {
        // Each continuation byte adds its low six bits. For E2 94 80 the value goes from 0x2 to
        // 0x94 to 0x2500, and is printed once no byte is pending.
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (--utf8Pending_ == 0) {
            print(codePoint_);
        }
        return;
    }
    // The tests run from the highest lead byte down, so each branch needs only a lower bound. The
    // mask keeps the lead byte's value bits, and the number is how many bytes must follow.
    if (byte >= 0xF0) {
        startUtf8(byte & 0x07, 3);
    } else if (byte >= 0xE0) {
        startUtf8(byte & 0x0F, 2);
    } else if (byte >= 0xC0) {
        startUtf8(byte & 0x1F, 1);
    } else if (byte >= 0x80) {
        fault("stray UTF-8 continuation byte");
    } else if (byte >= 0x20 && byte < 0x7F) {
        // Only plain ASCII goes through the line drawing table; characters sent as UTF-8 are
        // printed as they are. Byte 0x7F falls through to control(), which reports it.
        print(lineDrawingActive() ? decGraphic(byte) : byte);
    } else {
        control(byte);
    }
}

void TerminalEmulator::startUtf8(unsigned bits, int pending) {
    codePoint_ = bits;
    utf8Pending_ = pending;
}

// The two tables run in parallel, so a new name needs its glyph at the same index: q is at 4 and
// gives U+2500. A byte not listed is shown unchanged.
char32_t TerminalEmulator::decGraphic(unsigned char byte) {
    constexpr std::string_view names = "lkmjqxtuvwna";
    constexpr char32_t glyphs[] = {U'\u250C', U'\u2510', U'\u2514', U'\u2518',
                                   U'\u2500', U'\u2502', U'\u251C', U'\u2524',
                                   U'\u2534', U'\u252C', U'\u253C', U'\u2592'};
    const std::size_t at = names.find(static_cast<char>(byte));
    return at == std::string_view::npos ? char32_t{byte} : glyphs[at];
}

void TerminalEmulator::control(unsigned char byte) {
    // CSI b repeats a character only straight after it.
    repeatable_ = byte == 0x1B && justPrinted_;
    // Cleared so that a second sequence finds no character just before it: after A, ESC [ 1 m, a
    // following ESC [ 5 b is a fault.
    justPrinted_ = false;
    switch (byte) {
        case 0x1B:
            state_ = State::escape;
            break;
        case '\r':
            x_ = 0;
            pendingWrap_ = false;
            break;
        // Moves down in the same column. Dropping the pending wrap first means a line feed after a
        // full row goes down one row, not two.
        case '\n':
            pendingWrap_ = false;
            lineFeed();
            break;
        case '\b':
            x_ = std::max(0, x_ - 1);
            pendingWrap_ = false;
            break;
        case 0x0E:
            shiftedOut_ = true;
            break;
        case 0x0F:
            shiftedOut_ = false;
            break;
        default:
            fault("control byte " + std::to_string(byte));
    }
}

void TerminalEmulator::escape(unsigned char byte) {
    // Set first, so that sequences of a single byte, and unknown ones, end here; the cases that
    // need more bytes set their own state.
    state_ = State::ground;
    switch (byte) {
        case '[':
            state_ = State::csi;
            // Parameters and the private mark of the previous sequence must go, or they would leak
            // into this one.
            paramText_.clear();
            private_ = 0;
            break;
        case '(':
            state_ = State::charset;
            break;
        case ')':
            if (consoleModes_) {
                state_ = State::charsetG1;
                break;
            }
            fault("ESC )");
            break;
        case 'M':
            reverseIndex();
            break;
        case '=':
        case '>':
            break;  // keypad modes
        default:
            fault(std::string("ESC ") + static_cast<char>(byte));
    }
}

void TerminalEmulator::csiByte(unsigned char byte) {
    if ((byte >= '0' && byte <= '9') || byte == ';') {
        paramText_ += static_cast<char>(byte);
        return;
    }
    if (byte == '?' || byte == '>') {
        private_ = static_cast<char>(byte);
        return;
    }
    // A byte that is no digit, semicolon, ? or > ends the sequence and is taken as its final.
    state_ = State::ground;
    splitParams();
    csiFinal(static_cast<char>(byte));
}

void TerminalEmulator::splitParams() {
    params_.clear();
    if (paramText_.empty()) {
        return;
    }
    std::optional<int> value;
    // The added semicolon closes the last parameter. An empty one stays without a value: 5;;3
    // gives 5, nothing, 3.
    for (char c : paramText_ + ";") {
        if (c == ';') {
            params_.push_back(value);
            value.reset();
        } else {
            value = value.value_or(0) * 10 + (c - '0');
        }
    }
}

// A missing, an empty and a zero parameter all give the fallback, so CSI 0 C moves one column,
// just as CSI C does.
int TerminalEmulator::param(std::size_t index, int fallback) const {
    if (index >= params_.size() || !params_[index] || *params_[index] == 0) {
        return fallback;
    }
    return *params_[index];
}

void TerminalEmulator::csiFinal(char final) {
    if (private_ == '?') {
        privateMode(final);
        return;
    }
    switch (final) {
        case 'H':
        case 'f':
            // The row comes first in the sequence but second in place(), and both lose one: CSI
            // 3;10 H gives x 9, y 2.
            place(param(1, 1) - 1, param(0, 1) - 1);
            break;
        case 'A':
            place(x_, y_ - param(0, 1));
            break;
        case 'B':
            // place() stops at the edges of the screen, so cursor moves do not scroll, not even at
            // a scroll margin.
            place(x_, y_ + param(0, 1));
            break;
        case 'C':
            place(x_ + param(0, 1), y_);
            break;
        case 'D':
            place(x_ - param(0, 1), y_);
            break;
        case 'J':
            eraseDisplay(param(0, 0));
            break;
        case 'K':
            eraseLine(param(0, 0));
            break;
        case 'X':
            // Erasing stops at the end of the row and leaves the cursor where it is.
            eraseCells(x_, std::min(columns_, x_ + param(0, 1)));
            break;
        case 'b':
            repeatLast(param(0, 1));
            break;
        case 'm':
            selectGraphicRendition();
            break;
        case 'r':
            // CSI 3;20 r sets rows 2 to 19 counted from 0, and CSI r alone brings back the whole
            // screen. Setting margins also sends the cursor home.
            scrollTop_ = param(0, 1) - 1;
            scrollBottom_ = param(1, rows_) - 1;
            place(0, 0);
            break;
        case 't':
            break;  // window title stack (part of xterm's smcup)
        case 'c':
        case 'n':
            // Queries are accepted only with consoleModes_ on. They are kept in questions_ in the
            // order they came, and nothing is answered here.
            if (consoleModes_ && (final == 'c' ? param(0, 0) == 0 : param(0, 0) == 5)) {
                questions_ += final;
                break;
            }
            fault(std::string("CSI final ") + final);
            break;
        case 'l':
            if (consoleModes_ && param(0, 0) == 4) {
                break;  // insert mode off
            }
            fault(std::string("CSI final ") + final);
            break;
        default:
            fault(std::string("CSI final ") + final);
    }
}

namespace {

// Reverse screen, column mode, origin mode, autowrap; mouse reports of each
// kind and encoding, focus events, bracketed paste.
bool consoleMode(int mode) {
    for (const int known : {3, 5, 6, 7, 1000, 1002, 1003, 1004, 1005, 1006, 1015, 2004}) {
        if (mode == known) {
            return true;
        }
    }
    return false;
}

}  // namespace

void TerminalEmulator::privateMode(char final) {
    const int mode = param(0, 0);
    if (final == 'c') {
        return;  // the Linux console's cursor shape
    }
    if (final != 'h' && final != 'l') {
        fault(std::string("CSI ? final ") + final);
        return;
    }
    const bool set = final == 'h';
    // Of the accepted modes only 25 changes anything here. Mode 1049 does not switch to a second
    // grid, so the cells stay as they were.
    if (mode == 25) {
        cursorVisible_ = set;
    } else if (mode != 1049 && mode != 1 && mode != 12 && !(consoleModes_ && consoleMode(mode))) {
        fault("private mode " + std::to_string(mode));
    }
}

void TerminalEmulator::selectGraphicRendition() {
    // CSI m without parameters means a reset, the same as CSI 0 m.
    if (params_.empty()) {
        params_.push_back(0);
    }
    // Parameters apply from left to right, so in 0;1;33 the reset does not undo the bold and
    // colour after it.
    for (const auto& value : params_) {
        const int p = value ? *value : 0;
        if (p == 0) {
            foreground_ = background_ = -1;
            bold_ = false;
            reverse_ = false;
        } else if (p == 1) {
            bold_ = true;
        } else if (p == 22) {
            bold_ = false;
        } else if (p == 7) {
            reverse_ = true;
        } else if (p == 27) {
            reverse_ = false;
        } else if (p >= 30 && p <= 37) {
            foreground_ = p - 30;
        } else if (p == 39) {
            foreground_ = -1;
        } else if (p >= 40 && p <= 47) {
            background_ = p - 40;
        } else if (p == 49) {
            background_ = -1;
        } else if (p >= 90 && p <= 97) {
            // Bright foregrounds become 8 to 15, so 93 gives 11. Bright backgrounds and the 38 and
            // 48 forms have no branch and are reported as faults.
            foreground_ = p - 90 + 8;
        } else {
            fault("SGR " + std::to_string(p));
        }
    }
}

// Clearing the pending wrap matters after a full row: without it, the next character would go to
// the start of a later row and not to the new place.
void TerminalEmulator::place(int x, int y) {
    x_ = std::clamp(x, 0, columns_ - 1);
    y_ = std::clamp(y, 0, rows_ - 1);
    pendingWrap_ = false;
}

void TerminalEmulator::repeatLast(int count) {
    if (!repeatable_) {
        fault("CSI b not straight after a character");
        return;
    }
    repeatable_ = false;
    repeats_ += count;
    // Repeats go through print(), so they wrap, scroll and take the current colours like typed
    // characters. The last one also counts as just printed, so another CSI b may follow directly.
    for (int i = 0; i < count; ++i) {
        print(lastPrinted_);
    }
}

void TerminalEmulator::print(char32_t character) {
    justPrinted_ = true;
    lastPrinted_ = character;
    // A wrap put off by the last column happens now. On 80 columns the 80th character leaves x_ at
    // 79, and the 81st goes to column 0 one row down.
    if (pendingWrap_) {
        pendingWrap_ = false;
        x_ = 0;
        lineFeed();
    }
    cell(x_, y_) = ShownCell{character, foreground_, background_, bold_, reverse_};
    // Noted after the wrap, so it is the row the character really landed on.
    touched_.insert(y_ + 1);
    if (x_ < columns_ - 1) {
        ++x_;
    } else if (deferredWrap_) {
        pendingWrap_ = true;
    } else {
        // Without deferred wrap the cursor moves on at once, so filling the last cell of the
        // scroll region's bottom row scrolls it.
        x_ = 0;
        lineFeed();
    }
}

void TerminalEmulator::lineFeed() {
    // Only the region's bottom row scrolls. Below the region the cursor moves down until the last
    // row and then stays.
    if (y_ == scrollBottom_) {
        scrollUp();
    } else if (y_ < rows_ - 1) {
        ++y_;
    }
}

void TerminalEmulator::reverseIndex() {
    pendingWrap_ = false;
    if (y_ == scrollTop_) {
        scrollDown();
    } else if (y_ > 0) {
        --y_;
    }
}

void TerminalEmulator::scrollUp() {
    ++scrolls_;
    // Goes from the top down, so each row is copied before it is overwritten. Rows outside the
    // margins do not move, and these copies are not noted as touched.
    for (int y = scrollTop_; y < scrollBottom_; ++y) {
        copyRow(y + 1, y);
    }
    eraseRow(scrollBottom_);
}

void TerminalEmulator::scrollDown() {
    ++scrolls_;
    // The other way round from scrollUp(): from the bottom up, or the top row would be copied into
    // every row.
    for (int y = scrollBottom_; y > scrollTop_; --y) {
        copyRow(y - 1, y);
    }
    eraseRow(scrollTop_);
}

void TerminalEmulator::copyRow(int from, int to) {
    for (int x = 0; x < columns_; ++x) {
        cell(x, to) = cell(x, from);
    }
}

void TerminalEmulator::eraseRow(int y) {
    for (int x = 0; x < columns_; ++x) {
        cell(x, y) = erased();
    }
}

// Works on the cursor's row, with toX excluded, and does not move the cursor.
void TerminalEmulator::eraseCells(int fromX, int toX) {
    for (int x = fromX; x < toX; ++x) {
        cell(x, y_) = erased();
    }
    touched_.insert(y_ + 1);
}

void TerminalEmulator::eraseDisplay(int mode) {
    const int savedY = y_;
    for (int y = 0; y < rows_; ++y) {
        // With the cursor on row 5, mode 0 clears the rows below it whole and mode 1 those above,
        // while row 5 itself is left to eraseLine(). Mode 2 clears every row whole.
        const bool whole = mode == 2 || (mode == 0 && y > savedY) || (mode == 1 && y < savedY);
        if (whole) {
            eraseRow(y);
        } else if (y == savedY) {
            eraseLine(mode);
        }
    }
    y_ = savedY;
}

void TerminalEmulator::eraseLine(int mode) {
    if (mode == 0) {
        eraseCells(x_, columns_);
    } else if (mode == 1) {
        // The cell under the cursor is erased too, hence the + 1.
        eraseCells(0, x_ + 1);
    } else {
        eraseCells(0, columns_);
    }
}

}  // namespace quill::testing
