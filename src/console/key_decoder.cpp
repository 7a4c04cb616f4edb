#include "console/key_decoder.h"

#include <limits>

#include "console/cp437.h"

namespace quill {

namespace {

constexpr std::uint8_t escapeByte = 0x1B;
constexpr std::uint8_t enterCode = 13;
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
            return KeyMeaning::character(enterCode);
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
    escapeAlone,  // ESC and a byte that begins no sequence: Esc, then that byte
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
            return Shape::escapeAlone;
    }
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
            return KeyMeaning::character(enterCode);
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
    if (sequence[2] == 'M') {
        return {};  // mouse report
    }
    return controlSequenceMeaning(sequence);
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
    return saturatingSum(lastInputMs_, mode_ == Mode::paste ? pasteWaitMs : escapeWaitMs);
}

void KeyDecoder::timeout(std::uint64_t nowMs) {
    if (waitingForMore() && nowMs >= deadlineMs()) {
        settleHeld();
    }
}

void KeyDecoder::clear() {
    codeStart_ = 0;
    codeCount_ = 0;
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
    }
}

void KeyDecoder::processGroundByte(std::uint8_t byte) {
    const bool afterCarriageReturn = afterCarriageReturn_;
    afterCarriageReturn_ = byte == '\r';
    if (afterCarriageReturn && (byte == '\n' || byte == 0)) {
        return;  // the rest of a CR LF or CR NUL line end
    }
    if (byte == escapeByte || isUtf8Lead(byte)) {
        mode_ = byte == escapeByte ? Mode::escape : Mode::utf8;
        hold(byte);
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
                resetToGround();
                mode_ = Mode::discard;  // too long to be a key: skip to its end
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
        case Shape::broken:
            resetToGround();
            processByte(byte);
            return;
    }
}

void KeyDecoder::finishSequence(std::string_view sequence) {
    const bool pasteStarts = isPasteStart(sequence);
    const KeyMeaning meaning = escapeSequenceMeaning(sequence);
    resetToGround();
    if (pasteStarts) {
        mode_ = Mode::paste;
    } else {
        emit(meaning);
    }
}

// The held ESC was the Esc key: give 27, then decode the bytes after it as
// new input (they may start a sequence of their own).
void KeyDecoder::replayAfterEscape() {
    const std::array<char, heldCapacity> replay = held_;
    const std::size_t length = heldLength_;
    resetToGround();
    emit(KeyMeaning::character(escapeCode));
    for (std::size_t i = 1; i < length; ++i) {
        processByte(static_cast<std::uint8_t>(replay[i]));
    }
}

void KeyDecoder::processUtf8Byte(std::uint8_t byte) {
    const std::uint8_t lead = byteAt(held(), 0);
    if (!continuesUtf8(lead, heldLength_, byte)) {
        emitHeldBytes();
        resetToGround();
        processByte(byte);
        return;
    }
    hold(byte);
    if (heldLength_ == utf8Length(lead)) {
        const std::uint32_t codePoint = decodeUtf8(held());
        resetToGround();
        emit(characterMeaning(codePoint));
    }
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
        return;
    }
    resetToGround();
    if (!isFinalByte(byte)) {
        processByte(byte);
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
}

}  // namespace quill
