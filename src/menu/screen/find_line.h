// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "ports/bounded_text.h"

namespace quill {

// The text typed into the find line; what is typed beyond it is ignored. With
// the prompt before it and the not-found note after it, the line stays clear
// of column 80 of the last row, whose writing would scroll the screen.
constexpr std::size_t findTextCapacity = 60;
using FindText = BoundedText<findTextCapacity>;

}  // namespace quill
