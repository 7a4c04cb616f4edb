// SPDX-License-Identifier: MIT
#include "host/system/path_search.h"

#include <sys/stat.h>

#include "host/host_path.h"
#include "host/system/path_expansion.h"
#include "ports/ascii.h"
#include "ports/text_slices.h"

namespace quill {
namespace {

constexpr char listSeparator = ':';

bool isRegularFile(HostCalls& host, const char* path) {
    struct stat status {};
    return host.stat(path, status) == 0 && S_ISREG(status.st_mode);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The candidate's folder is scanned for a name that differs only in letter
// case. Of several such names the smallest in byte order wins, so the answer
// does not depend on the order the folder lists them in.
bool findIgnoringCase(HostCalls& host, const HostPath& candidate, HostPath& found) {
    const std::string_view wanted = nameOf(candidate.view());
    const std::string_view prefix =
        headOf(candidate.view(), candidate.view().size() - wanted.size());
    HostPath folder;
    if (wanted.empty() || !folder.assign(prefix.empty() ? std::string_view(".") : prefix)) {
        return false;
    }
    DIR* listing = host.opendir(folder.cString());
    if (listing == nullptr) {
        return false;
    }
    bool any = false;
    HostPath trial;
    while (const dirent* entry = host.readdir(listing)) {
        const std::string_view entryName(entry->d_name);
        if (!equalIgnoringCase(entryName, wanted)) {
            continue;
        }
        const bool better = !any || entryName < nameOf(found.view());
        if (better && joinPath(trial, {}, prefix) && trial.append(entryName) &&
            isRegularFile(host, trial.cString())) {
            found = trial;
            any = true;
        }
    }
    host.closedir(listing);
    return any;
}

// The exact name first, then one that differs only in letter case; only
// regular files count, and a candidate too long for a host path is not found.
bool findInFolder(HostCalls& host, std::string_view folder, std::string_view name,
                  HostPath& found) {
    HostPath candidate;
    if (name.empty() || !joinPath(candidate, folder, name)) {
        return false;
    }
    if (isRegularFile(host, candidate.cString())) {
        found = candidate;
        return true;
    }
    return findIgnoringCase(host, candidate, found);
}

// A file found counts only when its full path is a host path as well: in a
// current directory too deep for one, a name relative to it is not found.
bool findWithFullPath(HostCalls& host, std::string_view folder, std::string_view name,
                      HostPath& found) {
    return findInFolder(host, folder, name, found) && hasAbsolutePath(host, found.view());
}

}  // namespace

PathText searchPath(HostCalls& host, std::string_view name, std::string_view list) {
    HostPath found;
    if (findWithFullPath(host, {}, name, found)) {
        return PathText(found.view());
    }
    while (!list.empty()) {
        const std::size_t separator = list.find(listSeparator);
        const std::string_view folder = headOf(list, separator);
        list = separator == std::string_view::npos ? std::string_view()
                                                   : tailFrom(list, separator + 1);
        if (!folder.empty() && findWithFullPath(host, folder, name, found)) {
            return PathText(found.view());
        }
    }
    return {};
}

}  // namespace quill
