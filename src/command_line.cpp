// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <unistd.h>

#include <string_view>

#include "host/files/write_with_stall_limit.h"
#include "host/host_calls.h"

#ifndef QUILLBARROW_VERSION
#error "the build names the version in QUILLBARROW_VERSION"
#endif

namespace quill {
namespace {

// Sorts the command line into one of three requests and writes the fixed text that answers two of
// them. commandLineRequest only classifies and prints nothing, so its caller must act on the
// result by calling printUsage or printVersion, or by starting the menu. Both printing functions
// pass a compile-time text to writeOut, and its result becomes their exit status. No state is kept
// between calls.
constexpr std::string_view usage =
    "Usage: quillbarrow [--help | --version]\n"
    "\n"
    "A full-screen menu for a CD-ROM of game cartridge images. It shows the\n"
    "catalogue in an 80x25 colour screen and runs the transfer program VGS.EXE\n"
    "with the path of the image you choose. Other arguments are ignored.\n"
    "\n"
    "Keys:\n"
    "  Up, Down, PgUp, PgDn     move the bar (also H, P, I, Q)\n"
    "  Home, End                go to the first or the last entry\n"
    "  /                        find an entry by any part of its line\n"
    "  Enter                    run VGS.EXE with the image's path\n"
    "  F1 (;)                   print the list\n"
    "  F2 (<)                   run VGS.EXE without an image\n"
    "  F3 (=)                   set the CD-ROM drive letter\n"
    "  F4 (>)                   switch between alphabetical and catalogue order\n"
    "  F5 (?)                   quit\n"
    "  Ctrl-L                   repaint the screen\n"
    "  Ctrl-Z                   suspend, where the shell has job control\n"
    "\n"
    "Files and environment:\n"
    "  VGS.EXE, CDDRIVE.CDI     looked for in the current directory, then in PATH;\n"
    "                           CDDRIVE.CDI holds the drive letter\n"
    "  PATH                     directories searched for those two files\n"
    "  QUILLBARROW_LPT1         the printer's file or device (default /dev/lp0)\n"
    "  QUILLBARROW_CATALOGUE    a catalogue file to show instead of the built-in\n"
    "                           list: one entry a line in its fixed columns, as F1\n"
    "                           prints them\n"
    "  QUILLBARROW_MOUSE        1 to use the mouse: wheel, click, double click\n"
    "  NO_COLOR                 not empty: draw without colour\n"
    "  TERM                     the terminal type\n"
    "\n"
    "The manual page: man quillbarrow (quillbarrow(1))\n";

// As GNU programs answer --version: the name and version, the copyright line
// as LICENSE has it, the licence, and that there is no warranty.
constexpr std::string_view version =
    "quillbarrow " QUILLBARROW_VERSION
    "\n"
    "Copyright (c) 2027 The QUILLBARROW authors\n"
    "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Any nonzero result of the write counts as failure; its value is dropped, so callers learn only
// that the text did not get out.
int writeOut(std::string_view text) {
    if (writeWithStallLimit(hostCalls(), STDOUT_FILENO, text, FileKind::regularFile, nullptr) ==
        0) {
        return 0;
    }
    constexpr std::string_view failure = "quillbarrow: standard output could not be written\n";
    // The result is ignored on purpose: with standard error failing too there is nowhere left to
    // report, and the status is 1 either way.
    writeWithStallLimit(hostCalls(), STDERR_FILENO, failure, FileKind::regularFile, nullptr);
    return 1;
}

}  // namespace

// Matching is exact and case-sensitive: "--help=keys" or "-h" is passed over, and "x --version
// --help" gives version at i = 2. Each argv entry from 1 to argc - 1 must be a non-null C string,
// because a string_view is built from it.
CommandLineRequest commandLineRequest(int argc, const char* const* argv) {
    // Starts past the program's name in argv[0]; an argc of 0 or 1 skips the loop and gives
    // runMenu.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            return CommandLineRequest::help;
        }
        if (argument == "--version") {
            return CommandLineRequest::version;
        }
    }
    return CommandLineRequest::runMenu;
}

int printUsage() {
    return writeOut(usage);
}

// The text is joined from adjacent literals, so QUILLBARROW_VERSION must expand to a quoted
// string: "1.2" gives the first line "quillbarrow 1.2".
int printVersion() {
    return writeOut(version);
}

}  // namespace quill
