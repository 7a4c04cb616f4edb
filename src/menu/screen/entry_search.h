// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "menu/catalogue/catalogue.h"

namespace quill {

// Whether an entry's whole line contains text anywhere, letters compared
// without regard to case, so that a word of a title and an image name such
// as "SF8282" are found alike. The empty text is in every entry.
bool entryContains(const CatalogueEntry& entry, std::string_view text);

// The first position from `from` on whose entry contains text, wrapping past
// the last entry to the first; 0 when none does.
int findForward(const Catalogue& catalogue, std::string_view text, int from);
// The same walking back from `from`, wrapping past the first to the last.
int findBackward(const Catalogue& catalogue, std::string_view text, int from);

}  // namespace quill
