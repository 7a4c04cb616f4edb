// SPDX-License-Identifier: MIT
#include "host/runtime_error.h"

#include <sys/stat.h>

#include <cerrno>

#include "host/host_path.h"
#include "ports/system_services.h"

namespace quill {

namespace {

// Highest digit first, with shifts 12, 8, 4 and 0, so 0x0010 keeps its leading zeros as 0010.
void appendHex4(RuntimeErrorReport& report, std::uint16_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        report.append(digits[(value >> shift) & 0xF]);
    }
}

void appendDecimal3(RuntimeErrorReport& report, int number) {
    // Keeps each digit within 0 to 9: a negative number shows as 000, and 1005 would show as 005.
    const int shown = number < 0 ? 0 : number % 1000;
    report.append(static_cast<char>('0' + shown / 100));
    report.append(static_cast<char>('0' + shown / 10 % 10));
    report.append(static_cast<char>('0' + shown % 10));
}

int deviceErrorNumber(int hostErrno) {
    switch (hostErrno) {
        case ENXIO:
        case ENODEV:
        case EBUSY:
            return ioError::deviceNotReady;
        case ENOSPC:
            return ioError::printerOutOfPaper;
        case EIO:
            return ioError::deviceWriteFault;
        default:
            return ioError::generalFailure;
    }
}

bool folderMissing(HostCalls& host, const char* path) {
    HostPath folder;
    // Without a folder part, or with one that does not fit, ENOENT stays a missing file.
    if (!folder.assign(folderOf(path)) || folder.empty()) {
        return false;
    }
    struct stat status {};
    if (host.stat(folder.cString(), status) != 0) {
        // Other stat failures, such as EACCES, do not prove the folder missing.
        return errno == ENOENT || errno == ENOTDIR;
    }
    return !S_ISDIR(status.st_mode);
}

}  // namespace

RuntimeErrorReport formatRuntimeError(int number, std::uint16_t segment, std::uint16_t offset) {
    RuntimeErrorReport report("Runtime error ");
    appendDecimal3(report, number);
    report.append(" at ");
    appendHex4(report, segment);
    report.append(':');
    appendHex4(report, offset);
    report.append(".\r\n");
    return report;
}

int errorNumberForErrno(int hostErrno, FileKind kind, bool folderMissing) {
    switch (hostErrno) {
        case ENOENT:
            return folderMissing ? ioError::pathNotFound : ioError::fileNotFound;
        // A name the host cannot resolve as a path at all is as good as a
        // missing folder.
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return ioError::pathNotFound;
        case EMFILE:
        case ENFILE:
            return ioError::tooManyOpenFiles;
        // Read-only files and disks, directories where a file was wanted, and
        // a program file that is running are all "may not be written".
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return ioError::accessDenied;
        case EDQUOT:
        case EFBIG:
            return ioError::diskWriteError;
        default:
            break;
    }
    // ENOSPC gets this far: it means out of paper on a device but a disk write error on a regular
    // file. EIO on a regular file is a general failure.
    if (kind == FileKind::device) {
        return deviceErrorNumber(hostErrno);
    }
    return hostErrno == ENOSPC ? ioError::diskWriteError : ioError::generalFailure;
}

int openFailureNumber(HostCalls& host, int hostErrno, const char* path) {
    struct stat status {};
    // hostErrno came in by value, so this stat may overwrite errno. A path that cannot be examined
    // counts as a regular file.
    const bool isDevice = host.stat(path, status) == 0 && !S_ISREG(status.st_mode);
    const FileKind kind = isDevice ? FileKind::device : FileKind::regularFile;
    return errorNumberForErrno(hostErrno, kind, hostErrno == ENOENT && folderMissing(host, path));
}

}  // namespace quill
