// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a catalogue file, whole and as the beginning of a
// larger one, checking what must hold for any content: no crash; a refusal
// names a line of the file (or none) and gives no entries; an accepted file
// gives 1 to 600 entries, each a line of the bytes in order, of at most 80
// characters with "SF" and a size code in place, which load and sort.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "menu/catalogue/catalogue.h"
#include "menu/catalogue/catalogue_file.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool isSizeCode(std::string_view entry) {
    const char first = entry[62];
    if (first == '4' || first == '8') {
        return true;
    }
    return first == '1' && entry.size() > 63 &&
           (entry[63] == '0' || entry[63] == '2' || entry[63] == '6');
}

void check(std::string_view bytes, bool continues) {
    static quill::CatalogueFile file;
    const bool accepted = file.parse(bytes, continues);
    std::size_t lines = 0;
    for (char c : bytes) {
        lines += c == '\n' ? 1 : 0;
    }
    if (!accepted) {
        require(!file.problem().empty());
        require(file.entries().empty());
        require(file.problemLine() >= 0 &&
                static_cast<std::size_t>(file.problemLine()) <= lines + 1);
        return;
    }
    require(!continues);
    require(!file.entries().empty() && file.entries().size() <= 600);
    const char* previousEnd = bytes.data();
    for (std::string_view entry : file.entries()) {
        require(entry.data() >= previousEnd &&
                entry.data() + entry.size() <= bytes.data() + bytes.size());
        require(entry.size() >= 63 && entry.size() <= 80);
        require(entry.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos);
        require(entry.substr(60, 2) == "SF" && isSizeCode(entry));
        previousEnd = entry.data() + entry.size();
    }
    static quill::Catalogue catalogue;
    catalogue.useEntries(file.entries());
    catalogue.loadAlphabetically();
    require(catalogue.entryCount() == static_cast<int>(file.entries().size()));
    for (int p = 2; p <= catalogue.entryCount(); ++p) {
        require(!quill::entryLess(catalogue.entry(p), catalogue.entry(p - 1)));
    }
}

}  // namespace

// Good lines ahead of the input, so that accepted files are reached as often
// as refused ones: random bytes rarely put "SF" in columns 61-62.
constexpr std::string_view goodLines =
    "SUPER MARIO WORLD                      *  JAP               SF4001    \r\n"
    "DRAGON SAGA                               USA               SF1601.1  \n";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static char withGoodLines[quill::catalogueFileCapacity];
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes, false);
    check(bytes, true);
    if (goodLines.size() + size <= sizeof withGoodLines) {
        goodLines.copy(withGoodLines, goodLines.size());
        bytes.copy(withGoodLines + goodLines.size(), size);
        check(std::string_view(withGoodLines, goodLines.size() + size), false);
    }
    return 0;
}
