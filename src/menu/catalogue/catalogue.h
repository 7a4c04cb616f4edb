// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "ports/bounded_text.h"

namespace quill {

using CatalogueEntry = EntryText;

// The working table of catalogue entries, read by 1-based position. Loading
// fills positions 1 to entryCount in catalogue order, from the built-in lines
// or from a catalogue file's entries; sorting puts them in ascending byte
// order. Cells beyond the filled ones stay empty for the whole run.
class Catalogue {
  public:
    static constexpr int capacity = 600;

    Catalogue();

    const CatalogueEntry& entry(int position) const { return cells_[position - 1]; }
    std::int16_t entryCount() const { return entryCount_; }

    // Loads from a catalogue file's entries, taken as they stand (nothing is
    // appended), instead of the built-in lines: chosen once at start-up,
    // before the first load. The entries must outlive the table.
    void useEntries(std::span<const std::string_view> entries);

    // Copies the lines it loads from into positions 1 onwards: the built-in
    // lines each padded with two blanks, a file's entries as they stand.
    void loadCatalogue();
    // Sorts positions 1 to entryCount into ascending order (entryLess),
    // stably, in n log n comparisons and without allocating.
    void sortCatalogue();
    // Start-up's load in alphabetical order: loadCatalogue and then
    // sortCatalogue, except that the built-in lines' order was fixed when the
    // program was built and is taken as it stands.
    void loadAlphabetically();

    // Only tests call these, and they stay for them: a table no load gives (a
    // few entries, a hand-made line, a cell beyond the count) is how the
    // screen's and the sort's edge cases are reached without a catalogue file
    // for each. Inline and unused here, they add nothing to the program.
    void setEntry(int position, const CatalogueEntry& entry) { cells_[position - 1] = entry; }
    void setEntryCount(std::int16_t count) { entryCount_ = count; }

  private:
    void mergeSortOrder(int n);
    void mergeRuns(const std::int16_t* from, std::int16_t* to, int left, int middle,
                   int right) const;
    void applyOrder(int n);
    bool sortsBefore(std::int16_t a, std::int16_t b) const;

    std::array<CatalogueEntry, capacity> cells_{};
    std::int16_t entryCount_ = 0;
    WorkText workString_;
    std::span<const std::string_view> lines_;
    std::string_view padding_;
    // The lines' alphabetical order when it is known in advance, else empty.
    std::span<const std::int16_t> knownOrder_;
    // The sort's positions (0-based) and the merge's second array of them.
    std::array<std::int16_t, capacity> order_{};
    std::array<std::int16_t, capacity> scratch_{};
    std::array<std::uint64_t, capacity> leadingKeys_{};  // by position, from 0
};

// True when a sorts strictly before b: unsigned byte comparison, and a shorter
// entry that agrees with the start of a longer one sorts first.
constexpr bool entryLess(std::string_view a, std::string_view b) {
    const std::size_t shorter = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < shorter; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

}  // namespace quill
