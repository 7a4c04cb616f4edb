// SPDX-License-Identifier: MIT
#include "display/terminal_capabilities.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "support/scoped_environment.h"
#include "terminal/terminfo.h"

namespace quill {
namespace {

// Checks how terminal capabilities are loaded for the terminal named in TERM, and how a locale's
// codeset selects the character mode. The fixture sets the environment, loads, and compares flags
// and control strings with the terminal's entry or with the xterm forms that stand in for what it
// lacks. The entries come from the terminfo database of the host, so tests that depend on one skip
// when it is absent. The codeset test needs neither the environment nor terminfo.
bool contains(std::string_view bytes, std::string_view part) {
    return bytes.find(part) != std::string_view::npos;
}

// Capabilities as terminfo gives them for TERM, without NO_COLOR unless the
// test sets it.
class TerminalCapabilitiesTest : public ::testing::Test {
  protected:
    // TERM must be set before the call, since the loader is given only a file descriptor and takes
    // the name from the environment. The result is a copy, so one test can hold those of several
    // terminals.
    TerminalCapabilities loadFor(const char* name) {
        term.set(name);
        return loadTerminalCapabilities(STDOUT_FILENO);
    }

    ScopedEnvironment term{"TERM", nullptr};
    // Unset for each test, since a NO_COLOR in the developer's own shell would turn the colour
    // terminals monochrome.
    ScopedEnvironment noColour{"NO_COLOR", nullptr};
};

TEST_F(TerminalCapabilitiesTest, ReadsXterm256color) {
    const TerminalCapabilities caps = loadFor("xterm-256color");
    // Serves as the probe for the entry: the forms used for an unknown terminal leave
    // eraseCharacters false.
    if (!caps.eraseCharacters) {
        GTEST_SKIP() << "no xterm-256color terminfo entry here";
    }
    EXPECT_TRUE(caps.backColourErase);
    EXPECT_TRUE(caps.autoMargins);
    EXPECT_TRUE(caps.deferredWrap);
    EXPECT_TRUE(caps.scrollRegion);
    EXPECT_FALSE(caps.monochrome);
    EXPECT_FALSE(caps.linuxConsole);
    // Searched for rather than compared whole, because an entry may add further sequences to this
    // string.
    EXPECT_TRUE(contains(caps.enterAlternateScreen, "\x1b[?1049h"));
    EXPECT_EQ(caps.cursorInvisible.view(), "\x1b[?25l");
    EXPECT_EQ(caps.keypadOn.view(), "\x1b[?1h\x1b=");
    EXPECT_EQ(caps.enterLineDrawing.view(), "\x1b(0");
    // The string is made of pairs, a VT100 line-drawing letter and the byte to send for it; here
    // l, the top-left corner, stands for itself.
    EXPECT_TRUE(contains(caps.lineDrawingPairs, "ll"));
}

TEST_F(TerminalCapabilitiesTest, LinuxConsoleGetsXtermFormsForWhatItsEntryLacks) {
    const TerminalCapabilities caps = loadFor("linux");
    if (caps.lineDrawingPairs.empty()) {
        GTEST_SKIP() << "no linux terminfo entry here";
    }
    EXPECT_TRUE(caps.linuxConsole);
    EXPECT_FALSE(caps.monochrome);  // its 8 colours are enough
    EXPECT_TRUE(caps.backColourErase);
    EXPECT_EQ(caps.enterAlternateScreen.view(), "\x1b[?1049h");  // the entry has no smcup
    EXPECT_EQ(caps.exitAlternateScreen.view(), "\x1b[?1049l");
    // The entry's own shift-out is kept: xterm forms replace only what is lacking.
    EXPECT_EQ(caps.enterLineDrawing.view(), "\x0e");
}

TEST_F(TerminalCapabilitiesTest, UnknownTerminalIsDrivenAsTheXtermFamilyCautiously) {
    const TerminalCapabilities caps = loadFor("quillbarrow-no-such-terminal");
    EXPECT_TRUE(caps.autoMargins);
    EXPECT_TRUE(caps.deferredWrap);  // so its bottom-right cell can be painted
    // Left off because a wrong guess would show: a terminal that does not erase in the current
    // background would leave holes in a coloured screen.
    EXPECT_FALSE(caps.backColourErase);
    EXPECT_FALSE(caps.eraseCharacters);
    EXPECT_EQ(caps.cursorInvisible.view(), "\x1b[?25l");
    EXPECT_EQ(caps.cursorNormal.view(), "\x1b[?25h");
    EXPECT_EQ(caps.exitAlternateScreen.view(), "\x1b[?1049l");
    EXPECT_TRUE(caps.enterLineDrawing.empty());
}

// The cursor is hidden and shown by one family of sequences: an entry that
// lacks one of civis and cnorm gets the xterm pair for both.
TEST_F(TerminalCapabilitiesTest, CursorIsHiddenAndShownByOneFamily) {
    // vt100 needs no probe, since the xterm pair is expected with or without its entry.
    if (!loadFor("xterm-256color").eraseCharacters || loadFor("cons25").lineDrawingPairs.empty()) {
        GTEST_SKIP() << "no xterm-256color or cons25 terminfo entry here";
    }
    const struct {
        const char* term;
        std::string_view invisible;
        std::string_view normal;
    } cases[] = {
        {"xterm-256color", "\x1b[?25l", "\x1b[?12l\x1b[?25h"},  // the entry's pair
        {"cons25", "\x1b[?25l", "\x1b[?25h"},  // cnorm \E[=0C but no civis: xterm's pair
        {"vt100", "\x1b[?25l", "\x1b[?25h"},   // neither
    };
    for (const auto& c : cases) {
        const TerminalCapabilities caps = loadFor(c.term);
        EXPECT_EQ(caps.cursorInvisible.view(), c.invisible) << c.term;
        EXPECT_EQ(caps.cursorNormal.view(), c.normal) << c.term;
    }
}

// A mark such as $<2> asks for a delay in milliseconds and is not meant for the terminal, which
// would print it as text. Only the mark goes; the ^O before it stays, as \x0f.
TEST_F(TerminalCapabilitiesTest, PaddingIsDroppedFromTheStrings) {
    // vt100: sgr0=\E[m^O$<2>; vt220: smacs=\E(0$<2>, rmacs=\E(B$<4>.
    const TerminalCapabilities vt100 = loadFor("vt100");
    const TerminalCapabilities vt220 = loadFor("vt220");
    if (vt100.lineDrawingPairs.empty() || vt220.lineDrawingPairs.empty()) {
        GTEST_SKIP() << "no vt100 or vt220 terminfo entry here";
    }
    EXPECT_EQ(vt100.resetAttributes.view(), "\x1b[m\x0f");
    EXPECT_EQ(vt220.enterLineDrawing.view(), "\x1b(0");
    EXPECT_EQ(vt220.exitLineDrawing.view(), "\x1b(B");
}

TEST_F(TerminalCapabilitiesTest, FewerThanEightColoursOrNoColorMeanMonochrome) {
    if (loadFor("vt100").lineDrawingPairs.empty() || !loadFor("xterm-256color").eraseCharacters) {
        GTEST_SKIP() << "no vt100 or xterm-256color terminfo entry here";
    }
    // Eight colours, as on linux, are enough. NO_COLOR counts when it holds any text, 1 or yes
    // alike, while an empty value is treated as unset.
    const struct {
        const char* term;
        const char* noColour;  // nullptr: unset
        bool monochrome;
    } cases[] = {
        {"vt100", nullptr, true},
        {"vt220", nullptr, true},
        {"xterm-256color", nullptr, false},
        {"linux", nullptr, false},
        {"xterm-256color", "1", true},
        {"xterm-256color", "", false},
        {"quillbarrow-no-such-terminal", "yes", true},
    };
    for (const auto& c : cases) {
        // Set for each case, null included, so that a value from the case before does not carry
        // over.
        noColour.set(c.noColour);
        EXPECT_EQ(loadFor(c.term).monochrome, c.monochrome)
            << c.term << ", NO_COLOR " << (c.noColour != nullptr ? c.noColour : "unset");
    }
}

// Plain ASCII, which the C locale reports as ANSI_X3.4-1968, and an empty name count as UTF-8, and
// UTF-8 is accepted in both spellings. The other codesets listed get the fallback, CP437 among
// them.
TEST(CharacterModeTest, CodesetDecidesTheMode) {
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

}  // namespace
}  // namespace quill
