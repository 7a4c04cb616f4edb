// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/key_decoder.h"

namespace quill::testing {

// The key decoder's tests: cases of bytes and the codes and mouse actions
// they decode to, each fed whole, split in two at every point and byte by
// byte, since the bytes of one read may end anywhere.

using Codes = std::vector<int>;  // int, so that a failure prints numbers
using Prepare = std::function<void(KeyDecoder&)>;

constexpr std::int64_t startMs = 1000;

Codes takeAll(KeyDecoder& decoder);

inline Codes key(std::uint8_t scan) {
    return {0, scan};
}

Codes join(std::initializer_list<Codes> parts);

// A mouse action as the tables write it; every case is fed at startMs.
struct Action {
    MouseAction::Kind kind;
    int column;
    int row;
    bool operator==(const Action&) const = default;
};
using Actions = std::vector<Action>;

void PrintTo(const Action& action, std::ostream* out);

// The actions waiting, each checked to carry the time startMs.
Actions takeAllActions(KeyDecoder& decoder);

struct Case {
    std::string_view label;
    std::string_view bytes;
    Codes codes;
    Actions actions = {};
};

// What is left held at the end of a case: nothing, or something that the
// case settles by letting its wait run out (a lone ESC, a string opening).
enum class End { complete, settled };

struct Decoded {
    Codes codes;
    Actions actions;
    bool waiting = false;
    std::vector<DeviceQuestion> answered;
};

// A new decoder, prepared, fed the parts in order, all at startMs.
Decoded decodeInParts(const Prepare& prepare, const std::vector<std::string_view>& parts,
                      End ending);

// Each case must decode the same fed whole, split in two at every point, and
// one byte at a time. All parts are read at the same moment: they arrive
// together, as one burst.
void expectDecodes(const Case& c, const Prepare& prepare = {}, End ending = End::complete);
void expectAllDecode(const std::vector<Case>& cases, const Prepare& prepare = {},
                     End ending = End::complete);

inline const Codes up = key(scanCode::up);
inline const Codes down = key(scanCode::down);
inline const Codes left = key(scanCode::left);
inline const Codes right = key(scanCode::right);
inline const Codes home = key(scanCode::home);
inline const Codes end = key(scanCode::end);
inline const Codes pageUp = key(scanCode::pageUp);
inline const Codes pageDown = key(scanCode::pageDown);
inline const Codes insert = key(scanCode::insert);
inline const Codes del = key(scanCode::del);
inline const Codes f1 = key(scanCode::f1);
inline const Codes f2 = key(scanCode::f2);
inline const Codes f3 = key(scanCode::f3);
inline const Codes f4 = key(scanCode::f4);
inline const Codes f5 = key(scanCode::f5);
// F1 to F4 (n 1 to 4) held with Shift, Ctrl or Alt.
inline Codes shiftF(int n) {
    return key(static_cast<std::uint8_t>(scanCode::shiftF1 + n - 1));
}
inline Codes ctrlF(int n) {
    return key(static_cast<std::uint8_t>(scanCode::ctrlF1 + n - 1));
}
inline Codes altF(int n) {
    return key(static_cast<std::uint8_t>(scanCode::altF1 + n - 1));
}
inline const Codes mouse = key(mouseScanCode);

}  // namespace quill::testing
