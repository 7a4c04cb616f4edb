// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "ports/console.h"

namespace quill {

// The transfer program's name as the user knows it.
inline constexpr std::string_view transferProgramName = "VGS.EXE";
// The first of the three rows a notice's frame stands on.
inline constexpr int noticeRow = 11;

// Tells why the transfer program could not be started, in a frame as the
// start-up notices have ("VGS.EXE: Permission denied"), centred on rows 11 to
// 13 in the colours in force, and waits for a key, which it takes (both codes
// of an extended key), so that the key does nothing else.
void showStartFailureNotice(Console& console, std::string_view reason);

}  // namespace quill
