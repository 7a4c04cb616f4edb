// SPDX-License-Identifier: MIT
#include "keyboard/mouse_report.h"

#include "keyboard/key_sequences.h"
#include "keyboard/sequence_bytes.h"

namespace quill {

namespace {

bool isX10MouseReport(std::string_view sequence) {
    return sequence[1] == '[' && sequence[2] == 'M';
}

bool isSgrMouseReport(std::string_view sequence) {
    return sequence[1] == '[' && sequence[2] == '<' &&
           (sequence.back() == 'M' || sequence.back() == 'm');
}

// The button number of a report as both forms give it: the button in the
// low two bits (3 for a release in X10), Shift, Alt and Ctrl as 4, 8 and 16,
// motion as 32, the wheel from 64 and further buttons from 128.
MouseAction::Kind mouseKind(std::uint32_t button) {
    constexpr std::uint32_t modifierBits = 4 | 8 | 16;
    switch (button & ~modifierBits) {
        case 0:
            return MouseAction::Kind::press;
        case 64:
            return MouseAction::Kind::wheelUp;
        case 65:
            return MouseAction::Kind::wheelDown;
        default:
            return MouseAction::Kind::none;
    }
}

MouseAction mouseAction(std::uint32_t button, std::uint32_t column, std::uint32_t row,
                        std::int64_t nowMs) {
    if (column == 0 || row == 0) {
        return {};
    }
    return {mouseKind(button), static_cast<int>(column), static_cast<int>(row), nowMs};
}

// ESC [ M and three bytes, each 32 more than its number.
MouseAction x10MouseAction(std::string_view sequence, std::int64_t nowMs) {
    const auto number = [&](std::size_t index) -> std::uint32_t {
        const std::uint8_t byte = byteAt(sequence, index);
        return byte > 32 ? byte - 32u : 0u;
    };
    const std::uint8_t buttonByte = byteAt(sequence, 3);
    if (buttonByte < 32) {
        return {};
    }
    return mouseAction(buttonByte - 32u, number(4), number(5), nowMs);
}

// ESC [ < button ; column ; row, then M for a press or m for a release.
MouseAction sgrMouseAction(std::string_view sequence, std::int64_t nowMs) {
    const Parameters parameters = readParameters(sequenceBody(sequence, 3));
    if (!parameters.usable || sequence.back() == 'm') {
        return {};
    }
    const auto& values = parameters.values;
    return mouseAction(values[0], values[1], values[2], nowMs);
}

}  // namespace

bool isMouseReport(std::string_view sequence) {
    return isX10MouseReport(sequence) || isSgrMouseReport(sequence);
}

MouseAction mouseReportAction(std::string_view sequence, std::int64_t nowMs) {
    return isX10MouseReport(sequence) ? x10MouseAction(sequence, nowMs)
                                      : sgrMouseAction(sequence, nowMs);
}

}  // namespace quill
