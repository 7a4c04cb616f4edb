#pragma once

#include <string>
#include <string_view>

#include "console/terminal_capabilities.h"

namespace quill {

// Where the C library keeps its compiled locales.
struct LocaleStore {
    // LOCPATH: folders separated by ':'. When it is set, the C library looks
    // only there and not in the archive or the default folder.
    std::string searchPath;
    std::string archive = "/usr/lib/locale/locale-archive";
    std::string folder = "/usr/lib/locale";
};

// The codeset of the installed locale called name (en_US, de_DE@euro), read
// from its compiled character data where the C library would find it: each
// folder of the search path, else the archive, then the default folder. Empty
// when no such locale is installed or its data cannot be read.
std::string installedLocaleCodeset(std::string_view name, const LocaleStore& store);

// characterModeForCodeset for the codeset of the environment's LC_CTYPE
// locale: taken from the locale's name where it says (en_US.UTF-8), else from
// the installed locale's data (en_US is Latin-1). A name that no installed
// locale has leaves the C library in the C locale, so it gets UTF-8 as C does.
// The C library's own locale is neither loaded nor changed.
CharacterMode characterModeFromLocale();

}  // namespace quill
