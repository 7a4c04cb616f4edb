// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace quill {

// A text of at most Capacity 8-bit characters held in place. Storing a longer
// text keeps only its first Capacity characters, as the menu's fixed-length
// strings always have; nothing is ever allocated.
template <std::size_t Capacity>
class BoundedText {
  public:
    static constexpr std::size_t capacity = Capacity;

    constexpr BoundedText() = default;
    constexpr BoundedText(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose

    constexpr void assign(std::string_view text) {
        length_ = static_cast<Length>(text.size() < Capacity ? text.size() : Capacity);
        // One block copy: loading a catalogue file assigns every entry.
        std::copy_n(text.data(), length_, data_.begin());
    }
    constexpr BoundedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    // Appends as much of text as still fits.
    constexpr void append(std::string_view text) {
        for (char c : text) {
            if (length_ == Capacity) {
                return;
            }
            data_[length_] = c;
            ++length_;
        }
    }
    constexpr void append(char c) { append(std::string_view(&c, 1)); }

    constexpr void clear() { length_ = 0; }
    constexpr std::size_t size() const { return length_; }
    constexpr bool empty() const { return length_ == 0; }
    constexpr const char* data() const { return data_.data(); }
    constexpr std::string_view view() const { return {data_.data(), length_}; }
    constexpr operator std::string_view() const { return view(); }  // NOLINT: implicit on purpose

    // Character at a 1-based column; 0 beyond the text's end.
    constexpr char column(std::size_t columnNumber) const {
        return columnNumber >= 1 && columnNumber <= length_ ? data_[columnNumber - 1] : '\0';
    }

    friend constexpr bool operator==(const BoundedText& a, const BoundedText& b) {
        return a.view() == b.view();
    }

  private:
    // The smallest length type that holds Capacity, placed first: the length
    // then shares a cache line with the first characters, which is all that
    // most comparisons of entries read, and the sort's walks over the 546
    // entries stay within the processor's first-level cache.
    using Length = std::conditional_t<(Capacity <= 0xFF), std::uint8_t, std::uint16_t>;
    static_assert(Capacity <= 0xFFFF);

    Length length_ = 0;
    std::array<char, Capacity> data_{};
};

// The limits the menu works with: a catalogue entry, a work string, and a host
// path (host paths are kept whole; a longer one counts as not found).
constexpr std::size_t entryCapacity = 80;
constexpr std::size_t workCapacity = 255;
constexpr std::size_t hostPathCapacity = 4095;

using EntryText = BoundedText<entryCapacity>;
using WorkText = BoundedText<workCapacity>;
using PathText = BoundedText<hostPathCapacity>;

}  // namespace quill
