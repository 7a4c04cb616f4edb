#include "console/terminal_output.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/terminal_capabilities.h"
#include "console/text_screen.h"
#include "terminal/locale.h"
#include "terminal/terminfo.h"

namespace quill {
namespace {

// ---------------------------------------------------------------------------
// Terminals to present on.

constexpr std::string_view xtermLineDrawingPairs =
    "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

// What terminfo says for xterm-256color.
TerminalCapabilities xterm256() {
    TerminalCapabilities caps;
    caps.backColourErase = true;
    caps.autoMargins = true;
    caps.deferredWrap = true;
    caps.colours = 256;
    caps.scrollRegion = true;
    caps.eraseCharacters = true;
    caps.repeatCharacter = true;
    caps.enterAlternateScreen = "\x1b[?1049h\x1b[22;0;0t";
    caps.exitAlternateScreen = "\x1b[?1049l\x1b[23;0;0t";
    caps.cursorNormal = "\x1b[?12l\x1b[?25h";
    caps.resetAttributes = "\x1b(B\x1b[m";
    caps.enterLineDrawing = "\x1b(0";
    caps.exitLineDrawing = "\x1b(B";
    caps.lineDrawingPairs = std::string(xtermLineDrawingPairs);
    return caps;
}

// An 8-colour xterm-like entry (TERM=xterm), still with bce.
TerminalCapabilities xterm8() {
    TerminalCapabilities caps = xterm256();
    caps.colours = 8;
    caps.repeatCharacter = false;
    return caps;
}

// The Linux virtual console.
TerminalCapabilities linuxConsole() {
    TerminalCapabilities caps = xterm8();
    caps.linuxConsole = true;
    caps.cursorInvisible = "\x1b[?25l\x1b[?1c";
    caps.cursorNormal = "\x1b[?25h\x1b[?0c";
    caps.resetAttributes = "\x1b[m\x0f";
    caps.enterLineDrawing = "\x0e";
    caps.exitLineDrawing = "\x0f";
    return caps;
}

// A terminal without bce, ECH or REP: every coloured blank must be written.
TerminalCapabilities withoutBce() {
    TerminalCapabilities caps = xterm256();
    caps.backColourErase = false;
    caps.eraseCharacters = false;
    caps.repeatCharacter = false;
    return caps;
}

// A terminal that wraps at once after the last column (am without xenl).
TerminalCapabilities eagerWrap() {
    TerminalCapabilities caps = withoutBce();
    caps.deferredWrap = false;
    return caps;
}

// ---------------------------------------------------------------------------
// A small VT100/xterm emulator: the bytes are checked by what they make a
// terminal show, independently of how the presenter chose to send them.

struct ShownCell {
    char32_t character = U' ';
    int foreground = -1;  // ANSI 0-7, 8-15 for the bright (90-97) forms, -1 default
    int background = -1;  // ANSI 0-7, -1 default
    bool bold = false;
};

class VirtualTerminal {
  public:
    VirtualTerminal(int columns, int rows, bool backColourErase, bool deferredWrap = true)
        : columns_(columns),
          rows_(rows),
          bce_(backColourErase),
          deferredWrap_(deferredWrap),
          cells_(static_cast<std::size_t>(columns * rows)),
          scrollBottom_(rows - 1) {}

    void feed(std::string_view bytes) {
        for (char c : bytes) {
            take(static_cast<unsigned char>(c));
        }
    }

    const ShownCell& at(int column, int row) const { return cell(column - 1, row - 1); }
    int cursorColumn() const { return x_ + 1; }
    int cursorRow() const { return y_ + 1; }
    bool cursorVisible() const { return cursorVisible_; }
    int scrolls() const { return scrolls_; }
    bool defaultColours() const { return foreground_ == -1 && background_ == -1 && !bold_; }
    const std::vector<std::string>& faults() const { return faults_; }

    // Rows on which characters were written or erased since the last call.
    std::set<int> takeTouchedRows() { return std::exchange(touched_, {}); }

    // The row's characters as UTF-8.
    std::string rowText(int row) const {
        std::string text;
        for (int column = 1; column <= columns_; ++column) {
            char bytes[4];
            text.append(bytes,
                        static_cast<std::size_t>(encodeUtf8(at(column, row).character, bytes)));
        }
        return text;
    }

  private:
    enum class State { ground, escape, charset, csi };

    ShownCell& cell(int x, int y) { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }
    const ShownCell& cell(int x, int y) const {
        return cells_[static_cast<std::size_t>(y * columns_ + x)];
    }
    ShownCell erased() const { return ShownCell{U' ', -1, bce_ ? background_ : -1, false}; }
    void fault(std::string what) { faults_.push_back(std::move(what)); }

    void take(unsigned char byte) {
        switch (state_) {
            case State::ground:
                ground(byte);
                break;
            case State::escape:
                escape(byte);
                break;
            case State::charset:
                graphicsG0_ = byte == '0';
                state_ = State::ground;
                break;
            case State::csi:
                csiByte(byte);
                break;
        }
    }

    void ground(unsigned char byte) {
        if (utf8Pending_ > 0) {
            codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
            if (--utf8Pending_ == 0) {
                print(codePoint_);
            }
            return;
        }
        if (byte >= 0xF0) {
            startUtf8(byte & 0x07, 3);
        } else if (byte >= 0xE0) {
            startUtf8(byte & 0x0F, 2);
        } else if (byte >= 0xC0) {
            startUtf8(byte & 0x1F, 1);
        } else if (byte >= 0x80) {
            fault("stray UTF-8 continuation byte");
        } else if (byte >= 0x20 && byte < 0x7F) {
            print(lineDrawingActive() ? decGraphic(byte) : byte);
        } else {
            control(byte);
        }
    }

    void startUtf8(unsigned bits, int pending) {
        codePoint_ = bits;
        utf8Pending_ = pending;
    }

    bool lineDrawingActive() const { return shiftedOut_ || graphicsG0_; }

    // The VT100 line-drawing set, for the pieces the presenter uses.
    static char32_t decGraphic(unsigned char byte) {
        constexpr std::string_view names = "lkmjqxtuvwna";
        constexpr char32_t glyphs[] = {U'\u250C', U'\u2510', U'\u2514', U'\u2518',
                                       U'\u2500', U'\u2502', U'\u251C', U'\u2524',
                                       U'\u2534', U'\u252C', U'\u253C', U'\u2592'};
        const std::size_t at = names.find(static_cast<char>(byte));
        return at == std::string_view::npos ? char32_t{byte} : glyphs[at];
    }

    void control(unsigned char byte) {
        switch (byte) {
            case 0x1B:
                state_ = State::escape;
                break;
            case '\r':
                x_ = 0;
                pendingWrap_ = false;
                break;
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

    void escape(unsigned char byte) {
        state_ = State::ground;
        switch (byte) {
            case '[':
                state_ = State::csi;
                paramText_.clear();
                private_ = 0;
                break;
            case '(':
                state_ = State::charset;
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

    void csiByte(unsigned char byte) {
        if ((byte >= '0' && byte <= '9') || byte == ';') {
            paramText_ += static_cast<char>(byte);
            return;
        }
        if (byte == '?' || byte == '>') {
            private_ = static_cast<char>(byte);
            return;
        }
        state_ = State::ground;
        splitParams();
        csiFinal(static_cast<char>(byte));
    }

    void splitParams() {
        params_.clear();
        if (paramText_.empty()) {
            return;
        }
        std::optional<int> value;
        for (char c : paramText_ + ";") {
            if (c == ';') {
                params_.push_back(value);
                value.reset();
            } else {
                value = value.value_or(0) * 10 + (c - '0');
            }
        }
    }

    int param(std::size_t index, int fallback) const {
        if (index >= params_.size() || !params_[index] || *params_[index] == 0) {
            return fallback;
        }
        return *params_[index];
    }

    void csiFinal(char final) {
        if (private_ == '?') {
            privateMode(final);
            return;
        }
        switch (final) {
            case 'H':
            case 'f':
                place(param(1, 1) - 1, param(0, 1) - 1);
                break;
            case 'A':
                place(x_, y_ - param(0, 1));
                break;
            case 'B':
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
                eraseCells(x_, std::min(columns_, x_ + param(0, 1)));
                break;
            case 'b':
                for (int i = param(0, 1); i > 0; --i) {
                    print(lastPrinted_);
                }
                break;
            case 'm':
                selectGraphicRendition();
                break;
            case 'r':
                scrollTop_ = param(0, 1) - 1;
                scrollBottom_ = param(1, rows_) - 1;
                place(0, 0);
                break;
            case 't':
                break;  // window title stack (part of xterm's smcup)
            default:
                fault(std::string("CSI final ") + final);
        }
    }

    void privateMode(char final) {
        const int mode = param(0, 0);
        if (final == 'c') {
            return;  // the Linux console's cursor shape
        }
        if (final != 'h' && final != 'l') {
            fault(std::string("CSI ? final ") + final);
            return;
        }
        const bool set = final == 'h';
        if (mode == 25) {
            cursorVisible_ = set;
        } else if (mode != 1049 && mode != 1 && mode != 12) {
            fault("private mode " + std::to_string(mode));
        }
    }

    void selectGraphicRendition() {
        if (params_.empty()) {
            params_.push_back(0);
        }
        for (const auto& value : params_) {
            const int p = value ? *value : 0;
            if (p == 0) {
                foreground_ = background_ = -1;
                bold_ = false;
            } else if (p == 1) {
                bold_ = true;
            } else if (p == 22) {
                bold_ = false;
            } else if (p >= 30 && p <= 37) {
                foreground_ = p - 30;
            } else if (p == 39) {
                foreground_ = -1;
            } else if (p >= 40 && p <= 47) {
                background_ = p - 40;
            } else if (p == 49) {
                background_ = -1;
            } else if (p >= 90 && p <= 97) {
                foreground_ = p - 90 + 8;
            } else {
                fault("SGR " + std::to_string(p));
            }
        }
    }

    void place(int x, int y) {
        x_ = std::clamp(x, 0, columns_ - 1);
        y_ = std::clamp(y, 0, rows_ - 1);
        pendingWrap_ = false;
    }

    void print(char32_t character) {
        if (pendingWrap_) {
            pendingWrap_ = false;
            x_ = 0;
            lineFeed();
        }
        cell(x_, y_) = ShownCell{character, foreground_, background_, bold_};
        touched_.insert(y_ + 1);
        lastPrinted_ = character;
        if (x_ < columns_ - 1) {
            ++x_;
        } else if (deferredWrap_) {
            pendingWrap_ = true;
        } else {
            x_ = 0;
            lineFeed();
        }
    }

    void lineFeed() {
        if (y_ == scrollBottom_) {
            scrollUp();
        } else if (y_ < rows_ - 1) {
            ++y_;
        }
    }

    void reverseIndex() {
        pendingWrap_ = false;
        if (y_ == scrollTop_) {
            scrollDown();
        } else if (y_ > 0) {
            --y_;
        }
    }

    void scrollUp() {
        ++scrolls_;
        for (int y = scrollTop_; y < scrollBottom_; ++y) {
            copyRow(y + 1, y);
        }
        eraseRow(scrollBottom_);
    }

    void scrollDown() {
        ++scrolls_;
        for (int y = scrollBottom_; y > scrollTop_; --y) {
            copyRow(y - 1, y);
        }
        eraseRow(scrollTop_);
    }

    void copyRow(int from, int to) {
        for (int x = 0; x < columns_; ++x) {
            cell(x, to) = cell(x, from);
        }
    }

    void eraseRow(int y) {
        for (int x = 0; x < columns_; ++x) {
            cell(x, y) = erased();
        }
    }

    void eraseCells(int fromX, int toX) {
        for (int x = fromX; x < toX; ++x) {
            cell(x, y_) = erased();
        }
        touched_.insert(y_ + 1);
    }

    void eraseDisplay(int mode) {
        const int savedY = y_;
        for (int y = 0; y < rows_; ++y) {
            const bool whole = mode == 2 || (mode == 0 && y > savedY) || (mode == 1 && y < savedY);
            if (whole) {
                eraseRow(y);
            } else if (y == savedY) {
                eraseLine(mode);
            }
        }
        y_ = savedY;
    }

    void eraseLine(int mode) {
        if (mode == 0) {
            eraseCells(x_, columns_);
        } else if (mode == 1) {
            eraseCells(0, x_ + 1);
        } else {
            eraseCells(0, columns_);
        }
    }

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
    bool cursorVisible_ = true;
    bool graphicsG0_ = false;
    bool shiftedOut_ = false;
    char32_t lastPrinted_ = U' ';
    State state_ = State::ground;
    std::string paramText_;
    std::vector<std::optional<int>> params_;
    char private_ = 0;
    char32_t codePoint_ = 0;
    int utf8Pending_ = 0;
    int scrolls_ = 0;
    std::set<int> touched_;
    std::vector<std::string> faults_;
};

// DOS colour numbers as the ANSI colours a terminal must show for them.
constexpr std::array<int, 16> ansiForDos = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

int expectedColour(std::uint8_t dos) {
    return dos == defaultColour ? -1 : ansiForDos[dos & 15];
}

// The foreground a cell shows; on the Linux console bold brightens colours 0-7.
int visibleForeground(const ShownCell& cell, bool boldIsBright) {
    if (boldIsBright && cell.bold && cell.foreground >= 0 && cell.foreground < 8) {
        return cell.foreground + 8;
    }
    return cell.foreground;
}

// Where the terminal differs from the model ("" when it shows it), including
// the area beyond the model, which must stay blank in the default colours.
std::string mismatches(const VirtualTerminal& terminal, const TextScreen& model, int columns,
                       int rows, bool boldIsBright = false) {
    std::string report;
    int found = 0;
    auto note = [&](int column, int row, const std::string& what) {
        if (++found <= 5) {
            report += "(" + std::to_string(column) + "," + std::to_string(row) + ") " + what + "; ";
        }
    };
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const ShownCell& shown = terminal.at(column, row);
            const bool inModel = column <= TextScreen::columns && row <= TextScreen::rows;
            const Cell wanted = inModel ? model.cell(column, row) : Cell{};
            if (cp437IsBlank(wanted.character)) {
                if (shown.character != U' ' && shown.character != U'\u00A0') {
                    note(column, row, "ink where a blank belongs");
                } else if (shown.background != expectedColour(wanted.background)) {
                    note(column, row, "blank's background " + std::to_string(shown.background));
                }
                continue;
            }
            if (shown.character != cp437ToUnicode(wanted.character)) {
                note(column, row,
                     "character " + std::to_string(static_cast<unsigned long>(shown.character)));
            } else if (visibleForeground(shown, boldIsBright) !=
                           expectedColour(wanted.foreground) ||
                       shown.background != expectedColour(wanted.background)) {
                note(column, row,
                     "colours " + std::to_string(shown.foreground) + "/" +
                         std::to_string(shown.background));
            }
        }
    }
    if (found > 5) {
        report += std::to_string(found) + " cells differ";
    }
    return report;
}

std::string faultsOf(const VirtualTerminal& terminal) {
    std::string all;
    for (const std::string& fault : terminal.faults()) {
        all += fault + "; ";
    }
    return all;
}

// Every parameter of every SGR sequence in the bytes.
std::vector<int> sgrParameters(std::string_view bytes) {
    std::vector<int> found;
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
         at = bytes.find("\x1b[", at + 2)) {
        std::size_t end = at + 2;
        while (end < bytes.size() &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
            ++end;
        }
        if (end == bytes.size() || bytes[end] != 'm') {
            continue;
        }
        int value = 0;
        for (std::size_t i = at + 2; i <= end; ++i) {
            if (i == end || bytes[i] == ';') {
                found.push_back(value);
                value = 0;
            } else {
                value = value * 10 + (bytes[i] - '0');
            }
        }
    }
    return found;
}

bool contains(std::string_view bytes, std::string_view part) {
    return bytes.find(part) != std::string_view::npos;
}

// ---------------------------------------------------------------------------
// The menu screen: a yellow-on-blue double frame round a 20-row list of
// catalogue lines from column 8, the bar in green, a light red menu line and
// a white title line.

constexpr std::array<std::string_view, 46> titles = {
    "ACE HARRIER",     "ASTRO BLASTER",    "BATTLE GARAGE",
    "BLADE OF ZENON",  "CASTLE QUEST IV",  "CHROME RACER",
    "COSMIC BOWLING",  "CRYSTAL KNIGHTS",  "DRAGON SPIRE",
    "DUNGEON DELVE 2", "EAGLE STRIKE",     "FIRE SHRINE",
    "GALAXY WARDEN",   "GOLF MASTERS 93",  "HYPER ZONE TENNIS",
    "IRON FIST ARENA", "JUNGLE RUMBLE",    "KNIGHT OF THE MOON",
    "LASER LANCER",    "MAGIC PAGODA",     "MECHA STORM",
    "MIDNIGHT RALLY",  "NINJA SHADOW",     "OCEAN QUEST",
    "PANZER FRONT",    "PIXIE PARK",       "POWER PINBALL",
    "QUASAR TROOPS",   "ROCKET KIDS",      "SAMURAI SAGA  (DSP)",
    "SKY FORTRESS",    "SPACE CADET GOLF", "STAR HOPPER",
    "TANK COMMANDER",  "THUNDER ROADS",    "TURBO HAWK",
    "ULTRA SOCCER 94", "VAMPIRE HUNT",     "WILD CANYON",
    "WIZARD TOWER",    "YETI SLOPES",      "ZAP ZONE",
    "BOMB SQUAD JR",   "CIRCUS TRIX",      "DEEP SEA DIVER",
    "EXTREME SKATE",
};

// A catalogue line after loading: title to column 39, mark, region from
// column 43, image name from column 61, two blanks of padding and two more.
std::string entry(int position) {
    std::string line(titles[static_cast<std::size_t>(position - 1)]);
    line.resize(39, ' ');
    line += position % 3 == 0 ? "*  " : "   ";
    line += position % 2 == 0 ? "USA" : "JAP";
    line += std::string(15, ' ');
    const std::string serial = std::to_string(1000 + position).substr(1);
    line += "SF4" + serial + "    ";
    return line;
}

constexpr std::string_view menuLine =
    "F1: PRINT LIST    F2: RUN VGS (c)    F3: SET CD-ROM    F4: SORT    F5: QUIT ME !";
constexpr std::string_view titleLine =
    "-+ QUILLBARROW   V.1.0 +-                                 CODED BY THE NIGHT OWL";

std::string border(char left, char middle, char right) {
    return std::string(1, left) + std::string(78, middle) + std::string(1, right);
}

// The screen as the menu paints it, with the window from position top and the
// bar on window row barRow.
TextScreen menuScreen(int top, int barRow) {
    TextScreen screen;
    screen.setBackground(1);
    screen.setForeground(14);
    screen.clear();
    screen.setForeground(12);
    screen.placeCursor(1, 23);
    screen.write(menuLine);
    screen.setForeground(15);
    screen.placeCursor(1, 24);
    screen.write(titleLine);
    screen.setForeground(14);
    screen.placeCursor(1, 1);
    screen.writeLine(border('\xC9', '\xCD', '\xBB'));
    for (int row = 2; row <= 21; ++row) {
        screen.placeCursor(1, row);
        screen.write("\xBA" + std::string(78, ' ') + "\xBA");
    }
    screen.writeLine(border('\xC8', '\xCD', '\xBC'));
    for (int r = 1; r <= 20; ++r) {
        screen.placeCursor(8, r + 1);
        screen.write(entry(top + r - 1));
    }
    screen.setBackground(10);
    screen.placeCursor(8, barRow + 1);
    screen.writeLine(entry(top + barRow - 1));
    screen.setBackground(1);
    return screen;
}

// A presenter and an emulated terminal that receives everything it sends.
struct Session {
    explicit Session(TerminalCapabilities caps, int terminalColumns = 80, int terminalRows = 25,
                     CharacterMode mode = CharacterMode::utf8)
        : terminal(terminalColumns, terminalRows, caps.backColourErase, caps.deferredWrap),
          boldIsBright(caps.linuxConsole),
          output(std::move(caps), mode),
          columns(terminalColumns),
          rows(terminalRows) {
        terminal.feed(output.enter(false));
        terminal.takeTouchedRows();
    }

    // Sends the next frame and returns its bytes.
    std::string show(const TextScreen& model, bool cursorVisible = false) {
        std::string bytes(output.frame(model, cursorVisible, columns, rows));
        terminal.takeTouchedRows();
        terminal.feed(bytes);
        return bytes;
    }

    std::string mismatch(const TextScreen& model) const {
        std::string report = faultsOf(terminal);
        report += mismatches(terminal, model, columns, rows, boldIsBright);
        if (terminal.cursorColumn() != model.cursorColumn() ||
            terminal.cursorRow() != model.cursorRow()) {
            report += "cursor at " + std::to_string(terminal.cursorColumn()) + "," +
                      std::to_string(terminal.cursorRow());
        }
        return report;
    }

    VirtualTerminal terminal;
    bool boldIsBright;
    TerminalOutput output;
    int columns;
    int rows;
};

// ---------------------------------------------------------------------------
// Code page 437.

TEST(Cp437Test, CodesMapToTheirGlyphs) {
    const struct {
        std::uint8_t code;
        char32_t unicode;
    } cases[] = {
        {0, U' '},        {1, U'\u263A'},   {3, U'\u2665'},   {31, U'\u25BC'},  {65, U'A'},
        {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'}, {179, U'\u2502'}, {186, U'\u2551'},
        {187, U'\u2557'}, {188, U'\u255D'}, {196, U'\u2500'}, {200, U'\u255A'}, {201, U'\u2554'},
        {205, U'\u2550'}, {219, U'\u2588'}, {223, U'\u2580'}, {225, U'\u00DF'}, {248, U'\u00B0'},
        {255, U'\u00A0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.code), c.unicode) << "code " << int{c.code};
    }
    for (int code = 176; code <= 223; ++code) {
        const char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(glyph >= U'\u2500' && glyph <= U'\u259F') << "code " << code;
    }
}

TEST(Cp437Test, TableAgreesWithTheCLibrarysCodePage) {
    iconv_t converter = iconv_open("UTF-32LE", "IBM437");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        GTEST_SKIP() << "the C library has no IBM437 converter";
    }
    for (int code = 128; code <= 255; ++code) {
        char in = static_cast<char>(code);
        char* inPointer = &in;
        std::size_t inLeft = 1;
        std::array<unsigned char, 4> out{};
        char* outPointer = reinterpret_cast<char*>(out.data());
        std::size_t outLeft = out.size();
        ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
                  static_cast<std::size_t>(-1));
        const char32_t expected = out[0] | (out[1] << 8) | (out[2] << 16);
        EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(code)), expected) << "code " << code;
    }
    iconv_close(converter);
}

TEST(Cp437Test, EveryCodeHasItsOwnGlyphExceptTheBlanks) {
    std::set<char32_t> seen;
    for (int code = 1; code <= 255; ++code) {
        if (code != ' ') {
            EXPECT_TRUE(seen.insert(cp437ToUnicode(static_cast<std::uint8_t>(code))).second)
                << "code " << code;
        }
    }
}

TEST(Cp437Test, Utf8Encoding) {
    const struct {
        char32_t codePoint;
        std::string_view bytes;
    } cases[] = {
        {U'A', "A"},
        {U'\u00B0', "\xC2\xB0"},
        {U'\u2554', "\xE2\x95\x94"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {char32_t{0xD800}, "\xEF\xBF\xBD"},  // a lone surrogate is no character
    };
    for (const auto& c : cases) {
        char out[4];
        const int length = encodeUtf8(c.codePoint, out);
        EXPECT_EQ(std::string_view(out, static_cast<std::size_t>(length)), c.bytes);
    }
    EXPECT_EQ(cp437Utf8(201), "\xE2\x95\x94");
    EXPECT_EQ(cp437Utf8(248), "\xC2\xB0");
    EXPECT_EQ(cp437Utf8(0), " ");
    for (int code = 0; code <= 255; ++code) {
        char out[4];
        const auto glyph = cp437Utf8(static_cast<std::uint8_t>(code));
        const int length = encodeUtf8(cp437ToUnicode(static_cast<std::uint8_t>(code)), out);
        EXPECT_EQ(glyph, std::string_view(out, static_cast<std::size_t>(length)))
            << "code " << code;
    }
}

TEST(Cp437Test, FallbacksArePrintableAscii) {
    const struct {
        std::uint8_t code;
        char ascii;
        char lineDrawing;
    } cases[] = {
        {201, '+', 'l'}, {205, '-', 'q'}, {187, '+', 'k'}, {186, '|', 'x'}, {200, '+', 'm'},
        {188, '+', 'j'}, {218, '+', 'l'}, {196, '-', 'q'}, {179, '|', 'x'}, {197, '+', 'n'},
        {248, 'o', 0},   {130, 'e', 0},   {142, 'A', 0},   {1, 'o', 0},     {'A', 'A', 0},
        {0, ' ', 0},     {255, ' ', 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437AsciiFallback(c.code), c.ascii) << "code " << int{c.code};
        EXPECT_EQ(cp437LineDrawingSymbol(c.code), c.lineDrawing) << "code " << int{c.code};
    }
    for (int code = 0; code <= 255; ++code) {
        const char ascii = cp437AsciiFallback(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(ascii >= 32 && ascii <= 126) << "code " << code;
    }
}

// ---------------------------------------------------------------------------
// Capabilities and character mode.

class TerminalOutputCapabilitiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* term = std::getenv("TERM");
        savedTerm = term != nullptr ? std::optional<std::string>(term) : std::nullopt;
    }
    void TearDown() override {
        if (savedTerm) {
            setenv("TERM", savedTerm->c_str(), 1);
        } else {
            unsetenv("TERM");
        }
    }
    TerminalCapabilities loadFor(const char* term) {
        setenv("TERM", term, 1);
        return loadTerminalCapabilities(STDOUT_FILENO);
    }

    std::optional<std::string> savedTerm;
};

TEST_F(TerminalOutputCapabilitiesTest, ReadsXterm256color) {
    const TerminalCapabilities caps = loadFor("xterm-256color");
    if (caps.colours != 256) {
        GTEST_SKIP() << "no xterm-256color terminfo entry here";
    }
    EXPECT_TRUE(caps.backColourErase);
    EXPECT_TRUE(caps.autoMargins);
    EXPECT_TRUE(caps.deferredWrap);
    EXPECT_TRUE(caps.scrollRegion);
    EXPECT_TRUE(caps.eraseCharacters);
    EXPECT_FALSE(caps.linuxConsole);
    EXPECT_TRUE(contains(caps.enterAlternateScreen, "\x1b[?1049h"));
    EXPECT_EQ(caps.cursorInvisible, "\x1b[?25l");
    EXPECT_EQ(caps.keypadOn, "\x1b[?1h\x1b=");
    EXPECT_EQ(caps.enterLineDrawing, "\x1b(0");
    EXPECT_TRUE(contains(caps.lineDrawingPairs, "ll"));
}

TEST_F(TerminalOutputCapabilitiesTest, LinuxConsoleGetsXtermFormsForWhatItsEntryLacks) {
    const TerminalCapabilities caps = loadFor("linux");
    if (caps.lineDrawingPairs.empty()) {
        GTEST_SKIP() << "no linux terminfo entry here";
    }
    EXPECT_TRUE(caps.linuxConsole);
    EXPECT_EQ(caps.colours, 8);
    EXPECT_TRUE(caps.backColourErase);
    EXPECT_EQ(caps.enterAlternateScreen, "\x1b[?1049h");  // the entry has no smcup
    EXPECT_EQ(caps.exitAlternateScreen, "\x1b[?1049l");
    EXPECT_EQ(caps.enterLineDrawing, "\x0e");
}

TEST_F(TerminalOutputCapabilitiesTest, UnknownTerminalGetsCautiousDefaults) {
    const TerminalCapabilities caps = loadFor("quillbarrow-no-such-terminal");
    EXPECT_FALSE(caps.backColourErase);
    EXPECT_FALSE(caps.repeatCharacter);
    EXPECT_EQ(caps.cursorInvisible, "\x1b[?25l");
    EXPECT_EQ(caps.cursorNormal, "\x1b[?25h");
    EXPECT_EQ(caps.exitAlternateScreen, "\x1b[?1049l");
    EXPECT_TRUE(caps.enterLineDrawing.empty());
}

TEST(TerminalOutputCharacterModeTest, CodesetDecidesTheMode) {
    const struct {
        std::string_view codeset;
        CharacterMode mode;
    } cases[] = {
        {"UTF-8", CharacterMode::utf8},           {"utf8", CharacterMode::utf8},
        {"ANSI_X3.4-1968", CharacterMode::utf8},  {"", CharacterMode::utf8},
        {"US-ASCII", CharacterMode::utf8},        {"ISO-8859-1", CharacterMode::fallback},
        {"ISO-8859-15", CharacterMode::fallback}, {"KOI8-R", CharacterMode::fallback},
        {"CP437", CharacterMode::fallback},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(characterModeForCodeset(c.codeset), c.mode) << c.codeset;
    }
}

TEST(TerminalOutputCharacterModeTest, LocaleIsReadButNotKept) {
    const char* lcAll = std::getenv("LC_ALL");
    const std::optional<std::string> savedLcAll =
        lcAll != nullptr ? std::optional<std::string>(lcAll) : std::nullopt;
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(characterModeFromLocale(), CharacterMode::utf8);
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(characterModeFromLocale(), CharacterMode::utf8);
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
    if (savedLcAll) {
        setenv("LC_ALL", savedLcAll->c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

// ---------------------------------------------------------------------------
// Frames.

TEST(TerminalOutputTest, FirstFramePaintsAndAnIdenticalOneSendsNothing) {
    Session session(xterm256());
    const TextScreen model = menuScreen(1, 1);
    const std::string first = session.show(model);
    EXPECT_EQ(session.mismatch(model), "");
    EXPECT_TRUE(contains(first, "\x1b[2J"));
    EXPECT_EQ(session.show(model), "");
}

TEST(TerminalOutputTest, BarMoveSendsOnlyTheTwoRows) {
    for (const auto& [from, to] : {std::pair{5, 6}, std::pair{6, 5}, std::pair{1, 20}}) {
        Session session(xterm256());
        session.show(menuScreen(1, from));
        const TextScreen moved = menuScreen(1, to);
        session.show(moved);
        EXPECT_EQ(session.terminal.takeTouchedRows(), (std::set<int>{from + 1, to + 1}));
        EXPECT_EQ(session.mismatch(moved), "") << from << " to " << to;
    }
}

TEST(TerminalOutputTest, OneEntryScrollUsesTheScrollRegion) {
    struct Case {
        int fromTop, fromBar, toTop, toBar;
        std::string_view scroll;  // LF at the bottom margin, or RI at the top
    };
    for (const Case& c : {Case{1, 20, 2, 20, "\n"}, Case{2, 1, 1, 1, "\x1bM"}}) {
        Session session(xterm256());
        session.show(menuScreen(c.fromTop, c.fromBar));
        const TextScreen scrolled = menuScreen(c.toTop, c.toBar);
        const std::string bytes = session.show(scrolled);
        EXPECT_EQ(session.terminal.scrolls(), 1);
        EXPECT_TRUE(contains(bytes, std::string(c.scroll) + "\x1b[r"));
        EXPECT_LE(session.terminal.takeTouchedRows().size(), 2u);
        EXPECT_EQ(session.mismatch(scrolled), "");
    }
}

TEST(TerminalOutputTest, RowsThatOnlyLookShiftedAreNotScrolled) {
    // Blank rows match each other shifted as well as in place.
    TextScreen blank;
    blank.setBackground(1);
    blank.clear();
    TextScreen changed = blank;
    changed.placeCursor(10, 5);
    changed.write("HELLO");
    Session session(xterm256());
    session.show(blank);
    const std::string bytes = session.show(changed);
    EXPECT_EQ(session.terminal.scrolls(), 0);
    EXPECT_EQ(bytes, "\x1b[5;10HHELLO");
}

TEST(TerminalOutputTest, NoScrollRegionWithoutCsr) {
    TerminalCapabilities caps = xterm256();
    caps.scrollRegion = false;
    Session session(caps);
    session.show(menuScreen(1, 20));
    const TextScreen scrolled = menuScreen(2, 20);
    const std::string bytes = session.show(scrolled);
    EXPECT_FALSE(contains(bytes, "r\n"));
    EXPECT_EQ(session.terminal.scrolls(), 0);
    EXPECT_EQ(session.mismatch(scrolled), "");
}

TEST(TerminalOutputTest, EveryChangeOfTheMenuEndsAsTheModel) {
    // The frames the menu produces in use, on each kind of terminal.
    const std::vector<std::pair<int, int>> walk = {{1, 1},  {1, 2}, {1, 20}, {2, 20},
                                                   {3, 20}, {3, 1}, {2, 1},  {22, 1},
                                                   {22, 7}, {2, 7}, {27, 20}};
    const struct {
        const char* name;
        TerminalCapabilities caps;
        int columns, rows;
    } terminals[] = {
        {"xterm-256color", xterm256(), 80, 25},    {"xterm", xterm8(), 80, 25},
        {"linux", linuxConsole(), 80, 25},         {"no bce", withoutBce(), 80, 25},
        {"am without xenl", eagerWrap(), 80, 25},  {"larger xterm", xterm256(), 120, 40},
        {"larger, no bce", withoutBce(), 100, 30},
    };
    for (const auto& t : terminals) {
        Session session(t.caps, t.columns, t.rows);
        for (const auto& [top, bar] : walk) {
            const TextScreen model = menuScreen(top, bar);
            session.show(model);
            std::string report = session.mismatch(model);
            if (t.caps.autoMargins && !t.caps.deferredWrap && t.columns == 80 && t.rows == 25 &&
                report == "(80,25) blank's background -1; ") {
                report.clear();  // that cell cannot be painted there without a scroll
            }
            EXPECT_EQ(report, "") << t.name << ", top " << top << ", bar " << bar;
        }
        EXPECT_EQ(session.terminal.scrolls() > 0, t.caps.scrollRegion) << t.name;
    }
}

TEST(TerminalOutputTest, CursorVisibilityIsSentOnlyOnChange) {
    Session session(xterm256());
    const TextScreen model = menuScreen(1, 1);
    session.show(model, false);
    EXPECT_FALSE(session.terminal.cursorVisible());
    EXPECT_EQ(session.show(model, true), "\x1b[?12l\x1b[?25h");
    EXPECT_EQ(session.show(model, true), "");
    EXPECT_EQ(session.show(model, false), "\x1b[?25l");
    EXPECT_FALSE(session.terminal.cursorVisible());
}

TEST(TerminalOutputTest, CursorEndsWhereTheModelHasIt) {
    Session session(xterm256());
    TextScreen model = menuScreen(1, 1);
    session.show(model);
    model.placeCursor(40, 12);
    const std::string bytes = session.show(model, true);
    EXPECT_EQ(bytes, "\x1b[12;40H\x1b[?12l\x1b[?25h");
    EXPECT_EQ(session.mismatch(model), "");
}

TEST(TerminalOutputTest, InvalidateRepaintsOverWhateverAnotherProgramLeft) {
    Session session(xterm256());
    const TextScreen model = menuScreen(1, 3);
    session.show(model);
    // A child program: colours, a scroll region, text, a scrolled screen.
    session.terminal.feed("\x1b[1;31;47m\x1b[5;10r\x1b[7;1Hsome output\n\n\n\n\x1b[?25h");
    session.output.invalidate();
    const std::string bytes = session.show(model);
    EXPECT_TRUE(bytes.starts_with("\x1b[?25l\x1b[r\x1b[0;44m\x1b[H\x1b[2J")) << bytes.substr(0, 30);
    EXPECT_EQ(session.mismatch(model), "");
    EXPECT_FALSE(session.terminal.cursorVisible());
}

TEST(TerminalOutputTest, SmallTerminalGetsANoticeUntilLargeEnough) {
    Session session(xterm256());
    const TextScreen model = menuScreen(1, 1);
    session.show(model);

    std::string bytes(session.output.frame(model, false, 60, 20));
    VirtualTerminal small(60, 20, true);
    small.feed(bytes);
    EXPECT_EQ(small.rowText(10).substr(10, TerminalOutput::sizeNotice.size()),
              TerminalOutput::sizeNotice);
    EXPECT_FALSE(contains(bytes, "\xE2\x95\x94"));  // no frame corner
    EXPECT_EQ(session.output.frame(model, false, 60, 20), "");

    bytes = session.output.frame(model, false, 50, 20);  // re-centred at the new width
    EXPECT_TRUE(contains(bytes, "\x1b[10;6H" + std::string(TerminalOutput::sizeNotice)));
    EXPECT_TRUE(contains(session.output.frame(model, false, 20, 3), "Need 80x25"));

    session.terminal.feed("\x1b[0m\x1b[2J");  // what the notice left
    bytes = session.show(model);
    EXPECT_TRUE(contains(bytes, "\x1b[2J"));
    EXPECT_EQ(session.mismatch(model), "");
}

TEST(TerminalOutputTest, SizeChangeRepaintsEverything) {
    Session session(xterm256(), 100, 30);
    const TextScreen model = menuScreen(1, 1);
    session.show(model);
    session.terminal.feed("\x1b[2J");  // the terminal lost its content in the resize
    const std::string bytes(session.output.frame(model, false, 100, 31));
    session.terminal.feed(bytes);
    EXPECT_TRUE(contains(bytes, "\x1b[2J"));
    EXPECT_EQ(session.mismatch(model), "");
}

TEST(TerminalOutputTest, LastCellNeverScrollsTheTerminal) {
    for (const bool deferredWrap : {false, true}) {
        TerminalCapabilities caps = withoutBce();
        caps.deferredWrap = deferredWrap;
        Session session(caps);
        TextScreen model;
        model.setBackground(4);
        model.clear();
        model.placeCursor(1, 24);
        model.write(std::string(80, '#'));  // ends with the cursor on row 25
        session.show(model);
        EXPECT_EQ(session.terminal.scrolls(), 0) << deferredWrap;
        const bool lastCellPainted = session.terminal.at(80, 25).background == 1;
        EXPECT_EQ(lastCellPainted, deferredWrap);
        EXPECT_EQ(session.terminal.at(79, 25).background, 1);
        EXPECT_EQ(session.terminal.at(80, 24).character, U'#');
    }
}

// Every cell in other colours than its neighbours, box pieces between
// letters: the most bytes a frame can take.
TextScreen worstCase(int shift) {
    TextScreen model;
    for (int row = 1; row <= TextScreen::rows; ++row) {
        model.placeCursor(1, row);
        const int width = row == TextScreen::rows ? 79 : 80;  // 80 would scroll the model
        for (int column = 1; column <= width; ++column) {
            model.setForeground((column + row + shift) % 16);
            model.setBackground((column * 3 + row + shift) % 8);
            model.write(std::string(
                1, static_cast<char>(column % 2 == 0 ? 'a' + column % 26 : 176 + column % 48)));
        }
    }
    return model;
}

TEST(TerminalOutputTest, FramesNeverOutgrowTheBufferReservedAtTheStart) {
    for (const CharacterMode mode : {CharacterMode::utf8, CharacterMode::fallback}) {
        TerminalOutput output(linuxConsole(), mode);
        const char* buffer = output.enter(false).data();
        for (int shift = 0; shift < 3; ++shift) {
            output.invalidate();
            EXPECT_EQ(output.frame(worstCase(shift), true, 80, 25).data(), buffer);
            EXPECT_EQ(output.frame(worstCase(shift + 5), true, 80, 25).data(), buffer);
        }
    }
}

// ---------------------------------------------------------------------------
// Colours.

// A model with one character in the given colours on a default screen.
TextScreen oneCell(int foreground, int background) {
    TextScreen model;
    model.setForeground(foreground);
    model.setBackground(background);
    model.write("X");
    return model;
}

TEST(TerminalOutputColourTest, DosColoursAsSgr) {
    const std::array<int, 16> xtermForeground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                 90, 94, 92, 96, 91, 95, 93, 97};
    const std::array<int, 8> xtermBackground = {40, 44, 42, 46, 41, 45, 43, 47};
    const struct {
        const char* name;
        TerminalCapabilities caps;
    } terminals[] = {
        {"xterm-256color", xterm256()}, {"8 colours", xterm8()}, {"linux", linuxConsole()}};
    for (const auto& t : terminals) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            const int background = foreground % 8 == 7 ? 0 : 7 - foreground % 8;
            Session session(t.caps);
            const TextScreen model = oneCell(foreground, background);
            const std::vector<int> sent = sgrParameters(session.show(model));
            const bool bold = std::find(sent.begin(), sent.end(), 1) != sent.end();
            const int expectedCode = t.caps.linuxConsole && foreground >= 8
                                         ? xtermForeground[foreground - 8]
                                         : xtermForeground[foreground];
            EXPECT_NE(std::find(sent.begin(), sent.end(), expectedCode), sent.end())
                << t.name << " foreground " << foreground;
            EXPECT_NE(std::find(sent.begin(), sent.end(), xtermBackground[background]), sent.end())
                << t.name << " background " << background;
            EXPECT_EQ(bold, t.caps.linuxConsole && foreground >= 8) << t.name << " " << foreground;
            EXPECT_EQ(session.mismatch(model), "") << t.name << " " << foreground;
        }
    }
}

TEST(TerminalOutputColourTest, OnlyTheChangingPartIsSent) {
    TextScreen model;
    model.placeCursor(4, 1);
    model.write("D");  // before any colour is set: the terminal's own colours
    model.placeCursor(1, 1);
    model.setBackground(1);
    model.setForeground(14);
    model.write("A");
    model.setForeground(12);
    model.write("B");  // foreground only
    model.setBackground(2);
    model.write("C");  // background only
    Session session(xterm256());
    const std::string bytes = session.show(model);
    EXPECT_TRUE(contains(bytes, "\x1b[93;44mA\x1b[91mB\x1b[42mC\x1b[39;49mD")) << bytes;
    EXPECT_EQ(session.mismatch(model), "");
}

TEST(TerminalOutputColourTest, LinuxConsoleDropsBoldForNormalColours) {
    TextScreen model;
    model.setBackground(1);
    model.setForeground(14);
    model.write("A");
    model.setForeground(6);
    model.write("B");
    model.setForeground(11);
    model.write("C");
    Session session(linuxConsole());
    const std::string bytes = session.show(model);
    EXPECT_TRUE(contains(bytes, "\x1b[1;33;44mA\x1b[22mB\x1b[1;36mC")) << bytes;
    EXPECT_EQ(session.mismatch(model), "");
}

// ---------------------------------------------------------------------------
// Erasing.

bool sendsErase(std::string_view bytes) {
    for (std::string_view erase : {"J", "K", "X"}) {
        for (std::size_t at = bytes.find(erase); at != std::string_view::npos;
             at = bytes.find(erase, at + 1)) {
            std::size_t start = at;
            while (start > 0 && bytes[start - 1] >= '0' && bytes[start - 1] <= '9') {
                --start;
            }
            if (start >= 2 && bytes.substr(start - 2, 2) == "\x1b[") {
                return true;
            }
        }
    }
    return false;
}

TEST(TerminalOutputTest, ErasesWithTheBackgroundOnlyWhereBceSaysSo) {
    TextScreen text;
    text.setBackground(1);
    text.setForeground(15);
    text.clear();
    text.placeCursor(1, 5);
    text.write(std::string(70, 'W'));
    TextScreen cleared = text;
    cleared.placeCursor(11, 5);
    cleared.write(std::string(60, ' '));

    Session withBce(xterm256());
    const std::string first = withBce.show(text);
    EXPECT_TRUE(contains(first, "\x1b[44m\x1b[H\x1b[2J"));
    EXPECT_LT(first.size(), 200u);
    EXPECT_TRUE(sendsErase(withBce.show(cleared)));
    EXPECT_EQ(withBce.mismatch(cleared), "");

    Session noBce(withoutBce());
    const std::string painted = noBce.show(text);
    EXPECT_GT(painted.size(), 1900u);  // every blue blank written
    EXPECT_EQ(noBce.mismatch(text), "");
    const std::string blanked = noBce.show(cleared);
    EXPECT_TRUE(contains(blanked, std::string(60, ' ')));
    EXPECT_EQ(noBce.mismatch(cleared), "");
}

TEST(TerminalOutputTest, DefaultBackgroundIsErasedEvenWithoutBce) {
    TextScreen text;
    text.placeCursor(1, 5);
    text.write(std::string(70, 'W'));
    TextScreen cleared;
    Session session(withoutBce());
    session.show(text);
    const std::string bytes = session.show(cleared);
    EXPECT_TRUE(sendsErase(bytes));
    EXPECT_LT(bytes.size(), 20u);
    EXPECT_EQ(session.mismatch(cleared), "");
}

TEST(TerminalOutputTest, LargerTerminalKeepsTheRestBlank) {
    Session session(xterm256(), 120, 40);
    const TextScreen model = menuScreen(1, 1);
    session.show(model);
    session.show(menuScreen(2, 20));
    EXPECT_EQ(session.mismatch(menuScreen(2, 20)), "");
    EXPECT_EQ(session.terminal.at(81, 3).background, -1);
    EXPECT_EQ(session.terminal.at(1, 26).background, -1);
}

// ---------------------------------------------------------------------------
// Character sets other than UTF-8.

TextScreen framedText() {
    TextScreen model;
    model.setBackground(1);
    model.setForeground(14);
    model.clear();
    model.write(border('\xC9', '\xCD', '\xBB'));  // 80 characters: the cursor wraps to row 2
    model.write("\xBA M\xF8R NUTZ \x82t\x82");
    return model;
}

TEST(TerminalOutputTest, FallbackUsesTheLineDrawingSet) {
    Session session(xterm256(), 80, 25, CharacterMode::fallback);
    const std::string bytes = session.show(framedText());
    for (char c : bytes) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "8-bit byte sent";
    }
    EXPECT_TRUE(contains(bytes, "\x1b(0lqqqq"));
    std::string horizontal;
    for (int i = 0; i < 78; ++i) {
        horizontal += "\u2500";
    }
    EXPECT_EQ(session.terminal.rowText(1), "\u250C" + horizontal + "\u2510");
    EXPECT_TRUE(session.terminal.rowText(2).starts_with("\u2502 MoR NUTZ ete "))
        << session.terminal.rowText(2);
    EXPECT_GT(bytes.rfind("\x1b(B"), bytes.rfind("\x1b(0")) << "line drawing left on";
}

TEST(TerminalOutputTest, FallbackWithoutLineDrawingUsesAscii) {
    TerminalCapabilities caps = xterm256();
    caps.enterLineDrawing.clear();
    caps.exitLineDrawing.clear();
    caps.lineDrawingPairs.clear();
    Session session(caps, 80, 25, CharacterMode::fallback);
    session.show(framedText());
    EXPECT_EQ(session.terminal.rowText(1), "+" + std::string(78, '-') + "+");
    EXPECT_TRUE(session.terminal.rowText(2).starts_with("| MoR NUTZ ete "));
}

// ---------------------------------------------------------------------------
// Taking the terminal over and giving it back.

TEST(TerminalOutputTest, EnterAndLeaveUseTheEntrysStrings) {
    TerminalCapabilities caps;
    caps.enterAlternateScreen = "<smcup>";
    caps.exitAlternateScreen = "<rmcup>";
    caps.keypadOn = "<smkx>";
    caps.keypadOff = "<rmkx>";
    caps.cursorInvisible = "<civis>";
    caps.cursorNormal = "<cnorm>";
    caps.resetAttributes = "<sgr0>";
    TerminalOutput output(caps);
    EXPECT_EQ(output.enter(false), "<smcup><smkx><sgr0>\x1b[H\x1b[2J<civis>");
    EXPECT_EQ(output.enter(true), "<smcup><smkx><sgr0>\x1b[H\x1b[2J<cnorm>");
    EXPECT_EQ(output.leave(), "<sgr0><cnorm><rmkx><rmcup>");
}

TEST(TerminalOutputTest, ProgramTakingOverWritesInTheModelsColours) {
    Session session(xterm256());
    session.show(menuScreen(1, 1));
    TextScreen cleared;
    cleared.setBackground(1);
    cleared.setForeground(14);
    cleared.clear();
    session.show(cleared);
    session.terminal.feed(session.output.writingColours(cleared));
    session.terminal.feed("transfer program output");
    TextScreen expected = cleared;
    expected.write("transfer program output");
    EXPECT_EQ(session.mismatch(expected), "");
}

TEST(TerminalOutputTest, FarewellStaysOnTheNormalScreen) {
    TextScreen farewell;
    farewell.setBackground(0);
    farewell.setForeground(15);
    farewell.clear();
    for (int line = 1; line <= 14; ++line) {
        farewell.writeLine(line % 4 == 0 ? "" : "Farewell line " + std::to_string(line));
    }
    Session session(xterm256());
    session.show(menuScreen(1, 1));
    session.terminal.feed(session.output.leave());
    session.terminal.feed("\x1b[3;1Hshell history on the normal screen");
    const std::string bytes(session.output.farewell(farewell, 80, 25));
    session.terminal.feed(bytes);

    TextScreen expected;  // rows 15-25 keep the terminal's own colours
    expected.setBackground(0);
    expected.setForeground(15);
    for (int row = 1; row <= 14; ++row) {
        expected.placeCursor(1, row);
        expected.write(farewell.rowText(row));
    }
    expected.placeCursor(1, 15);
    EXPECT_EQ(session.mismatch(expected), "");
    EXPECT_TRUE(session.terminal.defaultColours());
    EXPECT_EQ(session.terminal.rowText(5).substr(0, 15), "Farewell line 5");
}

// ---------------------------------------------------------------------------
// Byte budgets of the menu's frames on xterm-256color.

struct Budget {
    int first, barMove, scroll, page;
};

Budget measure(TerminalCapabilities caps) {
    Budget budget{};
    TerminalOutput output(std::move(caps));
    output.enter(false);
    budget.first = static_cast<int>(output.frame(menuScreen(1, 5), false, 80, 25).size());
    budget.barMove = static_cast<int>(output.frame(menuScreen(1, 6), false, 80, 25).size());
    output.frame(menuScreen(1, 20), false, 80, 25);
    budget.scroll = static_cast<int>(output.frame(menuScreen(2, 20), false, 80, 25).size());
    budget.page = static_cast<int>(output.frame(menuScreen(22, 20), false, 80, 25).size());
    return budget;
}

TEST(TerminalOutputBudgetTest, MenuFramesStayWithinTheirBytes) {
    const Budget budget = measure(xterm256());
    RecordProperty("first", budget.first);
    RecordProperty("barMove", budget.barMove);
    RecordProperty("scroll", budget.scroll);
    RecordProperty("page", budget.page);
    EXPECT_LE(budget.first, 2000);
    EXPECT_LE(budget.barMove, 170);
    EXPECT_LE(budget.scroll, 200);
    EXPECT_LE(budget.page, 900);
}

TEST(TerminalOutputBudgetTest, WithoutRepeatTheBudgetsStillHold) {
    // Many terminals calling themselves xterm-256color have no REP.
    TerminalCapabilities caps = xterm256();
    caps.repeatCharacter = false;
    const Budget budget = measure(caps);
    RecordProperty("first", budget.first);
    RecordProperty("barMove", budget.barMove);
    RecordProperty("scroll", budget.scroll);
    RecordProperty("page", budget.page);
    EXPECT_LE(budget.first, 2000);
    EXPECT_LE(budget.barMove, 170);
    EXPECT_LE(budget.scroll, 200);
    EXPECT_LE(budget.page, 900);
}

}  // namespace
}  // namespace quill
