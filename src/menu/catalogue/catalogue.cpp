// SPDX-License-Identifier: MIT
#include "menu/catalogue/catalogue.h"

#include "menu/catalogue/built_in_catalogue.h"

#include <algorithm>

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
    entryCount_ = static_cast<std::int16_t>(count);
    if (padding_.empty()) {
        return;  // a file's entries, taken as they stand
    }
    // Padding goes through a work string, as the original's string
    // concatenation did; storing back keeps at most 80 characters.
    for (int k = 1; k <= count; ++k) {
        WorkText padded = cells_[k - 1].view();
        padded.append(padding_);
        cells_[k - 1] = padded.view();
    }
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

// The first eight bytes, the first the most significant, zeros past the end:
// where two keys differ they order the entries as entryLess does (a zero past
// the end sorts the shorter entry first); where they agree, entryLess decides.
std::uint64_t leadingKey(const CatalogueEntry& entry) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const auto byte = i < entry.size() ? static_cast<unsigned char>(entry.data()[i]) : 0u;
        key = key << 8 | byte;
    }
    return key;
}

}  // namespace

void Catalogue::sortCatalogue() {
    const int n = entryCount_;
    for (int k = 0; k < n; ++k) {
        order_[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k);
        leadingKeys_[static_cast<std::size_t>(k)] = leadingKey(cells_[static_cast<std::size_t>(k)]);
    }
    mergeSortOrder(n);
    applyOrder(n);
}

// Bottom-up merge sort of the positions, runs of width 1, 2, 4 ... merged
// between order_ and scratch_: n log n comparisons, and on a tie the left
// run's entry first, so equal entries keep their order.
void Catalogue::mergeSortOrder(int n) {
    std::int16_t* from = order_.data();
    std::int16_t* to = scratch_.data();
    for (int width = 1; width < n; width *= 2) {
        for (int left = 0; left < n; left += 2 * width) {
            const int middle = left + width < n ? left + width : n;
            const int right = middle + width < n ? middle + width : n;
            mergeRuns(from, to, left, middle, right);
        }
        std::int16_t* const sorted = to;
        to = from;
        from = sorted;
    }
    if (from != order_.data()) {
        std::copy_n(from, n, order_.data());
    }
}

void Catalogue::mergeRuns(const std::int16_t* from, std::int16_t* to, int left, int middle,
                          int right) const {
    int a = left;
    int b = middle;
    for (int k = left; k < right; ++k) {
        const bool takeRight = a == middle || (b < right && sortsBefore(from[b], from[a]));
        to[k] = takeRight ? from[b++] : from[a++];
    }
}

// Most pairs differ within their first eight bytes, where one integer
// comparison settles them.
bool Catalogue::sortsBefore(std::int16_t a, std::int16_t b) const {
    const auto at = [](std::int16_t index) { return static_cast<std::size_t>(index); };
    const std::uint64_t keyA = leadingKeys_[at(a)];
    const std::uint64_t keyB = leadingKeys_[at(b)];
    return keyA != keyB ? keyA < keyB : entryLess(cells_[at(a)], cells_[at(b)]);
}

// Moves each cell to its sorted place along the cycles of the permutation,
// one work string in hand: no second table of entries.
void Catalogue::applyOrder(int n) {
    for (int start = 0; start < n; ++start) {
        if (order_[static_cast<std::size_t>(start)] < 0) {
            continue;
        }
        workString_ = cells_[static_cast<std::size_t>(start)].view();
        int place = start;
        for (;;) {
            const int source = order_[static_cast<std::size_t>(place)];
            order_[static_cast<std::size_t>(place)] = -1;
            if (source == start) {
                cells_[static_cast<std::size_t>(place)] = workString_.view();
                break;
            }
            cells_[static_cast<std::size_t>(place)] = cells_[static_cast<std::size_t>(source)];
            place = source;
        }
    }
}

}  // namespace quill
