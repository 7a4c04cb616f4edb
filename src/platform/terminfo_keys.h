#pragma once

#include <cstddef>

namespace quill {

class KeyDecoder;

// Adds to decoder the key strings (F1-F12, cursor keys, PgUp, PgDn, Home,
// End, Insert, Delete, keypad Enter) of the terminfo entry in use, or, when
// none has been set up yet, of the entry TERM names for terminalFd, loaded
// only for the while. Returns how many strings were added: 0 when there is no
// entry, and then the decoder's built-in forms still serve.
std::size_t addTerminfoKeys(KeyDecoder& decoder, int terminalFd);

// The same for a named entry, leaving the entry in use untouched.
std::size_t addTerminfoKeysOf(KeyDecoder& decoder, const char* terminalName);

}  // namespace quill
