// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keyboard/key_meaning.h"

namespace quill {

// The key sequences added from terminfo, which win over the built-in
// meanings. Kept sorted by their bytes, so that each byte of a held sequence
// is looked up by binary search: an exact match, or whether some added
// sequence goes on from the bytes held (they sort right behind them).
class AddedSequences {
  public:
    static constexpr std::size_t capacity = 32;
    static constexpr std::size_t maxLength = 16;

    // Adds bytes with its meaning. They must be ESC and 1 to maxLength - 1
    // printable bytes: a control byte inside could never be told from a
    // keystroke that interrupts a sequence. Adding a sequence again changes
    // its meaning. False when refused or when the table is full.
    bool add(std::string_view bytes, KeyMeaning meaning);

    // The meaning of exactly these bytes; null when none was added.
    const KeyMeaning* find(std::string_view sequence) const;
    // Whether an added sequence begins with these bytes and is longer.
    bool extends(std::string_view sequence) const;

  private:
    struct Entry {
        std::array<char, maxLength> bytes{};
        std::uint8_t length = 0;
        KeyMeaning meaning;
        std::string_view view() const { return {bytes.data(), length}; }
    };

    // The first entry not sorted before sequence.
    std::size_t lowerBound(std::string_view sequence) const;

    std::array<Entry, capacity> entries_{};
    std::size_t count_ = 0;
};

}  // namespace quill
