#include "keyboard/device_answer.h"

#include "keyboard/sequence_bytes.h"

namespace quill {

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
    if (sequence.back() == 'c' && mayBeDeviceAnswer(sequence.substr(0, sequence.size() - 1))) {
        return DeviceQuestion::attributes;
    }
    if (sequence == "\x1b[0n" || sequence == "\x1b[3n") {
        return DeviceQuestion::status;
    }
    return DeviceQuestion::none;
}

}  // namespace quill
