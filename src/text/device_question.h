// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace quill {

// The questions the console asks the terminal after a frame, and so the
// answers the key decoder recognises: both are answered by every terminal of
// the VT100 family, in forms no key shares. They take turns, so that a
// terminal that answers twice is never taken to have answered the next one.
enum class DeviceQuestion : std::uint8_t {
    none,
    attributes,  // Primary Device Attributes: CSI c, answered CSI ? ... c
    status,      // Device Status Report: CSI 5 n, answered CSI 0 n
};

constexpr std::string_view questionBytes(DeviceQuestion question) {
    switch (question) {
        case DeviceQuestion::attributes:
            return "\x1b[c";
        case DeviceQuestion::status:
            return "\x1b[5n";
        case DeviceQuestion::none:
            break;
    }
    return {};
}

}  // namespace quill
