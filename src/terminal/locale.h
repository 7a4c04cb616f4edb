// SPDX-License-Identifier: MIT
#pragma once

#include "display/terminal_capabilities.h"

namespace quill {

// characterModeForCodeset for the codeset of the environment's LC_CTYPE
// locale: taken from the locale's name where it says (en_US.UTF-8), else
// asked of the C library. The program's own locale is left as it was.
CharacterMode characterModeFromLocale();

}  // namespace quill
