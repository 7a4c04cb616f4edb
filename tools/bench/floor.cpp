// SPDX-License-Identifier: MIT
// The floor of the start-up figures: a static program that does no more than
// any full-screen program must. It sets the terminal raw, writes the bytes of
// the file it is given (the menu's own first screen) in one write and waits
// for a key. Only C library calls, so the link holds no more than they need.
//
//     floor FILE
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

char screen[64 * 1024];

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const int file = open(argv[1], O_RDONLY);
    const ssize_t size = file < 0 ? -1 : read(file, screen, sizeof screen);
    if (size < 0) {
        return 1;
    }
    close(file);
    termios saved{};
    tcgetattr(0, &saved);
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSAFLUSH, &raw);
    if (write(1, screen, static_cast<size_t>(size)) != size) {
        return 1;
    }
    char key = 0;
    const ssize_t got = read(0, &key, 1);
    tcsetattr(0, TCSAFLUSH, &saved);
    return got == 1 ? 0 : 1;
}
