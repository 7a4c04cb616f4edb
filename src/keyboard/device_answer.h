// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "text/device_question.h"

namespace quill {

// The terminal's answers to the console's questions, told from keys: ESC [ ?
// digits and semicolons c answers the device attributes, ESC [ 0 n (or 3 n,
// a fault) the status, and so does a cursor position report while an answer
// is awaited.

// Digits and semicolons: the parameters of a device attributes answer.
constexpr bool isAnswerBody(std::uint8_t byte) {
    return (byte >= '0' && byte <= '9') || byte == ';';
}

// ESC [ ? and parameters so far, with nothing that no answer holds.
bool mayBeDeviceAnswer(std::string_view sequence);

// The question a whole sequence answers; none when it answers none.
DeviceQuestion answeredQuestion(std::string_view sequence);

// ESC [ row ; column R: the cursor position report some terminals give for
// the status question. Its row 1 form is also a modified F3 (ESC [ 1 ; 2 R,
// Shift-F3), which gives the PC's code for that, one the menu ignores.
bool isCursorReport(std::string_view sequence);

// ESC, ESC [, ESC [ ? and parameters so far: what an answer, split on its
// way, may have brought so far.
bool mayBeAnswerStart(std::string_view sequence);

// Whether next, after the start of an answer, may belong to it.
bool mayContinueAnswer(std::string_view start, std::uint8_t next);

}  // namespace quill
