// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::testing {

// One cell as the emulated terminal shows it.
struct ShownCell {
    char32_t character = U' ';
    int foreground = -1;  // ANSI 0-7, 8-15 for the bright (90-97) forms, -1 default
    int background = -1;  // ANSI 0-7, -1 default
    bool bold = false;
    bool reverse = false;
};

// A small VT100/xterm emulator: the presenter's bytes are checked by what
// they make a terminal show, independently of how it chose to send them. It
// knows the sequences a well-behaved presenter may send and records anything
// else as a fault.
class TerminalEmulator {
  public:
    TerminalEmulator(int columns, int rows, bool backColourErase, bool deferredWrap = true);

    void feed(std::string_view bytes);

    // Also takes, as a terminal does, the modes a console resets when it
    // takes the screen over (mouse and paste reports, origin mode, autowrap,
    // insert mode, reverse screen, column mode, the G1 character set) and
    // the questions it asks (CSI c, CSI 5 n), which the presenter alone
    // never sends and which are faults without this.
    void acceptConsoleModes() { consoleModes_ = true; }
    // The finals of the questions asked since the last call ('c' the device
    // attributes, 'n' the status), in order.
    std::string takeQuestions() { return std::exchange(questions_, {}); }

    const ShownCell& at(int column, int row) const { return cell(column - 1, row - 1); }
    int cursorColumn() const { return x_ + 1; }
    int cursorRow() const { return y_ + 1; }
    bool cursorVisible() const { return cursorVisible_; }
    int scrolls() const { return scrolls_; }
    // Characters written by CSI b (repeat the one just written) so far.
    int repeats() const { return repeats_; }
    bool defaultAttributes() const {
        return foreground_ == -1 && background_ == -1 && !bold_ && !reverse_;
    }
    const std::vector<std::string>& faults() const { return faults_; }
    // The faults in one line, "" when there are none.
    std::string faultReport() const;

    // Rows on which characters were written or erased since the last call.
    std::set<int> takeTouchedRows();

    // The row's characters as UTF-8.
    std::string rowText(int row) const;

  private:
    enum class State { ground, escape, charset, charsetG1, csi };

    ShownCell& cell(int x, int y) { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }
    const ShownCell& cell(int x, int y) const {
        return cells_[static_cast<std::size_t>(y * columns_ + x)];
    }
    ShownCell erased() const { return ShownCell{U' ', -1, bce_ ? background_ : -1, false, false}; }
    void fault(std::string what) { faults_.push_back(std::move(what)); }

    void take(unsigned char byte);
    void ground(unsigned char byte);
    void startUtf8(unsigned bits, int pending);
    bool lineDrawingActive() const { return shiftedOut_ || graphicsG0_; }
    static char32_t decGraphic(unsigned char byte);
    void control(unsigned char byte);
    void escape(unsigned char byte);
    void csiByte(unsigned char byte);
    void splitParams();
    int param(std::size_t index, int fallback) const;
    void csiFinal(char final);
    void privateMode(char final);
    void selectGraphicRendition();
    void place(int x, int y);
    void print(char32_t character);
    void repeatLast(int count);
    void lineFeed();
    void reverseIndex();
    void scrollUp();
    void scrollDown();
    void copyRow(int from, int to);
    void eraseRow(int y);
    void eraseCells(int fromX, int toX);
    void eraseDisplay(int mode);
    void eraseLine(int mode);

    int columns_;
    int rows_;
    bool bce_;
    bool deferredWrap_;
    std::vector<ShownCell> cells_;
    int x_ = 0;
    int y_ = 0;
    bool pendingWrap_ = false;
    int scrollTop_ = 0;
    int scrollBottom_;
    int foreground_ = -1;
    int background_ = -1;
    bool bold_ = false;
    bool reverse_ = false;
    bool cursorVisible_ = true;
    bool graphicsG0_ = false;
    bool shiftedOut_ = false;
    State state_ = State::ground;
    std::string paramText_;
    std::vector<std::optional<int>> params_;
    char private_ = 0;
    char32_t codePoint_ = 0;
    int utf8Pending_ = 0;
    int scrolls_ = 0;
    int repeats_ = 0;
    bool justPrinted_ = false;  // the last byte taken ended a character
    bool repeatable_ = false;   // the sequence being read came straight after one
    char32_t lastPrinted_ = U' ';
    bool consoleModes_ = false;
    std::string questions_;
    std::set<int> touched_;
    std::vector<std::string> faults_;
};

}  // namespace quill::testing
