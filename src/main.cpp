// SPDX-License-Identifier: MIT
// QUILLBARROW: the menu on the real terminal and operating system.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "command_line.h"
#include "host/files/file_reader.h"
#include "host/files/pending_removal.h"
#include "host/system/posix_system.h"
#include "menu/catalogue/catalogue_file.h"
#include "menu/control/key_codes.h"
#include "menu/control/menu.h"
#include "terminal/locale.h"
#include "terminal/session/terminal_session.h"
#include "terminal/terminal.h"
#include "terminal/terminfo.h"

namespace {

// A refused catalogue file ends the program before the terminal is touched.
constexpr int refusedCatalogueStatus = 2;

// One line on standard error: the file, the line when one is meant, what is wrong.
void refuseCatalogueFile(const char* name, int line, std::string_view why) {
    const int length = static_cast<int>(why.size());
    if (line > 0) {
        std::fprintf(stderr, "quillbarrow: %s:%d: %.*s\n", name, line, length, why.data());
    } else {
        std::fprintf(stderr, "quillbarrow: %s: %.*s\n", name, length, why.data());
    }
}

// Reads and checks the catalogue file; says why when it is refused.
bool readCatalogueFile(const char* name, quill::CatalogueFile& file) {
    static std::array<char, quill::catalogueFileCapacity> bytes;
    const quill::FileBytes read = quill::readWholeFile(name, bytes);
    if (read.failed()) {
        refuseCatalogueFile(name, 0, read.failure);
        return false;
    }
    if (!file.parse(read.bytes, read.larger)) {
        refuseCatalogueFile(name, file.problemLine(), file.problem());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quill;
    switch (commandLineRequest(argc, argv)) {
        case CommandLineRequest::help:
            return printUsage();
        case CommandLineRequest::version:
            return printVersion();
        case CommandLineRequest::runMenu:
            break;
    }
    // Everything lives in static storage: the menu claims no heap once it runs.
    static CatalogueFile catalogueFile;
    const char* catalogueName = std::getenv("QUILLBARROW_CATALOGUE");
    const bool useCatalogueFile = catalogueName != nullptr && *catalogueName != '\0';
    if (useCatalogueFile && !readCatalogueFile(catalogueName, catalogueFile)) {
        return refusedCatalogueStatus;
    }
    if (!terminal::available()) {
        std::fputs("quillbarrow: needs a terminal (TERM set, standard input and output on a tty)\n",
                   stderr);
        return 1;
    }
    keepTerminfoEntry(1);
    if (!terminalAddressesCursor()) {
        std::fprintf(stderr,
                     "quillbarrow: needs a terminal that can address the cursor (TERM=%s cannot)\n",
                     std::getenv("TERM"));
        return 1;
    }
    // F5 leaves through the farewell, so it still acts while the size notice
    // hides the menu; a drive file half rewritten is removed at any ending.
    static TerminalSession console(loadTerminalCapabilities(1), characterModeFromLocale(),
                                   keyCode::f5);
    terminal::setEndingCleanup(removePendingFile);
    static PosixSystem system;
    system.setTerminal(&console);
    if (!console.start()) {
        std::fprintf(stderr,
                     "quillbarrow: the terminfo entry for TERM=%s gives strings too long to "
                     "restore the terminal with (more than %zu bytes)\n",
                     std::getenv("TERM"), terminal::restoreCapacity);
        return 1;
    }
    system.openPrinter();
    static Menu menu(console, system);
    if (useCatalogueFile) {
        menu.catalogue.useEntries(catalogueFile.entries());
    }
    // The run ends the process (the farewell, a run-time error, Ctrl-Break).
    menu.run();
    return 0;
}
