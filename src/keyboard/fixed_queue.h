// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>

namespace quill {

// A first-in first-out queue of at most Capacity values held in place, for
// what the key decoder hands on: nothing is ever allocated.
template <typename T, std::size_t Capacity>
class FixedQueue {
  public:
    static constexpr std::size_t capacity = Capacity;

    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == Capacity; }
    std::size_t freeSpace() const { return Capacity - count_; }

    // Adds value at the back; false (and nothing added) when full.
    bool push(const T& value) {
        if (full()) {
            return false;
        }
        values_[(start_ + count_) % Capacity] = value;
        ++count_;
        return true;
    }

    // Takes the value at the front; fallback when the queue is empty.
    T take(const T& fallback = T{}) {
        if (empty()) {
            return fallback;
        }
        const T value = values_[start_];
        start_ = (start_ + 1) % Capacity;
        --count_;
        return value;
    }

    // The value at the front, left there; fallback when the queue is empty.
    T peek(const T& fallback = T{}) const { return empty() ? fallback : values_[start_]; }

    void clear() {
        start_ = 0;
        count_ = 0;
    }

  private:
    std::array<T, Capacity> values_{};
    std::size_t start_ = 0;
    std::size_t count_ = 0;
};

}  // namespace quill
