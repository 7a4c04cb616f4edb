// SPDX-License-Identifier: MIT
#include "keyboard/device_answer.h"

#include "keyboard/sequence_bytes.h"

namespace quill {

// Tells the terminal's answers from keys by their bytes alone, keeping no state. Whole sequences
// are matched by answeredQuestion and isCursorReport, while mayBeAnswerStart and mayContinueAnswer
// judge one still arriving. This test and isCursorReport begin at the second byte, so the caller
// vouches for the ESC.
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

// ESC [ ? 6 2 ; 2 2 c and the like answer CSI c, ESC [ 0 n and ESC [ 3 n CSI 5 n.
DeviceQuestion answeredQuestion(std::string_view sequence) {
    // The final c is cut off first, since isAnswerBody refuses it. back() needs a sequence that is
    // not empty.
    if (sequence.back() == 'c' && mayBeDeviceAnswer(headOf(sequence, sequence.size() - 1))) {
        return DeviceQuestion::attributes;
    }
    if (sequence == "\x1b[0n" || sequence == "\x1b[3n") {
        return DeviceQuestion::status;
    }
    return DeviceQuestion::none;
}

bool isCursorReport(std::string_view sequence) {
    // Six bytes are the shortest report: ESC [ 1 ; 1 R.
    if (sequence.size() < 6 || sequence[1] != '[' || sequence.back() != 'R') {
        return false;
    }
    const std::string_view body = sequenceBody(sequence, 2);
    std::size_t separators = 0;
    for (char c : body) {
        if (c == ';') {
            ++separators;
        } else if (!isAnswerBody(static_cast<std::uint8_t>(c))) {
            return false;
        }
    }
    // The count comes first, so front and back are never read from an empty body.
    return separators == 1 && body.front() != ';' && body.back() != ';';
}

bool mayBeAnswerStart(std::string_view sequence) {
    if (sequence.empty() || byteAt(sequence, 0) != escapeByte) {
        return false;
    }
    if (sequence.size() == 1) {
        return true;
    }
    if (sequence[1] != '[') {
        return false;
    }
    // A question mark is let through only as the third byte; anywhere later it fails isAnswerBody.
    const std::size_t first = sequence.size() > 2 && sequence[2] == '?' ? 3 : 2;
    for (std::size_t i = first; i < sequence.size(); ++i) {
        if (!isAnswerBody(byteAt(sequence, i))) {
            return false;
        }
    }
    return true;
}

// Looks only at the length of start, which must already have passed mayBeAnswerStart.
bool mayContinueAnswer(std::string_view start, std::uint8_t next) {
    if (start.size() == 1) {
        return next == '[';
    }
    if (start.size() == 2 && next == '?') {
        return true;
    }
    return isAnswerBody(next) || next == 'c' || next == 'n' || next == 'R';
}

}  // namespace quill
