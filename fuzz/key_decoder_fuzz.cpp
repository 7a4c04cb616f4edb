// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the key decoder in arbitrary pieces at advancing
// times, with mouse reports accepted or not as the first byte says, and
// checks what must hold whatever a terminal sends: the same bytes decode alike
// however they are split, an extended key never loses its scan code, each
// mouse code has its action (and there is none unless accepted), no byte
// gives more than two codes, and every wait ends at its deadline.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "keyboard/key_decoder.h"

namespace {

using quill::KeyDecoder;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Entries of the kinds terminfo gives, so that the added-sequence paths run too.
void addTerminfoLikeSequences(KeyDecoder& decoder) {
    decoder.addSequence("\033A", quill::scanCode::up);
    decoder.addSequence("\033P", quill::scanCode::f1);
    decoder.addSequence("\033?t", quill::scanCode::f5);
    decoder.addSequence("\033[M", quill::scanCode::f1);
    decoder.addSequence("\033[224z", quill::scanCode::f2);
    decoder.addSequence("\033[9", quill::scanCode::del);
    decoder.addCharacterSequence("\033[99~", 13);
}

struct Decoded {
    std::vector<std::uint8_t> codes;
    std::vector<quill::MouseAction> actions;
};

bool sameActions(const std::vector<quill::MouseAction>& a,
                 const std::vector<quill::MouseAction>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].column != b[i].column || a[i].row != b[i].row ||
            a[i].timeMs != b[i].timeMs) {
            return false;
        }
    }
    return true;
}

void drainInto(KeyDecoder& decoder, Decoded& decoded, bool mouseAccepted, std::int64_t nowMs) {
    while (decoder.hasCode()) {
        const std::uint8_t code = decoder.takeCode();
        decoded.codes.push_back(code);
        if (code != 0) {
            continue;
        }
        require(decoder.hasCode());  // the scan code came with it
        const std::uint8_t scan = decoder.takeCode();
        decoded.codes.push_back(scan);
        if (scan == quill::mouseScanCode) {
            require(mouseAccepted);
            const quill::MouseAction action = decoder.takeMouseAction();
            require(action.kind != quill::MouseAction::Kind::none);
            require(action.column >= 1 && action.row >= 1 && action.timeMs <= nowMs);
            decoded.actions.push_back(action);
        }
    }
    require(decoder.takeMouseAction().kind == quill::MouseAction::Kind::none);
}

void settle(KeyDecoder& decoder) {
    if (decoder.waitingForMore()) {
        decoder.timeout(decoder.deadlineMs());
        require(!decoder.waitingForMore());
    }
}

struct Piece {
    std::string_view bytes;
    std::int64_t advanceMs;
    bool drain;
    bool settle;
};

// Each piece: a control byte (length in the low nibble, time step and
// actions in the high one), then that many input bytes.
Piece nextPiece(const std::uint8_t*& data, std::size_t& size) {
    const std::uint8_t control = *data++;
    --size;
    std::size_t length = control & 0x0F;
    length = length > size ? size : length;
    const Piece piece{{reinterpret_cast<const char*>(data), length},
                      static_cast<std::int64_t>(control >> 4) * 7,
                      (control & 0x40) == 0,
                      (control & 0xF0) == 0xF0};
    data += length;
    size -= length;
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool mouseAccepted = (*data++ & 1) != 0;
    --size;
    KeyDecoder whole;
    KeyDecoder byteByByte;
    addTerminfoLikeSequences(whole);
    addTerminfoLikeSequences(byteByByte);
    whole.acceptMouse(mouseAccepted);
    byteByByte.acceptMouse(mouseAccepted);
    Decoded wholeDecoded;
    Decoded singleDecoded;
    std::int64_t nowMs = 0;
    std::size_t bytesFed = 0;

    while (size > 0) {
        const Piece piece = nextPiece(data, size);
        nowMs += piece.advanceMs;
        whole.feed(piece.bytes, nowMs);
        byteByByte.feed({}, nowMs);  // settles a wait that ran out, as any feed does
        for (char byte : piece.bytes) {
            byteByByte.feed(std::string_view(&byte, 1), nowMs);
        }
        bytesFed += piece.bytes.size();
        require(whole.waitingForMore() == byteByByte.waitingForMore());
        require(!whole.waitingForMore() || whole.deadlineMs() > nowMs);
        if (piece.settle) {
            settle(whole);
            settle(byteByByte);
        }
        if (piece.drain) {
            drainInto(whole, wholeDecoded, mouseAccepted, nowMs);
            drainInto(byteByByte, singleDecoded, mouseAccepted, nowMs);
            require(wholeDecoded.codes == singleDecoded.codes);
            require(sameActions(wholeDecoded.actions, singleDecoded.actions));
        }
    }
    settle(whole);
    settle(byteByByte);
    drainInto(whole, wholeDecoded, mouseAccepted, nowMs);
    drainInto(byteByByte, singleDecoded, mouseAccepted, nowMs);
    require(wholeDecoded.codes == singleDecoded.codes);
    require(sameActions(wholeDecoded.actions, singleDecoded.actions));
    require(wholeDecoded.codes.size() <= 2 * bytesFed);

    whole.clear();
    require(!whole.hasCode() && !whole.waitingForMore());
    require(whole.takeMouseAction().kind == quill::MouseAction::Kind::none);
    return 0;
}
