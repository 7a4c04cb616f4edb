// SPDX-License-Identifier: MIT
// The floor of the start-up and key figures: a static program that does no
// more than any full-screen program must. It sets the terminal raw, writes
// the bytes of the first file it is given (the menu's own first screen) in
// one write, then reads the input a byte at a time, each with one blocking
// read, and answers each j with the bytes of the second file (the menu's own
// bar move), again in one write; other bytes, such as the terminal's answers
// to the first screen's questions, are passed over. q, or the end of the
// input, ends it. Only C library calls, so the link holds no more than they need.
//
//     floor SCREEN [KEY_ANSWER]
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

char screen[64 * 1024];
char answer[4 * 1024];

ssize_t readFile(const char* path, char* buffer, size_t capacity) {
    const int file = open(path, O_RDONLY);
    const ssize_t size = file < 0 ? -1 : read(file, buffer, capacity);
    if (file >= 0) {
        close(file);
    }
    return size;
}

bool writeAll(const char* bytes, ssize_t size) {
    return write(1, bytes, static_cast<size_t>(size)) == size;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        return 2;
    }
    const ssize_t screenSize = readFile(argv[1], screen, sizeof screen);
    if (screenSize < 0) {
        return 1;
    }
    termios saved{};
    tcgetattr(0, &saved);
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSAFLUSH, &raw);
    bool ok = writeAll(screen, screenSize);
    // Read only once the screen is out, so that the start costs what it did.
    const ssize_t answerSize = argc == 3 ? readFile(argv[2], answer, sizeof answer) : 0;
    ok = ok && answerSize >= 0;
    char key = 0;
    while (ok && read(0, &key, 1) == 1 && key != 'q') {
        ok = key != 'j' || answerSize == 0 || writeAll(answer, answerSize);
    }
    tcsetattr(0, TCSAFLUSH, &saved);
    return ok && key == 'q' ? 0 : 1;
}
