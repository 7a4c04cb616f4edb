// SPDX-License-Identifier: MIT
#include "keyboard/key_decoder.h"

#include <algorithm>
#include <limits>

#include "keyboard/device_answer.h"
#include "keyboard/key_sequences.h"
#include "keyboard/mouse_report.h"
#include "keyboard/sequence_bytes.h"
#include "ports/utf8.h"

namespace quill {

namespace {

constexpr std::uint8_t bellByte = 0x07;
constexpr std::uint8_t cancelByte = 0x18;      // CAN
constexpr std::uint8_t substituteByte = 0x1A;  // SUB
constexpr std::uint8_t stringTerminator = 0x9C;
constexpr std::uint8_t escapeCode = 27;
constexpr std::string_view pasteEndMark = "\x1b[201~";

std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
    const auto most = std::numeric_limits<std::int64_t>::max();
    return a > most - b ? most : a + b;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs) {
    timeout(nowMs);
    if (bytes.empty()) {
        return;
    }
    // An answer's start held over a pause: a byte that cannot go on with it
    // was typed, and the start is settled as its key wait would have.
    if (mode_ == Mode::escape && holdsAnswerStart() &&
        nowMs >= saturatingSum(lastInputMs_, escapeWaitMs) &&
        !mayContinueAnswer(held(), byteAt(bytes, 0))) {
        settleHeld();
    }
    if (tailLength_ != 0 && nowMs >= saturatingSum(tailFromMs_, answerGapMs) &&
        mode_ != Mode::answerTail) {
        tailLength_ = 0;
    }
    lastInputMs_ = nowMs;
    for (char c : bytes) {
        processByte(static_cast<std::uint8_t>(c));
    }
}

MouseAction KeyDecoder::takeMouseAction() {
    return mouseActions_.take();
}

DeviceQuestion KeyDecoder::takeDeviceAnswer() {
    return answers_.take(DeviceQuestion::none);
}

std::uint8_t KeyDecoder::takeCode() {
    return codes_.take(0);
}

std::int64_t KeyDecoder::deadlineMs() const {
    if (!waitingForMore()) {
        return std::numeric_limits<std::int64_t>::max();
    }
    switch (mode_) {
        case Mode::paste:
            return saturatingSum(lastInputMs_, pasteWaitMs);
        case Mode::string:
        case Mode::stringEscape:
            return saturatingSum(lastInputMs_, stringWaitMs);
        default:
            break;
    }
    const std::int64_t keyDeadline = saturatingSum(lastInputMs_, escapeWaitMs);
    if (mode_ == Mode::answerTail || holdsAnswerStart()) {
        return std::max({keyDeadline, answersUntilMs_, saturatingSum(lastInputMs_, answerGapMs)});
    }
    return keyDeadline;
}

std::size_t KeyDecoder::answerStartHeld() const {
    if (!holdsAnswerStart()) {
        return 0;
    }
    return mode_ == Mode::discard ? 2 : std::min<std::size_t>(heldLength_, 2);
}

bool KeyDecoder::answerMayCome() const {
    return answersUntilMs_ > lastInputMs_ ||
           (answerTaken_ && lastInputMs_ < saturatingSum(lastAnswerMs_, answerGapMs));
}

bool KeyDecoder::holdsAnswerStart() const {
    if (!answerStartExpected_) {
        return false;
    }
    return mode_ == Mode::discard ? discardingAnswer_
                                  : mode_ == Mode::escape && mayBeAnswerStart(held());
}

void KeyDecoder::timeout(std::int64_t nowMs) {
    if ((afterCarriageReturn_ || afterLineFeed_) &&
        nowMs >= saturatingSum(carriageReturnMs_, escapeWaitMs)) {
        // a line feed or carriage return from now on was typed on its own
        afterCarriageReturn_ = afterLineFeed_ = false;
    }
    if (waitingForMore() && nowMs >= deadlineMs()) {
        settleHeld();
    }
}

void KeyDecoder::clear() {
    codes_.clear();
    mouseActions_.clear();
    answers_.clear();
    tailLength_ = 0;
    afterCarriageReturn_ = afterLineFeed_ = false;
    resetToGround();
}

bool KeyDecoder::addSequence(std::string_view bytes, std::uint8_t scan) {
    return added_.add(bytes, KeyMeaning::extended(scan));
}

bool KeyDecoder::addCharacterSequence(std::string_view bytes, std::uint8_t character) {
    return added_.add(bytes, KeyMeaning::character(character));
}

void KeyDecoder::processByte(std::uint8_t byte) {
    switch (mode_) {
        case Mode::ground:
            processGroundByte(byte);
            break;
        case Mode::escape:
            processEscapeByte(byte);
            break;
        case Mode::utf8:
            processUtf8Byte(byte);
            break;
        case Mode::paste:
            processPasteByte(byte);
            break;
        case Mode::discard:
            processDiscardedByte(byte);
            break;
        case Mode::string:
            processStringByte(byte);
            break;
        case Mode::stringEscape:
            processStringEscapeByte(byte);
            break;
        case Mode::answerTail:
            processAnswerTailByte(byte);
            break;
    }
}

void KeyDecoder::processGroundByte(std::uint8_t byte) {
    if (tailLength_ != 0) {
        mode_ = Mode::answerTail;
        processAnswerTailByte(byte);
        return;
    }
    const bool afterCarriageReturn = afterCarriageReturn_;
    const bool afterLineFeed = afterLineFeed_;
    afterCarriageReturn_ = byte == '\r';
    afterLineFeed_ = byte == '\n';
    carriageReturnMs_ = lastInputMs_;
    // The second half of a CR LF or CR NUL line end, or of a CR LF Enter,
    // which the raw mode turns into LF CR: one Enter. Both halves are then
    // spent, so a pair that follows is one Enter of its own.
    if ((afterCarriageReturn && (byte == '\n' || byte == 0)) || (afterLineFeed && byte == '\r')) {
        afterCarriageReturn_ = afterLineFeed_ = false;
        enterCameAsPair_ = true;
        return;
    }
    if (byte == '\r' || byte == '\n') {
        enterCameAsPair_ = false;
    }
    if (byte == escapeByte) {
        beginEscape();
    } else if (isUtf8Lead(byte)) {
        mode_ = Mode::utf8;
        hold(byte);
    } else if (sevenBitIntroducer(byte) != 0) {
        processEightBitControl(byte);
    } else if (byte >= 0x80) {
        emit(KeyMeaning::character(byte));
    } else {
        emit(characterMeaning(byte));
    }
}

void KeyDecoder::processEscapeByte(std::uint8_t byte) {
    hold(byte);
    const std::string_view sequence = held();
    if (const KeyMeaning* meaning = added_.find(sequence)) {
        const KeyMeaning found = *meaning;
        resetToGround();
        emit(found);
        return;
    }
    switch (escapeShape(sequence)) {
        case Shape::incomplete:
            if (heldLength_ == heldCapacity) {
                // Too long to be a key: skipped to its end, where it may turn
                // out to be a long device answer.
                const bool answer = mayBeDeviceAnswer(sequence);
                resetToGround();
                mode_ = Mode::discard;
                discardingAnswer_ = answer;
            }
            return;
        case Shape::complete:
            finishSequence(sequence);
            return;
        case Shape::escapeAlone:
            if (!added_.extends(sequence)) {
                replayAfterEscape();
            }
            return;
        case Shape::string:
            resetToGround();
            mode_ = Mode::string;
            processStringByte(byte);
            return;
        case Shape::broken:
            resetToGround();
            processByte(byte);
            return;
    }
}

void KeyDecoder::finishSequence(std::string_view sequence) {
    if (const DeviceQuestion answered = answeredQuestion(sequence);
        answered != DeviceQuestion::none) {
        resetToGround();
        noteDeviceAnswer(answered);
        return;
    }
    if (answerStartExpected_ && isCursorReport(sequence)) {
        resetToGround();
        noteDeviceAnswer(DeviceQuestion::status);
        return;
    }
    if (isMouseReport(sequence)) {
        const MouseAction action = mouseReportAction(sequence, lastInputMs_);
        resetToGround();
        if (acceptMouse_) {
            emitMouse(action);
        }
        return;
    }
    const bool pasteStarts = isPasteStart(sequence);
    const KeyMeaning meaning = escapeSequenceMeaning(sequence);
    resetToGround();
    if (pasteStarts) {
        mode_ = Mode::paste;
    } else {
        emit(meaning);
    }
}

// The held ESC began no sequence. With a printable byte it was Alt and that
// key, which nothing on the PC's side matches: both are dropped. Otherwise it
// was the Esc key: 27. Either way the bytes after are decoded as new input
// (they may start a sequence of their own).
void KeyDecoder::replayAfterEscape() {
    const std::array<char, heldCapacity> replay = held_;
    const std::size_t length = heldLength_;
    resetToGround();
    std::size_t next = 1;
    if (length > 1 && isPrintable(static_cast<std::uint8_t>(replay[1]))) {
        next = 2;
    } else {
        emit(KeyMeaning::character(escapeCode));
    }
    for (std::size_t i = next; i < length; ++i) {
        processByte(static_cast<std::uint8_t>(replay[i]));
    }
}

void KeyDecoder::processUtf8Byte(std::uint8_t byte) {
    const std::uint8_t lead = byteAt(held(), 0);
    if (!continuesUtf8(lead, heldLength_, byte)) {
        emitHeldBytes();
        resetToGround();
        if (isUtf8Continuation(byte)) {
            // One more byte of the malformed character (F4 90 is beyond
            // U+10FFFF), not an 8-bit control of its own.
            emit(KeyMeaning::character(byte));
        } else {
            processByte(byte);
        }
        return;
    }
    hold(byte);
    if (heldLength_ == utf8Length(lead)) {
        const std::uint32_t codePoint = decodeUtf8(held());
        resetToGround();
        if (sevenBitIntroducer(codePoint) != 0) {
            processEightBitControl(codePoint);
        } else {
            emit(characterMeaning(codePoint));
        }
    }
}

// An 8-bit control is the same as ESC and its 7-bit form: 0x9B is ESC [.
void KeyDecoder::processEightBitControl(std::uint32_t control) {
    beginEscape();
    processEscapeByte(sevenBitIntroducer(control));
}

// Nothing of a string is kept: it is only followed to its end. UTF-8 is
// followed too, so that a 0x9C inside a character (U+201C is E2 80 9C) does
// not end the string, while C2 9C, ST itself as UTF-8, does.
void KeyDecoder::processStringByte(std::uint8_t byte) {
    if (stringContinuations_ != 0 && isUtf8Continuation(byte)) {
        --stringContinuations_;
        if (stringAfterC2_ && byte == stringTerminator) {
            resetToGround();
            return;
        }
    } else {
        stringContinuations_ = 0;
        switch (byte) {
            case bellByte:
            case stringTerminator:
                resetToGround();
                return;
            case escapeByte:
                mode_ = Mode::stringEscape;
                return;
            case cancelByte:
            case substituteByte:
                resetToGround();
                processByte(byte);
                return;
            default:
                break;
        }
        if (isUtf8Lead(byte)) {
            stringContinuations_ = static_cast<std::uint8_t>(utf8Length(byte) - 1);
        }
    }
    stringAfterC2_ = byte == 0xC2;
}

// ESC \ is ST. Any other byte means the string ended without one and the ESC
// begins a sequence of its own.
void KeyDecoder::processStringEscapeByte(std::uint8_t byte) {
    resetToGround();
    if (byte == '\\') {
        return;
    }
    beginEscape();
    processEscapeByte(byte);
}

void KeyDecoder::processPasteByte(std::uint8_t byte) {
    if (byte == byteAt(pasteEndMark, pasteEndMatched_)) {
        if (++pasteEndMatched_ == pasteEndMark.size()) {
            resetToGround();
        }
    } else {
        pasteEndMatched_ = byte == escapeByte ? 1 : 0;
    }
}

void KeyDecoder::processDiscardedByte(std::uint8_t byte) {
    if (isSequenceBody(byte)) {
        discardingAnswer_ = discardingAnswer_ && isAnswerBody(byte);
        return;
    }
    const bool answer = discardingAnswer_ && byte == 'c';
    resetToGround();
    if (answer) {
        noteDeviceAnswer(DeviceQuestion::attributes);
    } else if (!isFinalByte(byte)) {
        processByte(byte);
    }
}

void KeyDecoder::noteDeviceAnswer(DeviceQuestion question) {
    answers_.push(question);  // dropped when answerCapacity wait
    answerTaken_ = true;
    lastAnswerMs_ = lastInputMs_;
}

// The bytes after an answer's start that was settled as a key (see
// Mode::answerTail): held while they may still end the answer, dropped once
// they do, and decoded afresh as soon as they cannot.
void KeyDecoder::processAnswerTailByte(std::uint8_t byte) {
    hold(byte);
    std::array<char, 2 * heldCapacity> whole{};
    std::copy_n(tail_.begin(), tailLength_, whole.begin());
    std::copy_n(held_.begin(), heldLength_,
                whole.begin() + static_cast<std::ptrdiff_t>(tailLength_));
    const std::string_view answer(whole.data(), tailLength_ + heldLength_);
    const DeviceQuestion answered =
        isCursorReport(answer) ? DeviceQuestion::status : answeredQuestion(answer);
    if (answered != DeviceQuestion::none) {
        tailLength_ = 0;
        resetToGround();
        noteDeviceAnswer(answered);
    } else if (!mayBeAnswerStart(answer) || heldLength_ == heldCapacity) {
        replayTail();
    }
}

void KeyDecoder::replayTail() {
    const std::array<char, heldCapacity> replay = held_;
    const std::size_t length = heldLength_;
    tailLength_ = 0;
    resetToGround();
    for (std::size_t i = 0; i < length; ++i) {
        processByte(static_cast<std::uint8_t>(replay[i]));
    }
}

// An answer's start settled as a key, or dropped as an unfinished sequence:
// its rest may still come, within answerGapMs.
void KeyDecoder::armTail() {
    tailLength_ = heldLength_;
    std::copy_n(held_.begin(), heldLength_, tail_.begin());
    tailFromMs_ = lastInputMs_;
}

void KeyDecoder::settleHeld() {
    switch (mode_) {
        case Mode::escape:
            if (mayBeAnswerStart(held())) {
                armTail();
            }
            if (escapeShape(held()) == Shape::escapeAlone || heldLength_ == 1) {
                replayAfterEscape();
            } else {
                resetToGround();  // an unfinished sequence: none of it was typed
            }
            break;
        case Mode::answerTail:
            replayTail();
            break;
        case Mode::utf8:
            emitHeldBytes();
            resetToGround();
            break;
        case Mode::ground:
        case Mode::paste:
        case Mode::discard:
        case Mode::string:
        case Mode::stringEscape:
            resetToGround();
            break;
    }
}

void KeyDecoder::emit(KeyMeaning meaning) {
    switch (meaning.kind) {
        case KeyMeaning::Kind::none:
            break;
        case KeyMeaning::Kind::character:
            codes_.push(meaning.code);
            break;
        case KeyMeaning::Kind::extended:
            if (freeCodeSpace() >= 2) {  // never a lone 0 without its scan code
                codes_.push(0);
                codes_.push(meaning.code);
            }
            break;
    }
}

// Codes and action go in together or not at all, so each mouseScanCode has
// its action.
void KeyDecoder::emitMouse(const MouseAction& action) {
    if (action.kind == MouseAction::Kind::none || freeCodeSpace() < 2 || mouseActions_.full()) {
        return;
    }
    codes_.push(0);
    codes_.push(mouseScanCode);
    mouseActions_.push(action);
}

void KeyDecoder::emitHeldBytes() {
    for (char c : held()) {
        emit(KeyMeaning::character(static_cast<std::uint8_t>(c)));
    }
}

// An ESC held for what follows; whether it may start an answer is settled
// now, by what was awaited when it came.
void KeyDecoder::beginEscape() {
    mode_ = Mode::escape;
    answerStartExpected_ = answerMayCome();
    hold(escapeByte);
}

void KeyDecoder::hold(std::uint8_t byte) {
    held_[heldLength_++] = static_cast<char>(byte);
}

void KeyDecoder::resetToGround() {
    mode_ = Mode::ground;
    heldLength_ = 0;
    pasteEndMatched_ = 0;
    discardingAnswer_ = false;
    stringContinuations_ = 0;
    stringAfterC2_ = false;
}

}  // namespace quill
