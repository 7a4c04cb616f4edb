// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "ports/console.h"

namespace quill {

// Mouse reports in both forms terminals send: X10 (ESC [ M and three bytes of
// 32 plus button, column, row) and SGR (ESC [ < button ; column ; row, then M
// for a press or m for a release).

// Whether a whole control sequence is a mouse report, of either form.
bool isMouseReport(std::string_view sequence);

// What a mouse report did, at nowMs: a left-button press or a wheel step,
// with Shift, Alt and Ctrl ignored. Kind::none for releases, motion, the other
// buttons and reports outside the screen's numbering (column or row 0).
MouseAction mouseReportAction(std::string_view sequence, std::int64_t nowMs);

}  // namespace quill
