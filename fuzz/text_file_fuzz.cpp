// SPDX-License-Identifier: MIT
// Reads arbitrary file contents the way start-up reads the drive file, and
// then as a whole text file character by character and line by line, checking
// what must hold for any content: no crash, start-up reads one buffer at most,
// the end of the file reads as 26, and every read and line skip makes
// progress or stands at the end.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/files/posix_text_file.h"
#include "host/host_calls.h"
#include "host/runtime_error.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const std::string& scratchPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/quill-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern);
        require(fd >= 0);
        ::close(fd);
        return std::string(pattern);
    }();
    return path;
}

void writeScratch(const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(scratchPath().c_str(), O_WRONLY | O_TRUNC);
    require(fd >= 0);
    require(::write(fd, data, size) == static_cast<ssize_t>(size));
    ::close(fd);
}

// The host, with its reads counted.
class CountingHostCalls : public quill::HostCalls {
  public:
    ssize_t read(int descriptor, void* bytes, std::size_t count) override {
        ++reads;
        return quill::HostCalls::read(descriptor, bytes, count);
    }
    int reads = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeScratch(data, size);
    CountingHostCalls host;
    quill::IoStatus status;
    quill::PosixTextFile file(host, status, quill::HostFile::driveFile,
                              quill::WriteMode::replaceSafely);

    // As start-up reads the drive file: the first byte, then the rest of the line.
    file.bind(scratchPath());
    file.openForReading();
    require(!status.take().failed());
    const char first = file.readChar();
    require(size == 0 ? first == quill::endOfFileCharacter : first == static_cast<char>(data[0]));
    file.skipLine();
    file.close();
    require(!status.take().failed());
    require(host.reads <= 1);

    // The whole file: a read past the end always gives 26 and stays there.
    file.openForReading();
    std::size_t reads = 0;
    while (file.readChar() != quill::endOfFileCharacter) {
        require(++reads <= size);
    }
    require(file.readChar() == quill::endOfFileCharacter);
    file.close();

    // Line by line: each skip makes progress until the end (or a 26) is reached.
    file.openForReading();
    for (std::size_t lines = 0; file.readChar() != quill::endOfFileCharacter; ++lines) {
        require(lines <= size);
        file.skipLine();
    }
    file.close();
    require(!status.take().failed());
    return 0;
}
