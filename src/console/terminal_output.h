#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/terminal_capabilities.h"
#include "console/text_screen.h"

namespace quill {

// The presenter: turns the 80x25 cell model into the bytes that make a terminal
// show it, at the terminal's top-left corner. It keeps a copy of what the
// terminal shows and sends only the difference, so each call returns the bytes
// of one frame for the caller to send with one write. It touches no file
// descriptor. Every returned view points into one buffer reserved at
// construction and stays valid until the next call.
class TerminalOutput {
  public:
    static constexpr std::string_view sizeNotice = "Please make the terminal at least 80x25";

    explicit TerminalOutput(TerminalCapabilities capabilities,
                            CharacterMode mode = CharacterMode::utf8);

    // Takes the terminal over: alternate screen, keypad mode, default colours,
    // a cleared screen, the cursor shown or hidden. The next frame paints all.
    std::string_view enter(bool cursorVisible);

    // The bytes that bring the terminal from what it shows to the model, with
    // the cursor at the model's cursor position. A terminal smaller than 80x25
    // gets a centred notice instead; once it is large enough again, and after a
    // size change, the whole screen is painted afresh.
    std::string_view frame(const TextScreen& model, bool cursorVisible, int terminalColumns,
                           int terminalRows);

    // The colours the model writes in now, for a program that takes the
    // screen over and writes on it in turn.
    std::string_view writingColours(const TextScreen& model);

    // Gives the terminal back: default colours, cursor shown, keypad mode off,
    // normal screen.
    std::string_view leave();

    // After leave: clears the normal screen and draws the model's rows up to
    // the last one holding a character, then leaves the cursor at the model's
    // cursor position in default colours, so that a farewell text stays above
    // the shell prompt.
    std::string_view farewell(const TextScreen& model, int terminalColumns, int terminalRows);

    // Forgets what the terminal shows (after a resize, or after another program
    // used it): the next frame clears and paints everything.
    void invalidate();

    const TerminalCapabilities& capabilities() const { return caps_; }

  private:
    // An SGR state as the parameters the terminal last received.
    struct Sgr {
        int foreground = 39;
        int background = 49;
        bool bold = false;
        friend bool operator==(const Sgr&, const Sgr&) = default;
    };
    // A cursor movement, built to compare lengths before sending one.
    struct Move {
        std::array<char, 24> bytes{};
        int length = 0;
    };
    // A run of cells that look like its first, changed one.
    struct Run {
        int column = 0;
        int runEnd = 0;       // last cell of the run
        int lastChanged = 0;  // last changed cell in it
        int printEnd = 0;     // last one that may be written (lastChanged, or one less)
        int next = 0;         // next changed cell on the row after the run
        bool moreOnRow = false;
    };
    enum class Way { none, write, repeat, eraseLine, eraseCharacters };
    struct Band {
        int top = 0;
        int bottom = 0;
        bool up = true;  // the rows moved up: the new row appears at the bottom
        int gain = 0;    // rows put right by the scroll, less any it spoils
    };

    void showSizeNotice(int terminalColumns, int terminalRows);
    void beginFullRepaint(const TextScreen& model);
    void scrollMovedBand(const TextScreen& model);
    Band findBand(const TextScreen& model, bool up) const;
    void scrollBand(const TextScreen& model, const Band& band);

    void paintRow(const TextScreen& model, int row, int lastColumn);
    int paintFrom(const TextScreen& model, int column, int row, int lastColumn);
    Run measureRun(const TextScreen& model, int column, int row, int lastColumn) const;
    Way chooseWay(const Cell& target, const Run& run, int lastColumn) const;
    void copyShown(const TextScreen& model, int row, int first, int last);
    void travelTo(const TextScreen& model, int column, int row);
    int rewriteCost(const TextScreen& model, int row, int first, int last) const;
    int nextChange(const TextScreen& model, int row, int from, int lastColumn) const;
    bool needsPaint(const TextScreen& model, int column, int row) const;
    bool isUnsafeLastCell(int column, int row) const;
    bool canErase(std::uint8_t background) const;
    bool canEraseToLineEnd(std::uint8_t background, int lastColumn) const;

    void writeCell(const Cell& cell, int column, int row);
    void writeGlyph(std::uint8_t code);
    int glyphLength(const Cell& cell) const;
    bool needsLineDrawing(std::uint8_t code) const;
    void leaveLineDrawing();
    void cursorAdvancedPast(int column, int row);

    Move bestMove(int column, int row) const;
    void moveTo(int column, int row);
    void setCursorVisibility(bool visible);

    Sgr sgrFor(std::uint8_t foreground, std::uint8_t background) const;
    void setColours(std::uint8_t foreground, std::uint8_t background);
    void setBackground(std::uint8_t background);
    void applySgr(const Sgr& target);

    void appendCsi(int value, char final);
    void append(std::string_view bytes) { out_.append(bytes); }

    Cell& shown(int column, int row) { return shown_[row - 1][column - 1]; }
    const Cell& shown(int column, int row) const { return shown_[row - 1][column - 1]; }
    void fillShown(std::uint8_t background);

    TerminalCapabilities caps_;
    CharacterMode mode_;
    std::array<char, 128> lineDrawing_{};  // terminal byte for each VT100 line-drawing name
    std::string out_;

    std::array<TextScreen::Row, TextScreen::rows> shown_{};
    bool screenKnown_ = false;
    int columns_ = 0;  // terminal size the shown copy belongs to
    int rows_ = 0;
    bool noticeShown_ = false;

    int cursorColumn_ = 1;
    int cursorRow_ = 1;
    bool cursorKnown_ = false;
    Sgr sgr_;
    bool sgrKnown_ = false;
    bool cursorVisible_ = true;
    bool visibilityKnown_ = false;
    bool lineDrawingOn_ = false;
};

}  // namespace quill
