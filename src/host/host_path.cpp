// SPDX-License-Identifier: MIT
#include "host/host_path.h"

#include "ports/text_slices.h"

namespace quill {

// Builds paths in a fixed buffer and splits them as views into the caller's text, which must
// outlive them. A refused assign leaves the path empty, a refused append leaves it unchanged.
bool HostPath::assign(std::string_view path) {
    clear();
    return append(path);
}

bool HostPath::append(std::string_view part) {
    // Subtracting cannot wrap, as length_ never passes the capacity.
    if (part.size() > hostPathCapacity - length_ || part.find('\0') != std::string_view::npos) {
        return false;
    }
    for (char c : part) {
        data_[length_++] = c;
    }
    data_[length_] = '\0';
    return true;
}

bool joinPath(HostPath& path, std::string_view folder, std::string_view name) {
    path.clear();
    if (folder.empty()) {
        return path.append(name);
    }
    // A refusal midway leaves the parts already appended in path.
    return path.append(folder) && (folder.back() == '/' || path.append("/")) && path.append(name);
}

std::string_view folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    // "/a" gives "/", "a/b" gives "a".
    return headOf(path, slash == 0 ? 1 : slash);
}

std::string_view nameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : tailFrom(path, slash + 1);
}

}  // namespace quill
