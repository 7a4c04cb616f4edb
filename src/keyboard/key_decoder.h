// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keyboard/added_sequences.h"
#include "keyboard/fixed_queue.h"
#include "keyboard/key_meaning.h"
#include "ports/console.h"
#include "text/device_question.h"

namespace quill {

// Turns the bytes a terminal sends into the codes a PC keyboard delivers: a
// typed character as its code page 437 code, an extended key as 0 followed by
// its scan code. It is fed bytes and the time they were read, and knows
// nothing of descriptors or clocks, so the same bytes split anywhere give the
// same codes. Bytes belong together (a burst) when each follows the one
// before within escapeWaitMs; the rules below that speak of bytes arriving
// together mean that, not one read, since a slow link may split what the
// terminal wrote at once.
//
// What it makes of its input:
// - CR, LF and the keypad's ESC O M are Enter (13). A line end of two bytes
//   arriving together is one Enter: CR LF, LF CR (a CR LF Enter through the
//   console's raw mode, which maps CR to LF and LF to CR) and CR NUL; each
//   byte of it typed later is a key of its own. Nothing learnt of earlier
//   line ends changes this: every terminal's Enter is an Enter. DEL
//   and BS are Backspace (8). NUL is Ctrl-@: 0 then 3, as the BIOS gives it.
//   Every other ASCII byte, Ctrl-C, Tab and Ctrl-L (12) included, is its own
//   code.
// - Well-formed UTF-8 is decoded; a character with a code page 437 glyph above
//   127 gives that code, any other is dropped (it has no code to give). Bytes
//   that are not well-formed UTF-8 pass as their own values, so a terminal
//   sending an 8-bit character set still reaches the menu; only the 8-bit
//   controls that begin a sequence or string (CSI 0x9B, SS3 0x8F, DCS 0x90,
//   OSC 0x9D, PM 0x9E, APC 0x9F, SOS 0x98), raw or as UTF-8 (C2 9B), stand
//   for their ESC forms (ESC [, ESC O, ESC P, ESC ], ESC ^, ESC _, ESC X).
// - Whole CSI (ESC [ ...final), Linux console (ESC [ [ x) and SS3 (ESC O x)
//   sequences are parsed in the forms of xterm in both cursor modes, tmux,
//   screen, rxvt, the Linux console, PuTTY and the VT220, plus the sequences
//   added from terminfo, which win over the built-in meanings. Modifier forms
//   count as the plain key, but for F1 to F4, which with Shift, Ctrl or Alt
//   give the PC's own codes (0 and 0x54, 0x5E or 0x68 for F1, and on), so
//   that a cursor report of row 1 (ESC [ 1 ; 2 R) is never F3. An unknown
//   sequence is dropped whole; so is a bracketed paste with its content, which we never ask for.
// - OSC, DCS, APC, PM and SOS strings are dropped whole, up to BEL or ST
//   (ESC \, 0x9C, or C2 9C). As in the DEC parser, CAN or SUB cancels one and
//   is then a key of its own, and an ESC other than the one of ST ends one and
//   begins a sequence. A string that never ends is skipped until stringWaitMs of quiet or
//   the next key sequence, however long; the bytes after either are decoded
//   afresh. Nothing of a string is kept.
// - Mouse reports, SGR (ESC [ < b ; x ; y M or m) and X10 (ESC [ M and three
//   bytes of 32 plus button, column, row), are dropped whole unless
//   acceptMouse(true); then a left-button press and the wheel give 0 and
//   mouseScanCode with a MouseAction, and releases, motion, the other buttons
//   and reports outside the screen's numbering (column or row 0) are dropped.
//   Shift, Alt and Ctrl held with a button count as the plain button.
// - The terminal's answers to the console's questions (device_question.h)
//   are no keys: ESC [ ? digits and semicolons c, however long, answers the
//   device attributes, ESC [ 0 n (or 3 n, a fault) the status, and while
//   an answer is expected (expectAnswersUntil) ESC [ row ; column R too.
//   None gives a code; takeDeviceAnswer reports each, in order.
// - A lone ESC is told from the start of a sequence by the wait escapeWaitMs
//   after the last byte: then it is Esc (27). A sequence still incomplete at
//   that point is dropped, never passed on as typed characters. ESC arriving
//   together with a printable byte that begins no sequence is Alt with that
//   key, which on the PC gave a code nothing in the menu matches: dropped.
//   ESC before any other byte (Enter, Backspace, a character above 127, a
//   second ESC that begins a key sequence) is Esc and then that byte, so no
//   keystroke is lost; ESC and a byte arriving apart are Esc and that byte.
class KeyDecoder {
  public:
    static constexpr std::int64_t escapeWaitMs = 30;
    // A paste we did not ask for is skipped until its end mark; this much quiet
    // ends it instead, should the end mark be lost.
    static constexpr std::int64_t pasteWaitMs = 500;
    // The same for a string with a lost ST, however long it has been: only
    // quiet, or a key sequence, ends it, so that no byte of its body is
    // taken for a key.
    static constexpr std::int64_t stringWaitMs = 500;
    // Codes waiting to be taken; see roomForBytes.
    static constexpr std::size_t codeCapacity = 256;
    // Each action waits with its two codes, so the actions never fill up
    // before the codes do.
    static constexpr std::size_t mouseCapacity = codeCapacity / 2;
    static constexpr std::size_t maxAddedSequences = AddedSequences::capacity;
    static constexpr std::size_t answerCapacity = 8;
    // The longest pause a link may put between two parts of an answer, and
    // how long after an answer its copy may come: a second, and a margin.
    static constexpr std::int64_t answerGapMs = 1100;

    // Decodes bytes read at nowMs. A wait that ran out by nowMs is settled
    // first, as timeout(nowMs) would. Codes that find the queue full are
    // dropped, an extended key always as a whole.
    void feed(std::string_view bytes, std::int64_t nowMs);

    bool hasCode() const { return !codes_.empty(); }
    // The oldest waiting code; 0 when none waits (call hasCode first).
    std::uint8_t takeCode();
    // The oldest waiting code, left waiting; 0 when none waits.
    std::uint8_t nextCode() const { return codes_.peek(0); }
    std::size_t freeCodeSpace() const { return codes_.freeSpace(); }
    // How many bytes the next feed may bring without a code being lost to a
    // full queue: a byte gives at most two codes, counting the bytes held.
    std::size_t roomForBytes() const {
        const std::size_t free = freeCodeSpace() / 2;
        return free > heldLength_ ? free - heldLength_ : 0;
    }

    // The question the oldest answer not yet taken answers; none when there
    // is none. Answers that find answerCapacity waiting are dropped.
    DeviceQuestion takeDeviceAnswer();
    // Until untilMs an answer of the terminal's may be on its way (0: none
    // is): what may be its start (ESC, ESC [, ESC [ ? 1 ;) waits for the rest
    // until then, however slowly it comes, and a cursor position report is
    // taken as the status answer, never as a key.
    void expectAnswersUntil(std::int64_t untilMs) { answersUntilMs_ = untilMs; }

    // How many bytes of what may be the start of an expected answer are
    // held (0: none); at most 2 are told apart (ESC, and ESC [ and more).
    std::size_t answerStartHeld() const;

    // True right after an LF gave Enter (within escapeWaitMs).
    bool justAfterLineFeed() const { return afterLineFeed_; }
    // Whether the last Enter came as two bytes (CR LF, LF CR or CR NUL), or
    // was told so (noteEnterCameAsPair): a program's line mode then takes
    // each such Enter as two line ends, and one may be left unread.
    bool lastEnterCameAsPair() const { return enterCameAsPair_; }
    void noteEnterCameAsPair() { enterCameAsPair_ = true; }

    // True while the start of a sequence (or a paste) is held for more bytes.
    bool waitingForMore() const { return mode_ != Mode::ground; }
    // When timeout should settle what is held; the greatest time when nothing is.
    std::int64_t deadlineMs() const;
    // Settles what is held once its deadline has come: a lone ESC gives 27, an
    // unfinished sequence or string is dropped, an unfinished UTF-8 character
    // gives its bytes, and ESC with the start of an added sequence that is not
    // ESC [ or ESC O (vt52's ESC ?) is Alt with its first byte, dropped, then
    // the rest of those bytes. Earlier it does nothing.
    void timeout(std::int64_t nowMs);

    // Drops waiting codes, mouse actions, device answers and whatever is held
    // (Ctrl-Break discards typed keys).
    void clear();

    // With mouse reports accepted, a left-button press or a wheel step gives
    // 0 and mouseScanCode, and takeMouseAction gives what it was, in order.
    // Otherwise (the default) every mouse report is dropped whole.
    void acceptMouse(bool accept) { acceptMouse_ = accept; }
    // The oldest mouse action not yet taken; Kind::none when there is none.
    // Taken as each mouseScanCode is taken, it is the action of that code.
    MouseAction takeMouseAction();

    // Adds a sequence that stands for the extended key with the scan code
    // scan, or, below, for a typed character. It must be ESC and 1 to
    // AddedSequences::maxLength - 1 printable bytes: a key string that is an
    // ordinary byte (some entries give DEL for Delete or BS for Left) would
    // take that byte from typing. Adding a sequence again changes its meaning.
    // False when refused or when the table is full.
    bool addSequence(std::string_view bytes, std::uint8_t scan);
    bool addCharacterSequence(std::string_view bytes, std::uint8_t character);

  private:
    enum class Mode : std::uint8_t {
        ground,
        escape,
        utf8,
        paste,
        discard,
        string,        // inside an OSC, DCS, APC, PM or SOS string
        stringEscape,  // an ESC in a string: ST if a backslash follows
        // The rest of an answer whose start was taken already, as Esc or as
        // an unfinished sequence, when a link split it further apart than
        // an answer's start is held: ESC, then [ ? 1 ; 2 c. Held while it
        // may still be one, and dropped whole; typed keys are decoded afresh.
        answerTail,
    };

    static constexpr std::size_t heldCapacity = 32;

    void processByte(std::uint8_t byte);
    void processGroundByte(std::uint8_t byte);
    void processEscapeByte(std::uint8_t byte);
    void processUtf8Byte(std::uint8_t byte);
    void processPasteByte(std::uint8_t byte);
    void processDiscardedByte(std::uint8_t byte);
    void processStringByte(std::uint8_t byte);
    void processStringEscapeByte(std::uint8_t byte);
    void processEightBitControl(std::uint32_t control);
    void processAnswerTailByte(std::uint8_t byte);
    void replayTail();
    void armTail();
    // Whether an answer may be on its way: one is expected, or one came
    // within answerGapMs and its copy may follow.
    bool answerMayCome() const;
    void finishSequence(std::string_view sequence);
    void replayAfterEscape();
    void settleHeld();

    void emit(KeyMeaning meaning);
    void emitMouse(const MouseAction& action);
    void emitHeldBytes();
    void noteDeviceAnswer(DeviceQuestion question);
    // True while what is held may be the start of an answer still expected.
    bool holdsAnswerStart() const;

    std::string_view held() const { return {held_.data(), heldLength_}; }
    void beginEscape();
    void hold(std::uint8_t byte);
    void resetToGround();

    FixedQueue<std::uint8_t, codeCapacity> codes_;

    std::array<char, heldCapacity> held_{};
    std::size_t heldLength_ = 0;
    Mode mode_ = Mode::ground;
    std::size_t pasteEndMatched_ = 0;
    bool discardingAnswer_ = false;         // the sequence skipped so far may be a device answer
    std::uint8_t stringContinuations_ = 0;  // of a UTF-8 character in a string
    bool stringAfterC2_ = false;            // C2 9C is ST as UTF-8
    bool afterCarriageReturn_ = false;
    bool afterLineFeed_ = false;
    bool enterCameAsPair_ = false;
    std::int64_t carriageReturnMs_ = 0;
    std::int64_t lastInputMs_ = 0;
    std::int64_t answersUntilMs_ = 0;
    bool answerStartExpected_ = false;  // the ESC held came while an answer may come
    bool answerTaken_ = false;
    std::int64_t lastAnswerMs_ = 0;
    std::array<char, heldCapacity> tail_{};  // the start taken, while its rest may come
    std::size_t tailLength_ = 0;
    std::int64_t tailFromMs_ = 0;

    AddedSequences added_;
    bool acceptMouse_ = false;
    FixedQueue<MouseAction, mouseCapacity> mouseActions_;
    FixedQueue<DeviceQuestion, answerCapacity> answers_;
};

}  // namespace quill
