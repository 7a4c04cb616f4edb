// Feeds arbitrary bytes to the key decoder in arbitrary pieces at advancing
// times, and checks what must hold whatever a terminal sends: the same bytes
// decode alike however they are split, an extended key never loses its scan
// code, no byte gives more than two codes, and every wait ends at its deadline.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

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

void drainInto(KeyDecoder& decoder, std::vector<std::uint8_t>& codes) {
    while (decoder.hasCode()) {
        const std::uint8_t code = decoder.takeCode();
        codes.push_back(code);
        if (code == 0) {
            require(decoder.hasCode());  // the scan code came with it
            codes.push_back(decoder.takeCode());
        }
    }
}

void settle(KeyDecoder& decoder) {
    if (decoder.waitingForMore()) {
        decoder.timeout(decoder.deadlineMs());
        require(!decoder.waitingForMore());
    }
}

struct Piece {
    std::string_view bytes;
    std::uint64_t advanceMs;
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
                      static_cast<std::uint64_t>(control >> 4) * 7,
                      (control & 0x40) == 0,
                      (control & 0xF0) == 0xF0};
    data += length;
    size -= length;
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeyDecoder whole;
    KeyDecoder byteByByte;
    addTerminfoLikeSequences(whole);
    addTerminfoLikeSequences(byteByByte);
    std::vector<std::uint8_t> wholeCodes;
    std::vector<std::uint8_t> singleCodes;
    std::uint64_t nowMs = 0;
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
            drainInto(whole, wholeCodes);
            drainInto(byteByByte, singleCodes);
            require(wholeCodes == singleCodes);
        }
    }
    settle(whole);
    settle(byteByByte);
    drainInto(whole, wholeCodes);
    drainInto(byteByByte, singleCodes);
    require(wholeCodes == singleCodes);
    require(wholeCodes.size() <= 2 * bytesFed);

    whole.clear();
    require(!whole.hasCode() && !whole.waitingForMore());
    return 0;
}
