#include "fakes/fake_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace quill {

namespace {

constexpr std::string_view printerVariable = "QUILLBARROW_LPT1";

std::system_error hostError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

std::string makeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quill-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw hostError("mkdtemp " + pattern);
    }
    return pattern;
}

// Tests may leave folders without write permission; removal needs it back.
void removeTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(root, ignored);
}

std::size_t indexOf(HostCall call) {
    return static_cast<std::size_t>(call);
}

}  // namespace

FakeSystem::FakeSystem() {
    runs_.reserve(reservedRuns);
    const std::string created = makeTemporaryFolder();
    previousFolder_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (::chdir(created.c_str()) != 0) {
        const std::system_error failure = hostError("chdir " + created);
        removeTree(created);
        throw failure;
    }
    // The folder as the host names it now, so that paths compare with what
    // getcwd and expandPath give.
    const PathText current = expandPath(".");
    folder_.assign(current.view());
    setEnvironment(printerVariable, path(defaultPrinterFile));
}

FakeSystem::~FakeSystem() {
    if (previousFolder_ >= 0) {
        [[maybe_unused]] const int ignored = ::fchdir(previousFolder_);
        ::close(previousFolder_);
    }
    removeTree(folder_);
}

// --- Environment -------------------------------------------------------------

std::string_view FakeSystem::getEnvironment(std::string_view name) {
    const auto found = environment_.find(name);
    return found == environment_.end() ? std::string_view() : std::string_view(found->second);
}

void FakeSystem::setEnvironment(std::string_view name, std::string_view value) {
    environment_.insert_or_assign(std::string(name), std::string(value));
}

void FakeSystem::unsetEnvironment(std::string_view name) {
    const auto found = environment_.find(name);
    if (found != environment_.end()) {
        environment_.erase(found);
    }
}

// --- Programs and the end -------------------------------------------------------

void FakeSystem::runProgram(std::string_view program, std::string_view commandLine) {
    if (program.size() > PathText::capacity || commandLine.size() > WorkText::capacity) {
        throw std::length_error("FakeSystem::runProgram: too long to record exactly");
    }
    if (terminal() != nullptr) {
        terminal()->releaseTerminal();
    }
    runs_.push_back(RecordedRun{PathText(program), WorkText(commandLine)});
    if (whileRunning_) {
        whileRunning_(runs_.back());
    }
    if (terminal() != nullptr) {
        terminal()->reclaimTerminal();
    }
}

void FakeSystem::whileRunning(std::function<void(const RecordedRun&)> action) {
    whileRunning_ = std::move(action);
}

void FakeSystem::endProgram(int exitCode) {
    if (terminal() != nullptr) {
        terminal()->restoreTerminalKeepingScreen();
    }
    exitCode_ = exitCode;
    throw ProgramEnded{exitCode};
}

void FakeSystem::failWithRuntimeError(int number, std::uint16_t segment, std::uint16_t offset) {
    restoreTerminalIfAny();
    report_.assign(formatRuntimeError(number, segment, offset).view());
    exitCode_ = number;
    throw ProgramEnded{number};
}

void FakeSystem::restoreTerminalIfAny() {
    if (terminal() != nullptr) {
        terminal()->restoreTerminal();
    }
}

// --- Faults --------------------------------------------------------------------

void FakeSystem::failNext(HostCall call, int hostErrno, std::string_view name) {
    arm(call, hostErrno, name, false);
}

void FakeSystem::failEvery(HostCall call, int hostErrno, std::string_view name) {
    arm(call, hostErrno, name, true);
}

void FakeSystem::clearFaults() {
    faults_ = {};
    diskFills_ = false;
}

void FakeSystem::arm(HostCall call, int hostErrno, std::string_view name, bool persistent) {
    Fault& fault = faults_[indexOf(call)];
    fault.armed = true;
    fault.persistent = persistent;
    fault.hostErrno = hostErrno;
    fault.path = name.empty() ? std::string() : std::string(expandPath(path(name)).view());
}

void FakeSystem::fillDiskAfter(std::size_t bytes) {
    diskFills_ = true;
    diskSpaceLeft_ = bytes;
}

bool FakeSystem::faultHits(HostCall call, HostFile file) {
    Fault& fault = faults_[indexOf(call)];
    if (!fault.armed || (!fault.path.empty() && !fileMatches(file, fault.path))) {
        return false;
    }
    fault.armed = fault.persistent;
    errno = fault.hostErrno;
    return true;
}

bool FakeSystem::fileMatches(HostFile file, std::string_view wantedPath) {
    const PosixTextFile& text = textFile(file);
    if (expandPath(text.boundName()).view() == wantedPath) {
        return true;
    }
    return !text.rewriteTarget().empty() && expandPath(text.rewriteTarget()).view() == wantedPath;
}

int FakeSystem::sysOpen(HostFile file, const char* path, int flags, mode_t mode) {
    return faultHits(HostCall::open, file) ? -1 : PosixSystem::sysOpen(file, path, flags, mode);
}

ssize_t FakeSystem::sysRead(HostFile file, int descriptor, void* bytes, std::size_t count) {
    return faultHits(HostCall::read, file) ? -1
                                           : PosixSystem::sysRead(file, descriptor, bytes, count);
}

ssize_t FakeSystem::sysWrite(HostFile file, int descriptor, const void* bytes, std::size_t count) {
    if (faultHits(HostCall::write, file)) {
        return -1;
    }
    struct stat status {};
    const bool limited = diskFills_ && ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (!limited) {
        return PosixSystem::sysWrite(file, descriptor, bytes, count);
    }
    if (diskSpaceLeft_ == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written =
        PosixSystem::sysWrite(file, descriptor, bytes, std::min(count, diskSpaceLeft_));
    if (written > 0) {
        diskSpaceLeft_ -= static_cast<std::size_t>(written);
    }
    return written;
}

int FakeSystem::sysFsync(HostFile file, int descriptor) {
    return faultHits(HostCall::fsync, file) ? -1 : PosixSystem::sysFsync(file, descriptor);
}

// A close that fails has still released the descriptor, as on Linux.
int FakeSystem::sysClose(HostFile file, int descriptor) {
    if (faultHits(HostCall::close, file)) {
        const int injected = errno;
        PosixSystem::sysClose(file, descriptor);
        errno = injected;
        return -1;
    }
    return PosixSystem::sysClose(file, descriptor);
}

int FakeSystem::sysRename(HostFile file, const char* from, const char* to) {
    return faultHits(HostCall::rename, file) ? -1 : PosixSystem::sysRename(file, from, to);
}

// --- Files -----------------------------------------------------------------------

std::string FakeSystem::path(std::string_view name) const {
    if (!name.empty() && name.front() == '/') {
        return std::string(name);
    }
    return name.empty() ? folder_ : folder_ + "/" + std::string(name);
}

void FakeSystem::writeFile(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("FakeSystem::writeFile: cannot write " + path(name));
    }
}

std::string FakeSystem::readFile(std::string_view name) const {
    std::ifstream in(path(name), std::ios::binary);
    if (!in) {
        throw std::runtime_error("FakeSystem::readFile: cannot read " + path(name));
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FakeSystem::exists(std::string_view name) const {
    struct stat status {};
    return ::lstat(path(name).c_str(), &status) == 0;
}

void FakeSystem::makeDirectory(std::string_view name) const {
    std::filesystem::create_directories(path(name));
}

std::vector<std::string> FakeSystem::listFolder(std::string_view name) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path(name))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quill
