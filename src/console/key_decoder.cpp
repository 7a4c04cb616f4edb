#include "console/key_decoder.h"

#include <limits>

#include "console/cp437.h"

namespace quill {

namespace {

constexpr std::uint8_t escapeByte = 0x1B;
constexpr std::uint8_t bellByte = 0x07;
constexpr std::uint8_t cancelByte = 0x18;      // CAN
constexpr std::uint8_t substituteByte = 0x1A;  // SUB
constexpr std::uint8_t stringTerminator = 0x9C;
constexpr std::uint8_t escapeCode = 27;
constexpr std::uint8_t backspaceCode = 8;
constexpr std::uint8_t tabCode = 9;
constexpr std::string_view pasteEndMark = "\x1b[201~";
constexpr std::uint32_t pasteStartParameter = 200;
// xterm's modifyOtherKeys form: CSI 27 ; modifiers ; character ~
constexpr std::uint32_t otherKeyParameter = 27;
constexpr std::uint32_t parameterLimit = 0xFFFF;

std::uint8_t byteAt(std::string_view text, std::size_t index) {
    return static_cast<std::uint8_t>(text[index]);
}

bool isPrintable(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E;
}
// Parameter and intermediate bytes of a control sequence.
bool isSequenceBody(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}
bool isFinalByte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool isPrivateMarker(std::uint8_t byte) {
    return byte >= 0x3C && byte <= 0x3F;
}
bool isUtf8Lead(std::uint8_t byte) {
    return byte >= 0xC2 && byte <= 0xF4;
}
bool isUtf8Continuation(std::uint8_t byte) {
    return byte >= 0x80 && byte <= 0xBF;
}
// The bytes after ESC that open a string: OSC, DCS, APC, PM and SOS.
bool opensString(std::uint8_t byte) {
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// The byte after ESC in the 7-bit form of an 8-bit control that begins a
// sequence or a string; 0 for the other controls, which begin nothing.
std::uint8_t sevenBitIntroducer(std::uint32_t control) {
    switch (control) {
        case 0x8F:  // SS3
            return 'O';
        case 0x90:  // DCS
            return 'P';
        case 0x98:  // SOS
            return 'X';
        case 0x9B:  // CSI
            return '[';
        case 0x9D:  // OSC
            return ']';
        case 0x9E:  // PM
            return '^';
        case 0x9F:  // APC
            return '_';
        default:
            return 0;
    }
}

std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b) {
    const auto most = std::numeric_limits<std::uint64_t>::max();
    return a > most - b ? most : a + b;
}

// A character as the keyboard gives it: the ASCII keys with their PC codes,
// above 127 the code page 437 code of the glyph, or nothing when there is none.
KeyMeaning characterMeaning(std::uint32_t codePoint) {
    switch (codePoint) {
        case 0x00:
            return KeyMeaning::extended(scanCode::ctrlAt);
        case '\n':
            return KeyMeaning::character(enterKeyCode);
        case 0x7F:
            return KeyMeaning::character(backspaceCode);
        default:
            break;
    }
    if (codePoint < 0x80) {
        return KeyMeaning::character(static_cast<std::uint8_t>(codePoint));
    }
    const std::uint8_t code = cp437UpperFromUnicode(codePoint);
    return code != 0 ? KeyMeaning::character(code) : KeyMeaning{};
}

// How far a held escape sequence has got.
enum class Shape {
    incomplete,   // more bytes needed
    complete,     // the held bytes are one whole sequence
    escapeAlone,  // ESC and a byte that begins no sequence: Alt or Esc, then the rest
    string,       // the opening of a string and its first byte
    broken,       // the last byte cannot belong to the sequence held before it
};

Shape controlSequenceShape(std::string_view sequence) {
    const std::size_t length = sequence.size();
    if (length == 2) {
        return Shape::incomplete;
    }
    const std::uint8_t last = byteAt(sequence, length - 1);
    if (sequence[2] == '[') {  // the Linux console's ESC [ [ letter
        if (length == 3) {
            return Shape::incomplete;
        }
        return isPrintable(last) ? Shape::complete : Shape::broken;
    }
    if (sequence[2] == 'M') {  // an X10 mouse report: three bytes of any value follow
        return length < 6 ? Shape::incomplete : Shape::complete;
    }
    // rxvt ends Shift forms of the ~ keys with $ (ESC [ 5 $), a byte that is
    // otherwise an intermediate; reports that use $ so start with a private marker.
    if (isFinalByte(last) || (last == '$' && !isPrivateMarker(byteAt(sequence, 2)))) {
        return Shape::complete;
    }
    return isSequenceBody(last) ? Shape::incomplete : Shape::broken;
}

Shape singleShiftShape(std::string_view sequence) {
    if (sequence.size() == 2) {
        return Shape::incomplete;
    }
    const std::uint8_t last = byteAt(sequence, sequence.size() - 1);
    if (last >= 0x30 && last <= 0x3F) {  // the modifier digits of ESC O 5 P
        return Shape::incomplete;
    }
    return isPrintable(last) ? Shape::complete : Shape::broken;
}

Shape escapeShape(std::string_view sequence) {
    if (sequence.size() == 1) {
        return Shape::incomplete;
    }
    switch (sequence[1]) {
        case '[':
            return controlSequenceShape(sequence);
        case 'O':
            return singleShiftShape(sequence);
        default:
            break;
    }
    if (opensString(byteAt(sequence, 1))) {
        return sequence.size() == 2 ? Shape::incomplete : Shape::string;
    }
    return Shape::escapeAlone;
}

// The numbers of a control sequence; only the first three matter to any key.
struct Parameters {
    std::array<std::uint32_t, 3> values{};
    bool usable = true;  // false with a private marker or intermediate bytes
};

Parameters readParameters(std::string_view body) {
    Parameters parameters;
    if (!body.empty() && isPrivateMarker(byteAt(body, 0))) {
        parameters.usable = false;
        return parameters;
    }
    std::size_t index = 0;
    bool inSubParameter = false;  // kitty's 97:65 alternate-key fields
    for (char c : body) {
        if (c >= '0' && c <= '9') {
            if (!inSubParameter && index < parameters.values.size()) {
                auto& value = parameters.values[index];
                value = value * 10 + static_cast<std::uint32_t>(c - '0');
                value = value > parameterLimit ? parameterLimit : value;
            }
        } else if (c == ';') {
            ++index;
            inSubParameter = false;
        } else if (c == ':') {
            inSubParameter = true;
        } else {
            parameters.usable = false;
        }
    }
    return parameters;
}

// The VT220 numbering of ESC [ n ~, which xterm, rxvt, the Linux console,
// tmux and PuTTY all follow; 1/4 and 7/8 are the two Home/End pairs in use.
KeyMeaning numberedKeyMeaning(std::uint32_t number) {
    switch (number) {
        case 1:
        case 7:
            return KeyMeaning::extended(scanCode::home);
        case 2:
            return KeyMeaning::extended(scanCode::insert);
        case 3:
            return KeyMeaning::extended(scanCode::del);
        case 4:
        case 8:
            return KeyMeaning::extended(scanCode::end);
        case 5:
            return KeyMeaning::extended(scanCode::pageUp);
        case 6:
            return KeyMeaning::extended(scanCode::pageDown);
        case 23:
            return KeyMeaning::extended(scanCode::f11);
        case 24:
            return KeyMeaning::extended(scanCode::f12);
        default:
            break;
    }
    if (number >= 11 && number <= 15) {  // F1-F5; 16 was never assigned
        return KeyMeaning::extended(static_cast<std::uint8_t>(scanCode::f1 + number - 11));
    }
    if (number >= 17 && number <= 21) {
        return KeyMeaning::extended(static_cast<std::uint8_t>(scanCode::f6 + number - 17));
    }
    return {};
}

// Keys named by a final letter, in ESC [ and ESC O forms alike; the
// lower-case arrows are rxvt's Shift (ESC [ a) and Ctrl (ESC O a) forms.
KeyMeaning letterKeyMeaning(char letter) {
    switch (letter) {
        case 'A':
        case 'a':
            return KeyMeaning::extended(scanCode::up);
        case 'B':
        case 'b':
            return KeyMeaning::extended(scanCode::down);
        case 'C':
        case 'c':
            return KeyMeaning::extended(scanCode::right);
        case 'D':
        case 'd':
            return KeyMeaning::extended(scanCode::left);
        case 'H':
            return KeyMeaning::extended(scanCode::home);
        case 'F':
            return KeyMeaning::extended(scanCode::end);
        case 'P':
            return KeyMeaning::extended(scanCode::f1);
        case 'Q':
            return KeyMeaning::extended(scanCode::f2);
        case 'R':
            return KeyMeaning::extended(scanCode::f3);
        case 'S':
            return KeyMeaning::extended(scanCode::f4);
        default:
            return {};
    }
}

KeyMeaning controlSequenceMeaning(std::string_view sequence) {
    const char final = sequence.back();
    const Parameters parameters = readParameters(sequence.substr(2, sequence.size() - 3));
    if (!parameters.usable) {
        return {};
    }
    const std::uint32_t first = parameters.values[0];
    switch (final) {
        case '~':
            if (first == otherKeyParameter) {
                return characterMeaning(parameters.values[2]);
            }
            return numberedKeyMeaning(first);
        case '^':  // rxvt's Ctrl, Ctrl+Shift and Shift forms of the ~ keys
        case '@':
        case '$':
            return numberedKeyMeaning(first);
        case 'u':  // the fixterms/kitty form: CSI character ; modifiers u
            return characterMeaning(first);
        case 'Z':
            return KeyMeaning::extended(scanCode::shiftTab);
        default:
            return letterKeyMeaning(final);
    }
}

KeyMeaning linuxConsoleMeaning(char letter) {
    if (letter >= 'A' && letter <= 'E') {
        return KeyMeaning::extended(static_cast<std::uint8_t>(scanCode::f1 + (letter - 'A')));
    }
    return {};
}

// ESC O x: the application-mode cursor keys and keypad, VT100 PF1-PF4, and
// PuTTY's VT100+ function keys, which go on from ESC O T (F5) to ESC O [ (F12).
KeyMeaning singleShiftMeaning(char final) {
    if (final >= 'T' && final <= 'Y') {
        return KeyMeaning::extended(static_cast<std::uint8_t>(scanCode::f5 + (final - 'T')));
    }
    if (final >= 'p' && final <= 'y') {  // keypad digits
        return KeyMeaning::character(static_cast<std::uint8_t>('0' + (final - 'p')));
    }
    switch (final) {
        case 'Z':
            return KeyMeaning::extended(scanCode::f11);
        case '[':
            return KeyMeaning::extended(scanCode::f12);
        case 'M':
            return KeyMeaning::character(enterKeyCode);
        case 'I':
            return KeyMeaning::character(tabCode);
        case 'j':
            return KeyMeaning::character('*');
        case 'k':
            return KeyMeaning::character('+');
        case 'l':
            return KeyMeaning::character(',');
        case 'm':
            return KeyMeaning::character('-');
        case 'n':
            return KeyMeaning::character('.');
        case 'o':
            return KeyMeaning::character('/');
        default:
            return letterKeyMeaning(final);
    }
}

KeyMeaning escapeSequenceMeaning(std::string_view sequence) {
    if (sequence[1] == 'O') {
        return singleShiftMeaning(sequence.back());
    }
    if (sequence[2] == '[') {
        return linuxConsoleMeaning(sequence[3]);
    }
    return controlSequenceMeaning(sequence);
}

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
                        std::uint64_t nowMs) {
    if (column == 0 || row == 0) {
        return {};
    }
    return {mouseKind(button), static_cast<int>(column), static_cast<int>(row), nowMs};
}

// ESC [ M and three bytes, each 32 more than its number.
MouseAction x10MouseAction(std::string_view sequence, std::uint64_t nowMs) {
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
MouseAction sgrMouseAction(std::string_view sequence, std::uint64_t nowMs) {
    const Parameters parameters = readParameters(sequence.substr(3, sequence.size() - 4));
    if (!parameters.usable || sequence.back() == 'm') {
        return {};
    }
    const auto& values = parameters.values;
    return mouseAction(values[0], values[1], values[2], nowMs);
}

// Digits and semicolons: the parameters of a device attributes answer.
bool isAnswerBody(std::uint8_t byte) {
    return (byte >= '0' && byte <= '9') || byte == ';';
}

// ESC [ ? and parameters so far, with nothing that no answer holds.
bool mayBeDeviceAnswer(std::string_view sequence) {
    if (sequence.size() < 3 || sequence[1] != '[' || sequence[2] != '?') {
        return false;
    }
    for (std::size_t i = 3; i < sequence.size(); ++i) {
        if (!isAnswerBody(byteAt(sequence, i))) {
            return false;
        }
    }
    return true;
}

// The question a whole sequence answers: ESC [ ? 6 2 ; 2 2 c and the like
// answer CSI c, ESC [ 0 n and ESC [ 3 n CSI 5 n.
DeviceQuestion answeredQuestion(std::string_view sequence) {
    if (sequence.back() == 'c' && mayBeDeviceAnswer(sequence.substr(0, sequence.size() - 1))) {
        return DeviceQuestion::attributes;
    }
    if (sequence == "\x1b[0n" || sequence == "\x1b[3n") {
        return DeviceQuestion::status;
    }
    return DeviceQuestion::none;
}

bool isPasteStart(std::string_view sequence) {
    if (sequence[1] != '[' || sequence.back() != '~') {
        return false;
    }
    const Parameters parameters = readParameters(sequence.substr(2, sequence.size() - 3));
    return parameters.usable && parameters.values[0] == pasteStartParameter;
}

std::size_t utf8Length(std::uint8_t lead) {
    if (lead < 0xE0) {
        return 2;
    }
    return lead < 0xF0 ? 3 : 4;
}

// Continuation bytes, with the narrower second byte that rules out overlong
// forms, surrogates and code points above U+10FFFF.
bool continuesUtf8(std::uint8_t lead, std::size_t position, std::uint8_t byte) {
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (position == 1) {
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        } else if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    }
    return byte >= low && byte <= high;
}

std::uint32_t decodeUtf8(std::string_view bytes) {
    const std::uint8_t leadMasks[] = {0, 0, 0x1F, 0x0F, 0x07};
    std::uint32_t codePoint = byteAt(bytes, 0) & leadMasks[bytes.size()];
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        codePoint = (codePoint << 6) | (byteAt(bytes, i) & 0x3Fu);
    }
    return codePoint;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::uint64_t nowMs) {
    timeout(nowMs);
    if (bytes.empty()) {
        return;
    }
    lastInputMs_ = nowMs;
    for (char c : bytes) {
        processByte(static_cast<std::uint8_t>(c));
    }
}

MouseAction KeyDecoder::takeMouseAction() {
    if (mouseCount_ == 0) {
        return {};
    }
    const MouseAction action = mouseActions_[mouseStart_];
    mouseStart_ = (mouseStart_ + 1) % mouseCapacity;
    --mouseCount_;
    return action;
}

DeviceQuestion KeyDecoder::takeDeviceAnswer() {
    if (answerCount_ == 0) {
        return DeviceQuestion::none;
    }
    const DeviceQuestion answered = answers_[answerStart_];
    answerStart_ = (answerStart_ + 1) % answerCapacity;
    --answerCount_;
    return answered;
}

std::uint8_t KeyDecoder::takeCode() {
    if (codeCount_ == 0) {
        return 0;
    }
    const std::uint8_t code = codes_[codeStart_];
    codeStart_ = (codeStart_ + 1) % codeCapacity;
    --codeCount_;
    return code;
}

std::uint64_t KeyDecoder::deadlineMs() const {
    if (!waitingForMore()) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    switch (mode_) {
        case Mode::paste:
            return saturatingSum(lastInputMs_, pasteWaitMs);
        case Mode::string:
        case Mode::stringEscape:
            return saturatingSum(lastInputMs_, stringWaitMs);
        default:
            return saturatingSum(lastInputMs_, escapeWaitMs);
    }
}

void KeyDecoder::timeout(std::uint64_t nowMs) {
    if (afterCarriageReturn_ && nowMs >= saturatingSum(carriageReturnMs_, escapeWaitMs)) {
        afterCarriageReturn_ = false;  // a line feed from now on was typed on its own
    }
    if (waitingForMore() && nowMs >= deadlineMs()) {
        settleHeld();
    }
}

void KeyDecoder::clear() {
    codeStart_ = 0;
    codeCount_ = 0;
    mouseStart_ = 0;
    mouseCount_ = 0;
    answerStart_ = 0;
    answerCount_ = 0;
    afterCarriageReturn_ = false;
    resetToGround();
}

bool KeyDecoder::addSequence(std::string_view bytes, std::uint8_t scan) {
    return addMeaning(bytes, KeyMeaning::extended(scan));
}

bool KeyDecoder::addCharacterSequence(std::string_view bytes, std::uint8_t character) {
    return addMeaning(bytes, KeyMeaning::character(character));
}

// Only ESC and printable bytes: a control byte inside could never be told
// from a keystroke that interrupts a sequence.
bool KeyDecoder::addMeaning(std::string_view bytes, KeyMeaning meaning) {
    if (bytes.size() < 2 || bytes.size() > maxAddedSequenceLength ||
        byteAt(bytes, 0) != escapeByte) {
        return false;
    }
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (!isPrintable(byteAt(bytes, i))) {
            return false;
        }
    }
    for (std::size_t i = 0; i < addedCount_; ++i) {
        if (added_[i].view() == bytes) {
            added_[i].meaning = meaning;
            return true;
        }
    }
    if (addedCount_ == maxAddedSequences) {
        return false;
    }
    AddedSequence& entry = added_[addedCount_++];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        entry.bytes[i] = bytes[i];
    }
    entry.length = static_cast<std::uint8_t>(bytes.size());
    entry.meaning = meaning;
    return true;
}

const KeyMeaning* KeyDecoder::addedMeaning(std::string_view sequence) const {
    for (std::size_t i = 0; i < addedCount_; ++i) {
        if (added_[i].view() == sequence) {
            return &added_[i].meaning;
        }
    }
    return nullptr;
}

bool KeyDecoder::addedSequenceExtends(std::string_view sequence) const {
    for (std::size_t i = 0; i < addedCount_; ++i) {
        const std::string_view entry = added_[i].view();
        if (entry.size() > sequence.size() && entry.substr(0, sequence.size()) == sequence) {
            return true;
        }
    }
    return false;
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
    }
}

void KeyDecoder::processGroundByte(std::uint8_t byte) {
    const bool afterCarriageReturn = afterCarriageReturn_;
    afterCarriageReturn_ = byte == '\r';
    carriageReturnMs_ = lastInputMs_;
    if (afterCarriageReturn && (byte == '\n' || byte == 0)) {
        return;  // the rest of a CR LF or CR NUL line end
    }
    if (byte == escapeByte || isUtf8Lead(byte)) {
        mode_ = byte == escapeByte ? Mode::escape : Mode::utf8;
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
    if (const KeyMeaning* meaning = addedMeaning(sequence)) {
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
            if (!addedSequenceExtends(sequence)) {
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
    if (isX10MouseReport(sequence) || isSgrMouseReport(sequence)) {
        const MouseAction action = isX10MouseReport(sequence)
                                       ? x10MouseAction(sequence, lastInputMs_)
                                       : sgrMouseAction(sequence, lastInputMs_);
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
    mode_ = Mode::escape;
    hold(escapeByte);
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
    if (++stringLength_ == maxStringLength) {
        resetToGround();
    }
}

// ESC \ is ST. Any other byte means the string ended without one and the ESC
// begins a sequence of its own.
void KeyDecoder::processStringEscapeByte(std::uint8_t byte) {
    resetToGround();
    if (byte == '\\') {
        return;
    }
    mode_ = Mode::escape;
    hold(escapeByte);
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
    if (answerCount_ < answerCapacity) {
        answers_[(answerStart_ + answerCount_) % answerCapacity] = question;
        ++answerCount_;
    }
}

void KeyDecoder::settleHeld() {
    switch (mode_) {
        case Mode::escape:
            if (escapeShape(held()) == Shape::escapeAlone || heldLength_ == 1) {
                replayAfterEscape();
            } else {
                resetToGround();  // an unfinished sequence: none of it was typed
            }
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
            if (freeCodeSpace() >= 1) {
                push(meaning.code);
            }
            break;
        case KeyMeaning::Kind::extended:
            if (freeCodeSpace() >= 2) {  // never a lone 0 without its scan code
                push(0);
                push(meaning.code);
            }
            break;
    }
}

// Codes and action go in together or not at all, so each mouseScanCode has
// its action.
void KeyDecoder::emitMouse(const MouseAction& action) {
    if (action.kind == MouseAction::Kind::none || freeCodeSpace() < 2 ||
        mouseCount_ == mouseCapacity) {
        return;
    }
    push(0);
    push(mouseScanCode);
    mouseActions_[(mouseStart_ + mouseCount_) % mouseCapacity] = action;
    ++mouseCount_;
}

void KeyDecoder::emitHeldBytes() {
    for (char c : held()) {
        emit(KeyMeaning::character(static_cast<std::uint8_t>(c)));
    }
}

void KeyDecoder::push(std::uint8_t code) {
    codes_[(codeStart_ + codeCount_) % codeCapacity] = code;
    ++codeCount_;
}

void KeyDecoder::hold(std::uint8_t byte) {
    held_[heldLength_++] = static_cast<char>(byte);
}

void KeyDecoder::resetToGround() {
    mode_ = Mode::ground;
    heldLength_ = 0;
    pasteEndMatched_ = 0;
    discardingAnswer_ = false;
    stringLength_ = 0;
    stringContinuations_ = 0;
    stringAfterC2_ = false;
}

}  // namespace quill
