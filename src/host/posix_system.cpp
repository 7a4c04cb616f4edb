#include "host/posix_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/files/write_with_stall_limit.h"
#include "host/host_path.h"
#include "ports/text_slices.h"

namespace quill {

namespace {

constexpr std::string_view printerVariable = "QUILLBARROW_LPT1";
constexpr std::string_view defaultPrinter = "/dev/lp0";
constexpr char listSeparator = ':';

// --- Search --------------------------------------------------------------------

bool isRegularFile(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The candidate's folder is scanned for a name that differs only in letter
// case. Of several such names the smallest in byte order wins, so the answer
// does not depend on the order the folder lists them in.
bool findIgnoringCase(const HostPath& candidate, HostPath& found) {
    const std::string_view wanted = nameOf(candidate.view());
    const std::string_view prefix =
        headOf(candidate.view(), candidate.view().size() - wanted.size());
    HostPath folder;
    if (wanted.empty() || !folder.assign(prefix.empty() ? std::string_view(".") : prefix)) {
        return false;
    }
    DIR* listing = ::opendir(folder.cString());
    if (listing == nullptr) {
        return false;
    }
    bool any = false;
    HostPath trial;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view entryName(entry->d_name);
        if (!equalIgnoringCase(entryName, wanted)) {
            continue;
        }
        const bool better = !any || entryName < nameOf(found.view());
        if (better && joinPath(trial, {}, prefix) && trial.append(entryName) &&
            isRegularFile(trial.cString())) {
            found = trial;
            any = true;
        }
    }
    ::closedir(listing);
    return any;
}

// The exact name first, then one that differs only in letter case; only
// regular files count, and a candidate too long for a host path is not found.
bool findInFolder(std::string_view folder, std::string_view name, HostPath& found) {
    HostPath candidate;
    if (name.empty() || !joinPath(candidate, folder, name)) {
        return false;
    }
    if (isRegularFile(candidate.cString())) {
        found = candidate;
        return true;
    }
    return findIgnoringCase(candidate, found);
}

// --- Expansion -----------------------------------------------------------------

// Builds an absolute path one component at a time, resolving "." and ".."
// lexically; it refuses, rather than cuts, a result that grows too long.
class PathBuilder {
  public:
    // Starts from the current directory, which the host gives already
    // resolved; false when it has no host path.
    bool startAtCurrentDirectory() {
        if (::getcwd(text_.data(), text_.size()) == nullptr) {
            return false;
        }
        length_ = std::strlen(text_.data());
        if (length_ == 1) {
            length_ = 0;  // the root, held as no component at all
        }
        return true;
    }
    bool add(std::string_view path) {
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            const std::string_view component = headOf(path, slash);
            path = slash == std::string_view::npos ? std::string_view() : tailFrom(path, slash + 1);
            if (!addComponent(component)) {
                return false;
            }
        }
        return true;
    }
    PathText result() const {
        return length_ == 0 ? PathText("/") : PathText(std::string_view(text_.data(), length_));
    }

  private:
    bool addComponent(std::string_view component) {
        if (component.empty() || component == ".") {
            return true;
        }
        if (component == "..") {
            while (length_ > 0 && text_[length_ - 1] != '/') {
                --length_;
            }
            length_ = length_ > 0 ? length_ - 1 : 0;
            return true;
        }
        if (component.size() + 1 > hostPathCapacity - length_) {
            return false;
        }
        text_[length_++] = '/';
        for (char c : component) {
            text_[length_++] = c;
        }
        return true;
    }

    // A byte more than a host path, for the 0 that getcwd writes after one.
    std::array<char, hostPathCapacity + 1> text_{};
    std::size_t length_ = 0;
};

// The absolute path of name against the current directory, built into
// builder; false when it would be longer than a host path (or the current
// directory has none).
bool buildAbsolutePath(std::string_view name, PathBuilder& builder) {
    if (name.find('\0') != std::string_view::npos) {
        return false;
    }
    const bool relative = name.empty() || name.front() != '/';
    return (!relative || builder.startAtCurrentDirectory()) && builder.add(name);
}

bool hasAbsolutePath(std::string_view name) {
    PathBuilder builder;
    return buildAbsolutePath(name, builder);
}

// A file found counts only when its full path is a host path as well: in a
// current directory too deep for one, a name relative to it is not found.
bool findWithFullPath(std::string_view folder, std::string_view name, HostPath& found) {
    return findInFolder(folder, name, found) && hasAbsolutePath(found.view());
}

}  // namespace

PosixSystem::PosixSystem() : PosixSystem(hostCalls()) {}

PosixSystem::PosixSystem(HostCalls& host)
    : host_(host),
      driveFile_(host, ioStatus_, HostFile::driveFile, WriteMode::replaceSafely),
      printer_(host, ioStatus_, HostFile::printer, WriteMode::appendThrough) {}

void PosixSystem::setTerminal(TerminalHandover* terminal) {
    terminal_ = terminal;
    printer_.setTerminal(terminal);
}

void PosixSystem::openPrinter() {
    const std::string_view configured = getEnvironment(printerVariable);
    printer_.bind(configured.empty() ? defaultPrinter : configured);
    printer_.openForAppending(!configured.empty());
}

std::string_view PosixSystem::getEnvironment(std::string_view name) {
    std::array<char, 256> variable{};
    if (name.empty() || name.size() >= variable.size() ||
        name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos) {
        return {};
    }
    std::memcpy(variable.data(), name.data(), name.size());
    const char* value = std::getenv(variable.data());
    return value == nullptr ? std::string_view() : std::string_view(value);
}

PathText PosixSystem::searchPath(std::string_view name, std::string_view list) {
    HostPath found;
    if (findWithFullPath({}, name, found)) {
        return PathText(found.view());
    }
    while (!list.empty()) {
        const std::size_t separator = list.find(listSeparator);
        const std::string_view folder = headOf(list, separator);
        list = separator == std::string_view::npos ? std::string_view()
                                                   : tailFrom(list, separator + 1);
        if (!folder.empty() && findWithFullPath(folder, name, found)) {
            return PathText(found.view());
        }
    }
    return {};
}

PathText PosixSystem::expandPath(std::string_view name) {
    PathBuilder builder;
    return buildAbsolutePath(name, builder) ? builder.result() : PathText();
}

void PosixSystem::ioCheck() {
    const IoOutcome outcome = ioStatus_.take();
    if (outcome.failed()) {
        failWithRuntimeError(outcome.errorNumber, outcome.segment, outcome.offset);
    }
}

// A regular end: what the screen shows last (the farewell) stays readable.
void PosixSystem::endProgram(int exitCode) {
    if (terminal_ != nullptr) {
        terminal_->restoreTerminalKeepingScreen();
    }
    std::exit(exitCode);
}

// None of the program's own closing runs: only what stdio holds goes out
// before the report, and the exit skips every exit handler. The terminal has
// been given back, so a Ctrl-Break is no longer looked at.
void PosixSystem::failWithRuntimeError(int number, std::uint16_t segment, std::uint16_t offset) {
    if (terminal_ != nullptr) {
        terminal_->restoreTerminal();
    }
    std::fflush(nullptr);
    writeWithStallLimit(host_, STDOUT_FILENO, formatRuntimeError(number, segment, offset).view(),
                        FileKind::device, nullptr);
    ::_exit(number);
}

}  // namespace quill
