#pragma once

#include <array>
#include <cstdint>

#include "ports/bounded_text.h"

namespace quill {

using CatalogueEntry = EntryText;

// The working table of catalogue entries, read by 1-based position. Loading
// fills positions 1-546 in catalogue order; sorting puts them in ascending
// byte order. Cells beyond the filled ones stay empty for the whole run.
class Catalogue {
  public:
    static constexpr int capacity = 600;

    const CatalogueEntry& entry(int position) const { return cells_[position - 1]; }
    std::int16_t entryCount() const { return entryCount_; }

    // Copies the built-in lines into positions 1-546 and pads each with two blanks.
    void loadCatalogue();
    // Selection sort of positions 1 to entryCount into ascending order.
    void sortCatalogue();

    // For tests that need a hand-made table.
    void setEntry(int position, const CatalogueEntry& entry) { cells_[position - 1] = entry; }
    void setEntryCount(std::int16_t count) { entryCount_ = count; }

  private:
    std::array<CatalogueEntry, capacity> cells_{};
    std::int16_t entryCount_ = 0;
    WorkText workString_;
};

// True when a sorts strictly before b: unsigned byte comparison, and a shorter
// entry that agrees with the start of a longer one sorts first.
bool entryLess(const CatalogueEntry& a, const CatalogueEntry& b);

}  // namespace quill
