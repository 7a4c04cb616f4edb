// SPDX-License-Identifier: MIT
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quill {

// A number's decimal digits (with a '-' where it is negative), held in place
// so that any text can append them.
class Decimal {
  public:
    template <typename Integer>
    explicit Decimal(Integer number) {
        static_assert(sizeof(Integer) <= sizeof(std::int64_t));
        const auto result = std::to_chars(digits_, digits_ + sizeof digits_, number);
        length_ = static_cast<std::size_t>(result.ptr - digits_);
    }
    std::string_view view() const { return {digits_, length_}; }

  private:
    char digits_[20]{};  // the most a 64-bit number takes, a sign included
    std::size_t length_ = 0;
};

}  // namespace quill
