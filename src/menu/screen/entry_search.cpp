// SPDX-License-Identifier: MIT
#include "menu/screen/entry_search.h"

#include "ports/ascii.h"

namespace quill {
namespace {

// The position `steps` entries on from `from` (back when negative), wrapping
// around the catalogue's count entries.
int wrapped(int from, int steps, int count) {
    // The remainder of a negative number is negative in C++, so count is added before the second
    // one: from 1, one step back among 5 gives -1, then 4, hence position 5.
    const int offset = ((from - 1 + steps) % count + count) % count;
    return offset + 1;
}

// Tries every entry once, `from` first. A caller after the next match passes current + 1, so the
// current entry comes last and is found again if it is the only match. With no entries the loop
// never runs, and wrapped never divides by zero.
int findStepping(const Catalogue& catalogue, std::string_view text, int from, int step) {
    const int count = catalogue.entryCount();
    for (int i = 0; i < count; ++i) {
        const int position = wrapped(from, i * step, count);
        if (entryContains(catalogue.entry(position), text)) {
            return position;
        }
    }
    return 0;
}

}  // namespace

bool entryContains(const CatalogueEntry& entry, std::string_view text) {
    const std::string_view line = entry.view();
    if (text.size() > line.size()) {
        return false;
    }
    // The last start leaves just enough room for text: 74 for 6 characters in a line of 80.
    for (std::size_t start = 0; start + text.size() <= line.size(); ++start) {
        std::size_t matched = 0;
        while (matched < text.size() &&
               asciiUpper(line[start + matched]) == asciiUpper(text[matched])) {
            ++matched;
        }
        if (matched == text.size()) {
            return true;
        }
    }
    return false;
}

int findForward(const Catalogue& catalogue, std::string_view text, int from) {
    return findStepping(catalogue, text, from, 1);
}

int findBackward(const Catalogue& catalogue, std::string_view text, int from) {
    return findStepping(catalogue, text, from, -1);
}

}  // namespace quill
