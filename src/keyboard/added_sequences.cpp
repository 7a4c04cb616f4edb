// SPDX-License-Identifier: MIT
#include "keyboard/added_sequences.h"

#include <algorithm>

#include "keyboard/sequence_bytes.h"

namespace quill {

namespace {

// Keeps the entries in byte order in a fixed array, so that one binary search serves adding, exact
// lookup and the test for a longer sequence. An addition is checked first, then either changes the
// meaning of an equal entry or shifts the later ones up to make room.
bool isAcceptable(std::string_view bytes) {
    if (bytes.size() < 2 || bytes.size() > AddedSequences::maxLength ||
        byteAt(bytes, 0) != escapeByte) {
        return false;
    }
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (!isPrintable(byteAt(bytes, i))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool AddedSequences::add(std::string_view bytes, KeyMeaning meaning) {
    if (!isAcceptable(bytes)) {
        return false;
    }
    const std::size_t at = lowerBound(bytes);
    if (at < count_ && entries_[at].view() == bytes) {
        entries_[at].meaning = meaning;
        return true;
    }
    // Tested only after the search for an equal entry, so a full table still takes a new meaning
    // for a sequence it holds.
    if (count_ == capacity) {
        return false;
    }
    // From the back, so that nothing is overwritten before it is copied: with count_ 3 and at 1,
    // entry 2 moves to 3, then 1 to 2.
    for (std::size_t i = count_; i > at; --i) {
        entries_[i] = entries_[i - 1];
    }
    Entry& entry = entries_[at];
    entry = Entry{};
    bytes.copy(entry.bytes.data(), bytes.size());
    entry.length = static_cast<std::uint8_t>(bytes.size());
    entry.meaning = meaning;
    ++count_;
    return true;
}

// The pointer leads into the table, where a later add may shift another entry into its place.
const KeyMeaning* AddedSequences::find(std::string_view sequence) const {
    const std::size_t at = lowerBound(sequence);
    return at < count_ && entries_[at].view() == sequence ? &entries_[at].meaning : nullptr;
}

// Entries that begin with sequence sort right behind it, the equal one first.
bool AddedSequences::extends(std::string_view sequence) const {
    std::size_t at = lowerBound(sequence);
    if (at < count_ && entries_[at].view() == sequence) {
        ++at;
    }
    return at < count_ && entries_[at].view().starts_with(sequence);
}

std::size_t AddedSequences::lowerBound(std::string_view sequence) const {
    // The unused entries stay out of the search: their empty views would break the order.
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(count_);
    const auto found = std::lower_bound(
        entries_.begin(), end, sequence,
        [](const Entry& entry, std::string_view bytes) { return entry.view() < bytes; });
    return static_cast<std::size_t>(found - entries_.begin());
}

}  // namespace quill
