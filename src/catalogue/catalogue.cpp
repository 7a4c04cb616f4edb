#include "catalogue/catalogue.h"

#include "catalogue/built_in_catalogue.h"

namespace quill {

void Catalogue::loadCatalogue() {
    for (int k = 1; k <= builtInEntryCount; ++k) {
        cells_[k - 1] = builtInCatalogue[k - 1];
    }
    // Padding goes through a work string, as the original's string
    // concatenation did; storing back keeps at most 80 characters.
    for (int k = 1; k <= builtInEntryCount; ++k) {
        WorkText padded = cells_[k - 1].view();
        padded.append("  ");
        cells_[k - 1] = padded.view();
    }
    entryCount_ = builtInEntryCount;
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

bool entryLess(const CatalogueEntry& a, const CatalogueEntry& b) {
    const std::size_t shorter = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < shorter; ++i) {
        const auto ca = static_cast<unsigned char>(a.data()[i]);
        const auto cb = static_cast<unsigned char>(b.data()[i]);
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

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
