// QUILLBARROW: the menu on the real terminal and operating system.
#include <cstdio>
#include <cstdlib>

#include "control/menu.h"
#include "host/posix_system.h"
#include "terminal/locale.h"
#include "terminal/terminal.h"
#include "terminal/terminal_console.h"
#include "terminal/terminfo.h"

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
    if (!terminalAddressesCursor()) {
        std::fprintf(stderr,
                     "quillbarrow: needs a terminal that can address the cursor (TERM=%s cannot)\n",
                     std::getenv("TERM"));
        return 1;
    }
    static TerminalConsole console(terminal, loadTerminalCapabilities(1),
                                   characterModeFromLocale());
    static PosixSystem system;
    system.setTerminal(&console);
    console.start();
    system.openPrinter();
    static Menu menu(console, system);
    menu.run();
}
