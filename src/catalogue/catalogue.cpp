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

// entryLess, settled at once where the first characters differ, as they
// mostly do: the sort makes 149,331 comparisons at every start.
inline bool lessQuickly(const CatalogueEntry& a, const CatalogueEntry& b) {
    const auto firstA = static_cast<unsigned char>(a.data()[0]);
    const auto firstB = static_cast<unsigned char>(b.data()[0]);
    if (firstA != firstB && !a.empty() && !b.empty()) {
        return firstA < firstB;
    }
    return entryLess(a, b);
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
        const CatalogueEntry* smallest = &cells_[j - 1];
        for (std::int16_t i = j; i <= n; ++i) {
            const CatalogueEntry& candidate = cells_[i - 1];
            if (lessQuickly(candidate, *smallest)) {
                min = i;
                smallest = &candidate;
            }
        }
        // The exchange is made even when min equals j.
        workString_ = cells_[j - 1].view();
        cells_[j - 1] = cells_[min - 1];
        cells_[min - 1] = workString_.view();
    }
}

}  // namespace quill
