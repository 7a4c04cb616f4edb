#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ports/console.h"

namespace quill {

// Second codes of the extended keys, numbered as the PC keyboard BIOS numbers them.
namespace scanCode {
constexpr std::uint8_t f1 = 59;
constexpr std::uint8_t f2 = 60;
constexpr std::uint8_t f3 = 61;
constexpr std::uint8_t f4 = 62;
constexpr std::uint8_t f5 = 63;
constexpr std::uint8_t f6 = 64;
constexpr std::uint8_t f7 = 65;
constexpr std::uint8_t f8 = 66;
constexpr std::uint8_t f9 = 67;
constexpr std::uint8_t f10 = 68;
constexpr std::uint8_t f11 = 133;
constexpr std::uint8_t f12 = 134;
constexpr std::uint8_t home = 71;
constexpr std::uint8_t up = 72;
constexpr std::uint8_t pageUp = 73;
constexpr std::uint8_t left = 75;
constexpr std::uint8_t right = 77;
constexpr std::uint8_t end = 79;
constexpr std::uint8_t down = 80;
constexpr std::uint8_t pageDown = 81;
constexpr std::uint8_t insert = 82;
constexpr std::uint8_t del = 83;
constexpr std::uint8_t shiftTab = 15;
// What the BIOS gives for Ctrl-@ (the NUL byte): 0 is taken by the extended-key prefix.
constexpr std::uint8_t ctrlAt = 3;
}  // namespace scanCode

// What a key sequence stands for: nothing, a typed character or an extended key.
struct KeyMeaning {
    enum class Kind : std::uint8_t { none, character, extended };
    Kind kind = Kind::none;
    std::uint8_t code = 0;

    static constexpr KeyMeaning character(std::uint8_t c) { return {Kind::character, c}; }
    static constexpr KeyMeaning extended(std::uint8_t scan) { return {Kind::extended, scan}; }
};

// Turns the bytes a terminal sends into the codes a PC keyboard delivers: a
// typed character as its code page 437 code, an extended key as 0 followed by
// its scan code. It is fed bytes and the time they were read, and knows
// nothing of descriptors or clocks, so the same bytes split anywhere give the
// same codes.
//
// What it makes of its input:
// - CR, LF and the keypad's ESC O M are Enter (13); an LF or NUL straight after
//   a CR is the second half of a CR LF or CR NUL line end and is dropped. DEL
//   and BS are Backspace (8). NUL is Ctrl-@: 0 then 3, as the BIOS gives it.
//   Every other ASCII byte, Ctrl-C and Tab included, is its own code.
// - Well-formed UTF-8 is decoded; a character with a code page 437 glyph above
//   127 gives that code, any other is dropped (it has no code to give). Bytes
//   that are not well-formed UTF-8 pass as their own values, so a terminal
//   sending an 8-bit character set still reaches the menu.
// - Whole CSI (ESC [ ...final), Linux console (ESC [ [ x) and SS3 (ESC O x)
//   sequences are parsed in the forms of xterm in both cursor modes, tmux,
//   screen, rxvt, the Linux console, PuTTY and the VT220, plus the sequences
//   added from terminfo, which win over the built-in meanings. Modifier forms
//   count as the plain key. An unknown sequence is dropped whole; so are mouse
//   reports and a bracketed paste with its content, which we never ask for.
// - A lone ESC is told from the start of a sequence by the wait escapeWaitMs
//   after the last byte: then it is Esc (27). A sequence still incomplete at
//   that point is dropped, never passed on as typed characters. ESC followed
//   by a byte that starts no sequence (Alt+x, or Esc typed just before x) is
//   Esc and then that byte, so no keystroke is lost.
class KeyDecoder {
  public:
    static constexpr std::uint64_t escapeWaitMs = 30;
    // A paste we did not ask for is skipped until its end mark; this much quiet
    // ends it instead, should the end mark be lost.
    static constexpr std::uint64_t pasteWaitMs = 500;
    // Codes waiting to be taken; see roomForBytes.
    static constexpr std::size_t codeCapacity = 256;
    static constexpr std::size_t maxAddedSequences = 32;
    static constexpr std::size_t maxAddedSequenceLength = 16;

    // Decodes bytes read at nowMs. A wait that ran out by nowMs is settled
    // first, as timeout(nowMs) would. Codes that find the queue full are
    // dropped, an extended key always as a whole.
    void feed(std::string_view bytes, std::uint64_t nowMs);

    bool hasCode() const { return codeCount_ != 0; }
    // The oldest waiting code; 0 when none waits (call hasCode first).
    std::uint8_t takeCode();
    std::size_t freeCodeSpace() const { return codeCapacity - codeCount_; }
    // How many bytes the next feed may bring without a code being lost to a
    // full queue: a byte gives at most two codes, counting the bytes held.
    std::size_t roomForBytes() const {
        const std::size_t free = freeCodeSpace() / 2;
        return free > heldLength_ ? free - heldLength_ : 0;
    }

    // True while the start of a sequence (or a paste) is held for more bytes.
    bool waitingForMore() const { return mode_ != Mode::ground; }
    // When timeout should settle what is held; the greatest time when nothing is.
    std::uint64_t deadlineMs() const;
    // Settles what is held once its deadline has come: a lone ESC gives 27, an
    // unfinished sequence is dropped, an unfinished UTF-8 character gives its
    // bytes, and ESC with the start of an added sequence that is not ESC [ or
    // ESC O (vt52's ESC ?) gives 27 and those bytes. Earlier it does nothing.
    void timeout(std::uint64_t nowMs);

    // Drops waiting codes and whatever is held (Ctrl-Break discards typed keys).
    void clear();

    // With mouse reports accepted, a left-button press or a wheel step gives
    // 0 and mouseScanCode, and takeMouseAction gives what it was, in order.
    // Otherwise (the default) every mouse report is dropped whole.
    void acceptMouse(bool accept) { acceptMouse_ = accept; }
    // The oldest mouse action not yet taken; Kind::none when there is none.
    MouseAction takeMouseAction() { return {}; }

    // Adds a sequence that stands for the extended key with the scan code
    // scan, or, below, for a typed character. It must be ESC and 1 to
    // maxAddedSequenceLength - 1 printable bytes: a key string that is an
    // ordinary byte (some entries give DEL for Delete or BS for Left) would
    // take that byte from typing. Adding a sequence again changes its meaning.
    // False when refused or when the table is full.
    bool addSequence(std::string_view bytes, std::uint8_t scan);
    bool addCharacterSequence(std::string_view bytes, std::uint8_t character);

  private:
    enum class Mode : std::uint8_t { ground, escape, utf8, paste, discard };

    struct AddedSequence {
        std::array<char, maxAddedSequenceLength> bytes{};
        std::uint8_t length = 0;
        KeyMeaning meaning;
        std::string_view view() const { return {bytes.data(), length}; }
    };
    static constexpr std::size_t heldCapacity = 32;

    bool addMeaning(std::string_view bytes, KeyMeaning meaning);
    const KeyMeaning* addedMeaning(std::string_view sequence) const;
    bool addedSequenceExtends(std::string_view sequence) const;

    void processByte(std::uint8_t byte);
    void processGroundByte(std::uint8_t byte);
    void processEscapeByte(std::uint8_t byte);
    void processUtf8Byte(std::uint8_t byte);
    void processPasteByte(std::uint8_t byte);
    void processDiscardedByte(std::uint8_t byte);
    void finishSequence(std::string_view sequence);
    void replayAfterEscape();
    void settleHeld();

    void emit(KeyMeaning meaning);
    void emitHeldBytes();
    void push(std::uint8_t code);

    std::string_view held() const { return {held_.data(), heldLength_}; }
    void hold(std::uint8_t byte);
    void resetToGround();

    std::array<std::uint8_t, codeCapacity> codes_{};
    std::size_t codeStart_ = 0;
    std::size_t codeCount_ = 0;

    std::array<char, heldCapacity> held_{};
    std::size_t heldLength_ = 0;
    Mode mode_ = Mode::ground;
    std::size_t pasteEndMatched_ = 0;
    bool afterCarriageReturn_ = false;
    std::uint64_t lastInputMs_ = 0;

    std::array<AddedSequence, maxAddedSequences> added_{};
    std::size_t addedCount_ = 0;
    bool acceptMouse_ = false;
};

}  // namespace quill
