// SPDX-License-Identifier: MIT
#include "catalogue/catalogue.h"

#include "catalogue/built_in_catalogue.h"

namespace quill {

namespace {

// What a load appends to each built-in line.
constexpr std::string_view builtInPadding = "  ";

}  // namespace

Catalogue::Catalogue()
    : lines_(builtInCatalogue), padding_(builtInPadding), knownOrder_(builtInAlphabeticalOrder) {}

void Catalogue::useEntries(std::span<const std::string_view> entries) {
    lines_ = entries.first(entries.size() < capacity ? entries.size() : capacity);
    padding_ = {};
    knownOrder_ = {};
}

void Catalogue::loadCatalogue() {
    const int count = static_cast<int>(lines_.size());
    for (int k = 1; k <= count; ++k) {
        cells_[k - 1] = lines_[k - 1];
    }
    // Padding goes through a work string, as the original's string
    // concatenation did; storing back keeps at most 80 characters.
    for (int k = 1; k <= count; ++k) {
        WorkText padded = cells_[k - 1].view();
        padded.append(padding_);
        cells_[k - 1] = padded.view();
    }
    entryCount_ = static_cast<std::int16_t>(count);
}

void Catalogue::loadAlphabetically() {
    if (knownOrder_.empty()) {
        loadCatalogue();
        sortCatalogue();
        return;
    }
    const int count = static_cast<int>(knownOrder_.size());
    for (int k = 1; k <= count; ++k) {
        WorkText padded = lines_[static_cast<std::size_t>(knownOrder_[k - 1])];
        padded.append(padding_);
        cells_[k - 1] = padded.view();
    }
    entryCount_ = static_cast<std::int16_t>(count);
}

namespace {

// A number that orders entries as entryLess does wherever it differs: the
// first character, and below every character an empty entry. Most pairs of
// entries differ there, so the sort's 149,331 comparisons are mostly settled
// by one integer comparison.
int leadingKey(const CatalogueEntry& entry) {
    return entry.empty() ? -1 : static_cast<unsigned char>(entry.data()[0]);
}

}  // namespace

void Catalogue::sortCatalogue() {
    const std::int16_t n = entryCount_;
    if (n < 1) {
        return;
    }
    for (std::int16_t j = 1; j <= n; ++j) {
        std::int16_t min = j;
        int minKey = leadingKey(cells_[min - 1]);
        for (std::int16_t i = j; i <= n; ++i) {
            const CatalogueEntry& candidate = cells_[i - 1];
            const int candidateKey = leadingKey(candidate);
            const bool less = candidateKey != minKey ? candidateKey < minKey
                                                     : entryLess(candidate, cells_[min - 1]);
            if (less) {
                min = i;
                minKey = candidateKey;
            }
        }
        // The exchange is made even when min equals j.
        workString_ = cells_[j - 1].view();
        cells_[j - 1] = cells_[min - 1];
        cells_[min - 1] = workString_.view();
    }
}

}  // namespace quill
