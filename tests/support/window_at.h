// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "menu/screen/list_window.h"

namespace quill::testing {

// A window at rest with the given top and bar row.
inline ListWindow windowAt(int top, int row) {
    return ListWindow{static_cast<std::int16_t>(row), static_cast<std::int16_t>(top + row - 1),
                      static_cast<std::int16_t>(top), static_cast<std::int16_t>(top + 19)};
}

}  // namespace quill::testing
