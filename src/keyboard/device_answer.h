#pragma once

#include <cstdint>
#include <string_view>

#include "console/device_question.h"

namespace quill {

// The terminal's answers to the console's questions, told from keys: ESC [ ?
// digits and semicolons c answers the device attributes, ESC [ 0 n (or 3 n,
// a fault) the status.

// Digits and semicolons: the parameters of a device attributes answer.
constexpr bool isAnswerBody(std::uint8_t byte) {
    return (byte >= '0' && byte <= '9') || byte == ';';
}

// ESC [ ? and parameters so far, with nothing that no answer holds.
bool mayBeDeviceAnswer(std::string_view sequence);

// The question a whole sequence answers; none when it answers none.
DeviceQuestion answeredQuestion(std::string_view sequence);

}  // namespace quill
