// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "display/presenter/frame_scheduler.h"
#include "keyboard/key_decoder.h"
#include "terminal/session/tty.h"

namespace quill {

// Brings the terminal's bytes to the key decoder: a byte at a time and no
// further than the end of the next code, so that what the menu has not yet
// handled stays in the terminal, as keys stayed in the PC's keyboard buffer,
// for whoever reads next (the transfer program, the shell). The terminal's
// answers the decoder finds go to the frame scheduler, and the decoder and
// the signal handlers are told what is still awaited. It owns the decoder;
// the console takes the codes from it.
class InputPump {
  public:
    InputPump(Tty& tty, FrameScheduler& scheduler) : tty_(tty), scheduler_(scheduler) {}

    KeyDecoder& decoder() { return decoder_; }
    const KeyDecoder& decoder() const { return decoder_; }

    // Reads into the decoder until it has a code or nothing more waits;
    // false when the terminal has gone.
    bool readUpToNextCode();
    // One wait for input, no longer than limitMs (negative: no limit) and,
    // while the decoder holds the start of a sequence, its deadline. True
    // when input waits.
    bool waitForInput(int limitMs);
    // After waitForInput: reads what waits (false when the terminal has
    // gone), or, after a wait that ran out, lets the decoder settle what it
    // holds.
    bool readAfterWait(bool inputReady);
    // Waits, within the question's time, for the answer to the question
    // asked last and takes it in, so that it reaches neither a program the
    // terminal is handed to nor the shell. Keys before it stay in the
    // decoder; what was typed after it stays in the terminal.
    void waitForAwaitedAnswer();
    // Everything that waits, read and thrown away.
    void discardWaitingInput();
    // Bytes read elsewhere (by the stop's handler, taking in an answer),
    // decoded as if read here.
    void feedReadElsewhere(const char* bytes, std::size_t count);

    // Hands the decoder's answers to the scheduler, then tells the decoder
    // and the signal handlers what is still awaited; after every question.
    void takeAnswers();
    void noteAwaitedAnswers();

  private:
    void feed(char byte);
    // Before a hand-over: whether the rest of a CR LF Enter may wait when the
    // terminal comes back; and, for the first byte read then, whether it is
    // that rest (then dropped).
    void noteLineEndRestLeft();
    bool dropLineEndRest(char byte);

    Tty& tty_;
    FrameScheduler& scheduler_;
    KeyDecoder decoder_;
    bool lineEndRestMayWait_ = false;
    std::array<char, 256> discarded_{};  // for input read only to be thrown away
};

}  // namespace quill
