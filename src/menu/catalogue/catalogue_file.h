// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "menu/catalogue/catalogue.h"
#include "ports/bounded_text.h"

namespace quill {

// The most bytes a catalogue file may hold: 600 entries of 80 characters with
// CR LF take 49,200, and the blank lines between a printout's pages add a few
// hundred more; the rest is room for more blank lines.
constexpr std::size_t catalogueFileCapacity = std::size_t{64} * 1024;

// Checks the bytes of a catalogue file and finds its entries. The file holds
// one entry a line in the fixed columns of the built-in lines, at most 80
// characters of code page 437, each line ending in CR LF or LF (the last one
// may have none); lines of blanks only are skipped, so a printout of the list
// is a catalogue file as it stands. The entries are views into the bytes, each
// a line exactly as it stands, trailing blanks included. Allocates nothing.
class CatalogueFile {
  public:
    static constexpr int maxEntries = Catalogue::capacity;

    // Reads bytes as a whole catalogue file; with continues, they are the
    // first catalogueFileCapacity bytes of a larger one, checked as far as
    // their last whole line and then refused as too large. Returns whether
    // the file is a catalogue; if not, problemLine and problem say why.
    bool parse(std::string_view bytes, bool continues = false);

    std::span<const std::string_view> entries() const {
        return std::span(entries_).first(static_cast<std::size_t>(count_));
    }
    // The line number (from 1, blank lines counted) of the problem, or 0 when
    // it concerns the whole file.
    int problemLine() const { return problemLine_; }
    std::string_view problem() const { return problem_.view(); }

  private:
    using Problem = BoundedText<96>;

    bool checkLine(std::string_view line, bool whole);
    bool refuse(int line, std::string_view problem);

    std::array<std::string_view, maxEntries> entries_{};
    int count_ = 0;
    int lineNumber_ = 0;
    int problemLine_ = 0;
    Problem problem_;
};

}  // namespace quill
