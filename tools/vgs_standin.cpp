// SPDX-License-Identifier: MIT
// A stand-in for the transfer program: shows the command line it was given
// and waits for Enter, so the menu can be tried without the real one. When
// VGS_STANDIN_LOG names a file, each run appends "argc=N" and every argument
// between brackets to it, for the end-to-end tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (const char* log = std::getenv("VGS_STANDIN_LOG"); log != nullptr && *log != '\0') {
        if (std::FILE* file = std::fopen(log, "ab")) {
            std::fprintf(file, "argc=%d\n", argc - 1);
            for (int i = 1; i < argc; ++i) {
                std::fprintf(file, "[%s]\n", argv[i]);
            }
            std::fclose(file);
        }
    }
    std::cout << "VGS stand-in: transfer program started.\r\n";
    if (argc > 1) {
        std::cout << "Command line: [" << argv[1] << "] (" << std::strlen(argv[1])
                  << " characters)\r\n";
    } else {
        std::cout << "Command line: empty\r\n";
    }
    std::cout << "Press Enter to return to the menu." << std::flush;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
