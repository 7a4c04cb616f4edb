// SPDX-License-Identifier: MIT
#include "fakes/fake_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace quill {

namespace {

namespace fs = std::filesystem;

// Gives tests a real temporary folder to work in, with the environment, program runs, program end
// and host failures under their control. FakeSystem hands its FakeHostCalls to PosixSystem, so
// host calls made through that object can be made to fail before they reach the host. A fault is
// armed per kind of call, and faultHits or faultHitsDescriptor decides whether a given call meets
// it. Writes also pass through a model of a disk with limited space, and waits move a clock that
// otherwise stands still. The destructor undoes the folder work in a fixed order: deep chain,
// current directory, then the tree.
constexpr std::string_view printerVariable = "QUILLBARROW_LPT1";
// The name of each folder in the chain of enterTooDeepFolder.
std::string deepFolderName() {
    // At 200 characters the name stays below the usual limit of 255 for one name, while a few
    // levels make a very long path.
    return std::string(200, 'd');
}

// Reads errno when called, so it has to come before any cleanup that could change it.
std::system_error hostError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

std::string makeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quill-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw hostError("mkdtemp " + pattern);
    }
    return pattern;
}

// Tests may leave folders without write permission; removal needs it back.
void removeTree(const std::string& root) {
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator enters a folder only at the next increment, so access given back here comes
        // in time for the descent. Links are left out because changing permissions follows them
        // and could alter a folder outside the tree.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(root, ignored);
}

// The enumerator's value is its place in faults_, which has 8 places for the 8 enumerators; a new
// HostCall needs a larger array.
std::size_t indexOf(HostCall call) {
    return static_cast<std::size_t>(call);
}

fs::path resolved(const fs::path& path) {
    std::error_code ignored;
    // weakly_canonical follows links in the part of the path that exists and keeps the rest, so a
    // file not yet created can be compared too.
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path, ignored), ignored);
    return canonical.empty() ? path.lexically_normal() : canonical;
}

// The file itself (under any name linking to it), or a new file beside it
// whose name holds its name: the temporary of its rewrite.
bool concerns(const fs::path& callPath, const std::string& wanted) {
    const fs::path call = resolved(callPath);
    const fs::path file(wanted);
    // With /t/a.txt wanted, /t/a.txt.new matches and /t/sub/a.txt does not. Any neighbour whose
    // name contains a.txt matches, so test files need names that do not contain one another.
    return call == file ||
           (call.parent_path() == file.parent_path() &&
            call.filename().string().find(file.filename().string()) != std::string::npos);
}

// The name a descriptor was opened by, as the host shows it now.
fs::path pathOfDescriptor(int descriptor) {
    std::error_code ignored;
    std::string shown =
        fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), ignored).string();
    constexpr std::string_view deleted = " (deleted)";
    // Linux adds this ending to the link of a file that was unlinked while open; without removing
    // it, a fault aimed at the file would miss.
    if (shown.size() > deleted.size() && shown.ends_with(deleted)) {
        shown.resize(shown.size() - deleted.size());
    }
    return shown;
}

}  // namespace

FakeSystem::FakeSystem() : PosixSystem(fakeHostCalls) {
    runs_.reserve(reservedRuns);
    const std::string created = makeTemporaryFolder();
    // Kept as a descriptor, so the destructor can return with fchdir without needing the folder's
    // path.
    previousFolder_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (::chdir(created.c_str()) != 0) {
        // The error is taken first because removeTree may change errno. The folder is removed here
        // because no destructor runs for an object whose constructor throws.
        const std::system_error failure = hostError("chdir " + created);
        removeTree(created);
        throw failure;
    }
    // The folder as the host names it now, so that paths compare with what
    // getcwd and expandPath give.
    const PathText current = expandPath(".");
    folder_.assign(current.view());
    // path() builds on folder_, so this has to follow its assignment.
    setEnvironment(printerVariable, path(defaultPrinterFile));
}

FakeSystem::~FakeSystem() {
    // The chain is taken down first, while folder_ still exists, and the process leaves the folder
    // before the tree is removed.
    removeTooDeepFolder();
    if (previousFolder_ >= 0) {
        [[maybe_unused]] const int ignored = ::fchdir(previousFolder_);
        ::close(previousFolder_);
    }
    removeTree(folder_);
}

// --- Environment -------------------------------------------------------------

std::string_view FakeSystem::getEnvironment(std::string_view name) {
    const auto found = environment_.find(name);
    // An unset variable and one set to nothing look the same to the caller. The view points into
    // the map and holds until that variable is set again or removed.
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
    // No exception may pass through the menu's code, which calls this.
    if (program.size() > PathText::capacity || commandLine.size() > WorkText::capacity) {
        std::fputs("FakeSystem::runProgram: too long to record exactly\n", stderr);
        std::abort();
    }
    if (terminal() != nullptr) {
        terminal()->releaseTerminal();
    }
    // Recorded before the action is called, so runs() already includes this run while the action
    // looks at it.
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
}

void FakeSystem::failWithRuntimeError(int number, std::uint16_t segment, std::uint16_t offset) {
    restoreTerminalIfAny();
    report_.assign(formatRuntimeError(number, segment, offset).view());
    exitCode_ = number;
}

void FakeSystem::restoreTerminalIfAny() {
    if (terminal() != nullptr) {
        terminal()->restoreTerminal();
    }
}

// --- Faults and the clock --------------------------------------------------------

void FakeSystem::failNext(HostCall call, int hostErrno, std::string_view name) {
    // An empty name is passed on as empty, meaning any file; path() would turn it into the folder
    // itself and narrow the fault to that.
    fakeHostCalls.arm(call, hostErrno, name.empty() ? std::string() : path(name), false);
}

void FakeSystem::failEvery(HostCall call, int hostErrno, std::string_view name) {
    fakeHostCalls.arm(call, hostErrno, name.empty() ? std::string() : path(name), true);
}

void FakeHostCalls::arm(HostCall call, int hostErrno, std::string_view wantedPath,
                        bool persistent) {
    // There is one fault for each kind of call, so arming the same kind again replaces the earlier
    // one, whatever file it was aimed at.
    Fault& fault = faults_[indexOf(call)];
    fault.armed = true;
    fault.persistent = persistent;
    fault.hostErrno = hostErrno;
    // Links are followed as they stand at arming; the path is not resolved again if they change
    // later.
    fault.path = wantedPath.empty() ? std::string() : resolved(fs::path(wantedPath)).string();
}

void FakeHostCalls::clearFaults() {
    // The clock and the whileWaiting action stay as they are.
    faults_ = {};
    diskFills_ = false;
}

void FakeHostCalls::fillDiskAfter(std::size_t bytes) {
    diskFills_ = true;
    diskSpaceLeft_ = bytes;
}

// Nothing is looked up while no fault is armed: the calls of a session
// allocate nothing.
FakeHostCalls::Fault* FakeHostCalls::armedFault(HostCall call) {
    Fault& fault = faults_[indexOf(call)];
    return fault.armed ? &fault : nullptr;
}

void FakeHostCalls::hit(Fault& fault) {
    // A single fault disarms itself here, while a persistent one stays armed.
    fault.armed = fault.persistent;
    errno = fault.hostErrno;
}

bool FakeHostCalls::faultHits(HostCall call, const char* path, const char* otherPath) {
    Fault* fault = armedFault(call);
    if (fault == nullptr) {
        return false;
    }
    // A rename is hit through either of its names. A call on some other file returns false and
    // leaves the fault armed for a later one.
    const bool aimed = fault->path.empty() || concerns(path, fault->path) ||
                       (otherPath != nullptr && concerns(otherPath, fault->path));
    if (aimed) {
        hit(*fault);
    }
    return aimed;
}

bool FakeHostCalls::faultHitsDescriptor(HostCall call, int descriptor) {
    Fault* fault = armedFault(call);
    if (fault == nullptr) {
        return false;
    }
    // The descriptor's name is looked up only when the fault is aimed at a path.
    const bool aimed = fault->path.empty() || concerns(pathOfDescriptor(descriptor), fault->path);
    if (aimed) {
        hit(*fault);
    }
    return aimed;
}

int FakeHostCalls::open(const char* path, int flags, mode_t mode) {
    return faultHits(HostCall::open, path) ? -1 : HostCalls::open(path, flags, mode);
}

ssize_t FakeHostCalls::read(int descriptor, void* bytes, std::size_t count) {
    return faultHitsDescriptor(HostCall::read, descriptor)
               ? -1
               : HostCalls::read(descriptor, bytes, count);
}

ssize_t FakeHostCalls::write(int descriptor, const void* bytes, std::size_t count) {
    if (faultHitsDescriptor(HostCall::write, descriptor)) {
        return -1;
    }
    if (!diskFills_) {
        return HostCalls::write(descriptor, bytes, count);
    }
    // In append mode the host writes at the end of the file whatever the descriptor's offset is,
    // so the file size is the true starting point. Otherwise lseek by 0 reads the offset without
    // moving it.
    const bool appending = (::fcntl(descriptor, F_GETFL) & O_APPEND) != 0;
    struct stat status {};
    const off_t offset = appending && ::fstat(descriptor, &status) == 0
                             ? status.st_size
                             : ::lseek(descriptor, 0, SEEK_CUR);
    return writeToDisk(descriptor, bytes, count, offset, false);
}

ssize_t FakeHostCalls::pread(int descriptor, void* bytes, std::size_t count, off_t offset) {
    return faultHitsDescriptor(HostCall::read, descriptor)
               ? -1
               : HostCalls::pread(descriptor, bytes, count, offset);
}

ssize_t FakeHostCalls::pwrite(int descriptor, const void* bytes, std::size_t count, off_t offset) {
    if (faultHitsDescriptor(HostCall::write, descriptor)) {
        return -1;
    }
    return writeToDisk(descriptor, bytes, count, offset, true);
}

ssize_t FakeHostCalls::writeToDisk(int descriptor, const void* bytes, std::size_t count,
                                   off_t offset, bool positioned) {
    // For an unpositioned write, offset serves only to work out the space used; the host writes at
    // its own place.
    const auto writeSome = [&](std::size_t size) {
        return positioned ? HostCalls::pwrite(descriptor, bytes, size, offset)
                          : HostCalls::write(descriptor, bytes, size);
    };
    struct stat status {};
    // Pipes and devices take no disk space, so the limit leaves them alone.
    const bool limited = diskFills_ && ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (!limited) {
        return writeSome(count);
    }
    // Counts the bytes from offset to the present end of the file: size 100 and offset 80 give 20.
    // An offset beyond the end gives 0.
    const auto overwritten =
        static_cast<std::size_t>(std::max<off_t>(status.st_size - std::max<off_t>(offset, 0), 0));
    // With those 20 bytes and 10 left on the disk, a write of 50 is cut to 30. The next write at
    // offset 110 overwrites nothing, finds no space and fails.
    const std::size_t taken = std::min(count, overwritten + diskSpaceLeft_);
    // A write of zero bytes is not an error on a full disk and goes on to the host.
    if (taken == 0 && count > 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = writeSome(taken);
    if (written > 0) {
        const auto writtenBytes = static_cast<std::size_t>(written);
        // Charges what the host really wrote, less the overwritten part: 30 written over 20 costs
        // 10. The inner min keeps the unsigned subtraction from wrapping when fewer bytes were
        // written than could be overwritten.
        const std::size_t grown = writtenBytes - std::min(overwritten, writtenBytes);
        diskSpaceLeft_ -= std::min(grown, diskSpaceLeft_);
    }
    return written;
}

int FakeHostCalls::fsync(int descriptor) {
    return faultHitsDescriptor(HostCall::fsync, descriptor) ? -1 : HostCalls::fsync(descriptor);
}

int FakeHostCalls::ftruncate(int descriptor, off_t length) {
    return faultHitsDescriptor(HostCall::ftruncate, descriptor)
               ? -1
               : HostCalls::ftruncate(descriptor, length);
}

// A close that fails has still released the descriptor, as on Linux.
int FakeHostCalls::close(int descriptor) {
    if (faultHitsDescriptor(HostCall::close, descriptor)) {
        // The real close may set errno itself, so the injected value is put back after it.
        const int injected = errno;
        HostCalls::close(descriptor);
        errno = injected;
        return -1;
    }
    return HostCalls::close(descriptor);
}

int FakeHostCalls::rename(const char* from, const char* to) {
    return faultHits(HostCall::rename, from, to) ? -1 : HostCalls::rename(from, to);
}

// A descriptor that can take bytes says so at once; one that cannot is
// waited for by moving the clock on, one step at a time.
int FakeHostCalls::waitWritable(int descriptor, int timeoutMs, const sigset_t& waitMask) {
    if (faultHitsDescriptor(HostCall::wait, descriptor)) {
        return -1;
    }
    // A timeout of 0 only looks, so no real time passes; readiness or an error is returned at once
    // and the clock stays put.
    const int ready = HostCalls::waitWritable(descriptor, 0, waitMask);
    if (ready != 0) {
        return ready;
    }
    // One call moves the clock by at most waitStepMs: with a timeout of 2500 it moves 1000 and may
    // still return 0. A caller that wants the whole time has to call again and judge by nowMs.
    clockMs_ += std::min(timeoutMs, waitStepMs);
    if (whileWaiting_) {
        whileWaiting_();
    }
    // Looks again because the action may have made room, for instance by reading from the other
    // end of a pipe.
    return HostCalls::waitWritable(descriptor, 0, waitMask);
}

// --- Files -----------------------------------------------------------------------

std::string FakeSystem::path(std::string_view name) const {
    if (!name.empty() && name.front() == '/') {
        return std::string(name);
    }
    // An empty name gives the folder without a trailing slash, which is how listFolder gets its
    // default.
    return name.empty() ? folder_ : folder_ + "/" + std::string(name);
}

void FakeSystem::writeFile(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("FakeSystem::writeFile: cannot write " + path(name));
    }
}

std::string FakeSystem::writeShellScript(std::string_view name, std::string_view body) const {
    writeFile(name, "#!/bin/sh\n" + std::string(body));
    ::chmod(path(name).c_str(), 0755);
    return path(name);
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
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return ::lstat(path(name).c_str(), &status) == 0;
}

void FakeSystem::makeDirectory(std::string_view name) const {
    // Missing parents are made too, and a folder that is already there is no error.
    std::filesystem::create_directories(path(name));
}

std::vector<std::string> FakeSystem::listFolder(std::string_view name) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path(name))) {
        names.push_back(entry.path().filename().string());
    }
    // The host lists entries in no set order, so sorting lets tests compare the result directly.
    std::sort(names.begin(), names.end());
    return names;
}

void FakeSystem::enterTooDeepFolder() {
    // Starts from folder_ so that the chain hangs there even if the test has changed directory.
    if (::chdir(folder_.c_str()) != 0) {
        throw hostError("chdir " + folder_);
    }
    const std::string name = deepFolderName();
    // length follows the path's length by arithmetic: from a folder of 30 characters it goes to
    // 231, then 432, adding a slash and 200 characters each time. The loop ends once it exceeds
    // hostPathCapacity.
    for (std::size_t length = folder_.size(); length <= hostPathCapacity;
         length += 1 + name.size()) {
        if (::mkdir(name.c_str(), 0755) != 0 || ::chdir(name.c_str()) != 0) {
            throw hostError("a folder of the deep chain");
        }
        // Counted only once the folder has been entered, since removeTooDeepFolder goes down
        // exactly this many levels.
        ++deepFolders_;
    }
}

void FakeSystem::writeFileHere(std::string_view name, std::string_view bytes) const {
    const int descriptor =
        ::open(std::string(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A short write counts as a failure too, so a test never goes on with half a file.
    const bool written = descriptor >= 0 && ::write(descriptor, bytes.data(), bytes.size()) ==
                                                static_cast<ssize_t>(bytes.size());
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    if (!written) {
        throw hostError("FakeSystem::writeFileHere " + std::string(name));
    }
}

// Down the chain and back up by bare names, which stay short however deep it
// goes: whole paths that long are refused by the host.
void FakeSystem::removeTooDeepFolder() {
    if (deepFolders_ == 0 || ::chdir(folder_.c_str()) != 0) {
        return;
    }
    const std::string name = deepFolderName();
    for (int level = 0; level < deepFolders_; ++level) {
        if (::chdir(name.c_str()) != 0) {
            return;
        }
    }
    if (DIR* deepest = ::opendir(".")) {
        // unlink refuses directories on Linux, so the entries for the folder itself and its parent
        // survive; the files go, which leaves the folder empty for rmdir.
        while (const dirent* entry = ::readdir(deepest)) {
            ::unlink(entry->d_name);
        }
        ::closedir(deepest);
    }
    for (; deepFolders_ > 0; --deepFolders_) {
        // Steps up first, because the bare name is found only from the parent. Each rmdir empties
        // the level above for the next round, and the count drops only after a folder is gone.
        if (::chdir("..") != 0 || ::rmdir(name.c_str()) != 0) {
            return;
        }
    }
}

}  // namespace quill
