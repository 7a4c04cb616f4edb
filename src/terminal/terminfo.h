// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "display/terminal_capabilities.h"

namespace quill {

class KeyDecoder;

// The one place that reads terminfo. The entry of $TERM is loaded once and
// kept for the whole run, so that the presenter's capabilities and the key
// decoder's strings come from one read of the file.

// Loads the terminfo entry of $TERM for fd and keeps it for the run. False
// when there is no entry.
bool keepTerminfoEntry(int fd);

// The capabilities of the entry kept by keepTerminfoEntry, or else of the
// entry of $TERM loaded only for the while (setupterm for fd, which is only
// asked for the window size). Leaves terminfo's current terminal as it found
// it. Where there is no entry the xterm defaults stand.
TerminalCapabilities loadTerminalCapabilities(int fd);

// Adds to decoder the key strings (F1-F12, cursor keys, PgUp, PgDn, Home,
// End, Insert, Delete, keypad Enter) of the terminfo entry in use, or, when
// none has been set up yet, of the entry TERM names for terminalFd, loaded
// only for the while. Returns how many strings were added: 0 when there is no
// entry, and then the decoder's built-in forms still serve.
std::size_t addTerminfoKeys(KeyDecoder& decoder, int terminalFd);

// The same for a named entry, leaving the entry in use untouched. The program
// reads only its own terminal's keys; the tests read other entries' through
// this, which shares the loading above rather than repeating it.
std::size_t addTerminfoKeysOf(KeyDecoder& decoder, const char* terminalName);

// False where the entry kept for the run cannot address the cursor (it has no
// cup: TERM=dumb, a printing terminal). Without an entry the xterm forms stand
// in, and the answer is true.
bool terminalAddressesCursor();

// What the entry kept for the run sends to designate its line-drawing set
// (enacs), padding removed; empty where it has none or there is no entry.
ModeString lineDrawingSetDesignation();

}  // namespace quill
