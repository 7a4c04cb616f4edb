// SPDX-License-Identifier: MIT
// The benchmark's ncurses reference: the menu itself, with its screens put on
// the terminal by ncurses instead of our presenter, so that the bytes each
// step costs can be set beside ncurses's own optimiser on the same frames.
// Before every key read the cell model is copied into stdscr and refresh()
// sends the difference. ncurses gets its best settings: insert and delete
// line and the scroll region allowed (idlok), the cursor left wherever the
// last change put it (leaveok: it is hidden), no newline translation (nonl).
// (Measured: leaveok saves 6 to 9 bytes a step; giving a blank the colour
// before it, as our presenter may, costs ncurses 5 bytes more at start-up.)
#include <array>
#include <clocale>
#include <cstdint>
#include <utility>

#include "display/cell_console.h"
#include "host/system/posix_system.h"
#include "keyboard/key_decoder.h"
#include "menu/control/menu.h"
#include "text/cp437.h"

// curses.h defines macros named like common words (timeout, clear, ...): it
// comes last so that they cannot reach any other header.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

using namespace quill;

// DOS colour numbers in ANSI order (DOS 1 is blue, ANSI 4).
constexpr std::array<short, 8> ansiOfDos = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int foregrounds = 17;  // 16 colours and the terminal's default
constexpr int backgrounds = 9;   // 8 colours and the terminal's default

short cursesColour(std::uint8_t dos, bool foreground) {
    if (dos == defaultColour) {
        return -1;
    }
    const short ansi = ansiOfDos[dos & 7];
    return foreground && dos >= 8 ? static_cast<short>(ansi + 8) : ansi;
}

int colourIndex(std::uint8_t dos, int count) {
    return dos == defaultColour ? count - 1 : dos % (count - 1);
}

short pairOf(const Cell& cell) {
    return static_cast<short>(1 + colourIndex(cell.foreground, foregrounds) * backgrounds +
                              colourIndex(cell.background, backgrounds));
}

struct CursesKey {
    int key;
    std::uint8_t scan;
};

constexpr std::array<CursesKey, 13> extendedKeys = {{
    {KEY_F(1), scanCode::f1},
    {KEY_F(2), scanCode::f2},
    {KEY_F(3), scanCode::f3},
    {KEY_F(4), scanCode::f4},
    {KEY_F(5), scanCode::f5},
    {KEY_UP, scanCode::up},
    {KEY_DOWN, scanCode::down},
    {KEY_PPAGE, scanCode::pageUp},
    {KEY_NPAGE, scanCode::pageDown},
    {KEY_HOME, scanCode::home},
    {KEY_END, scanCode::end},
    {KEY_LEFT, scanCode::left},
    {KEY_RIGHT, scanCode::right},
}};

class CursesConsole : public CellConsole, public TerminalHandover {
  public:
    void start() {
        std::setlocale(LC_ALL, "");
        initscr();
        raw();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        idlok(stdscr, TRUE);
        leaveok(stdscr, TRUE);
        start_color();
        use_default_colors();
        for (int fg = 0; fg < foregrounds; ++fg) {
            for (int bg = 0; bg < backgrounds; ++bg) {
                const auto dosFg = static_cast<std::uint8_t>(fg == foregrounds - 1 ? 255 : fg);
                const auto dosBg = static_cast<std::uint8_t>(bg == backgrounds - 1 ? 255 : bg);
                init_pair(static_cast<short>(1 + fg * backgrounds + bg), cursesColour(dosFg, true),
                          cursesColour(dosBg, false));
            }
        }
    }

    std::uint8_t readKey() override {
        if (pendingScan_ != 0) {
            return std::exchange(pendingScan_, 0);
        }
        show();
        const int key = getch();
        for (const CursesKey& extended : extendedKeys) {
            if (key == extended.key) {
                pendingScan_ = extended.scan;
                return 0;
            }
        }
        return key == KEY_ENTER ? 13 : static_cast<std::uint8_t>(key);
    }

    bool keyPressed() override {
        if (pendingScan_ != 0) {
            return true;
        }
        nodelay(stdscr, TRUE);
        const int key = getch();
        nodelay(stdscr, FALSE);
        if (key == ERR) {
            return false;
        }
        ungetch(key);
        return true;
    }

    void waitForKeystroke() override {
        show();
        ungetch(getch());
    }

    void setCursorShape(std::uint16_t shape) override {
        CellConsole::setCursorShape(shape);
        curs_set(shape == hiddenCursorShape ? 0 : 1);
    }

    void releaseTerminal() override {
        show();
        endwin();
    }
    void reclaimTerminal() override { refresh(); }
    void restoreTerminal() override { endwin(); }

  private:
    // The whole model into stdscr; refresh() sends what differs.
    void show() {
        std::array<cchar_t, CellGrid::columns> line{};
        for (int row = 1; row <= CellGrid::rows; ++row) {
            for (int column = 1; column <= CellGrid::columns; ++column) {
                const Cell& cell = screen_.cell(column, row);
                const wchar_t glyph[] = {static_cast<wchar_t>(cp437ToUnicode(cell.character)),
                                         L'\0'};
                setcchar(&line[column - 1], glyph, A_NORMAL, pairOf(cell), nullptr);
            }
            mvadd_wchnstr(row - 1, 0, line.data(), CellGrid::columns);
        }
        refresh();
    }

    std::uint8_t pendingScan_ = 0;
};

}  // namespace

int main() {
    static CursesConsole console;
    static PosixSystem system;
    system.setTerminal(&console);
    console.start();
    system.openPrinter();
    static Menu menu(console, system);
    menu.run();
}
