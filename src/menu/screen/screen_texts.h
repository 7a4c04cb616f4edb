// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace quill {

// The fixed lines of the main screen, in code page 437 (201 ╔, 205 ═, 187 ╗,
// 186 ║, 200 ╚, 188 ╝). Each is exactly 80 characters.
extern const std::string_view menuLine;
extern const std::string_view titleLine;
extern const std::string_view topBorder;
extern const std::string_view sideLine;
extern const std::string_view bottomBorder;

}  // namespace quill
