// SPDX-License-Identifier: MIT
// Counts heap allocations over a long scripted session after start-up. The
// menu must allocate nothing once it runs, so that it holds only its code,
// its data and its stack.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_console.h"
#include "fakes/fake_system.h"
#include "menu/control/menu.h"

#include "alloc/counting_new.h"

namespace quill {
namespace {

// One scripted pass in phases: moves of every kind, both orders, launches,
// the transfer program with no argument, a printout, Home and End, find
// sessions, and the drive dialog (which ends a phase, since it drops the keys
// typed ahead of it).
std::vector<std::string> sessionPhases() {
    const std::string extended(1, '\0');
    std::string moves;
    for (int i = 0; i < 30; ++i) {
        moves += extended + "P";  // Down
    }
    moves += extended + "Q" + extended + "Q" + extended + "I";  // PgDn PgDn PgUp
    moves += std::string(25, 'H');                              // Up, typed
    moves += extended + ">" + "\r";                             // catalogue order, launch
    moves += std::string(40, 'Q') + "\r";                       // past the end, launch
    moves += "<" + std::string(">") + std::string(40, 'I');     // F2, sort, past the start
    moves += extended + ";";                                    // print
    std::string jumps = extended + "O" + extended + "G" + extended + "O" + "GO";  // End Home End
    std::string finds = "/mario" + extended + "P" + extended + "P" + extended + "H" + "\r";
    finds += "/\r/\r";  // the previous find again
    finds += "/sf8282\r/xyzzy\b\b\b\x1b/" + std::string(70, 'w') + "\r";
    finds += "/zel" + extended + ";" + extended + "Q\x1b";  // F1 and PgDn ignored
    return {moves, jumps, finds, extended + "=k\r", "=e\r"};
}

// The wheel, clicks on entries and elsewhere, and a double click.
void queueMouseActions(FakeConsole& console) {
    using Kind = MouseAction::Kind;
    console.mouse({Kind::wheelDown, 40, 10, 100});
    console.mouse({Kind::wheelUp, 40, 10, 200});
    console.mouse({Kind::press, 30, 8, 1000});
    console.mouse({Kind::press, 1, 8, 1100});
    console.mouse({Kind::press, 30, 25, 1200});
    console.mouse({Kind::press, 30, 9, 2000});
    console.mouse({Kind::press, 30, 9, 2100});
}

// The console's way out (F5) ends the loop where the typed keys run out.
void runUntilKeysRunOut(Menu& menu) {
    menu.keyLoop();
}

TEST(Allocation, NoHeapAllocationAfterStartUp) {
    FakeSystem system;
    system.writeFile("VGS.EXE", "stand-in");
    system.writeFile("CDDRIVE.CDI", "E\r\n");
    system.openPrinter();
    FakeConsole console;
    Menu menu(console, system);
    menu.startUp();
    const std::vector<std::string> phases = sessionPhases();
    constexpr int rounds = 5;

    const long before = allocationCount();
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& phase : phases) {
            console.type(phase);
            runUntilKeysRunOut(menu);
        }
        queueMouseActions(console);
        runUntilKeysRunOut(menu);
    }
    const long during = allocationCount() - before;

    EXPECT_GT(before, 0) << "the counter sees the allocations of the set-up";
    EXPECT_EQ(during, 0) << "heap allocations during the session";
    EXPECT_EQ(system.runs().size(), 4u * rounds);
    EXPECT_EQ(menu.driveSetting, 'E');
    EXPECT_EQ(system.readFile("printer.txt").size(),
              rounds * (421u * 68 + 125u * 70 + 546u * 2 + 130u * 3));
}

}  // namespace
}  // namespace quill
