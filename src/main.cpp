// QUILLBARROW: the menu on the real terminal and operating system.
#include <cstdio>

#include "control/menu.h"
#include "platform/posix_system.h"
#include "platform/terminal.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_console.h"

int main() {
    using namespace quill;
    if (!Terminal::available()) {
        std::fputs("quillbarrow: needs a terminal (TERM set, standard input and output on a tty)\n",
                   stderr);
        return 1;
    }
    // Everything lives in static storage: the menu claims no heap once it runs.
    static Terminal terminal;
    keepTerminfoEntry(1);
    static TerminalConsole console(terminal, loadTerminalCapabilities(1),
                                   characterModeFromLocale());
    static PosixSystem system;
    system.setTerminal(&console);
    console.start();
    system.openPrinter();
    static Menu menu(console, system);
    menu.run();
}
