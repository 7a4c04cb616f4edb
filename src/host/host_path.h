// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "ports/bounded_text.h"

namespace quill {

// A host path with the terminating 0 that system calls need. It refuses, and
// never cuts, a path longer than hostPathCapacity or one holding a 0 byte, so
// that a failed assign can never name another file.
class HostPath {
  public:
    bool assign(std::string_view path);
    bool append(std::string_view part);
    void clear() {
        length_ = 0;
        data_[0] = '\0';
    }

    const char* cString() const { return data_.data(); }
    std::string_view view() const { return {data_.data(), length_}; }
    bool empty() const { return length_ == 0; }

  private:
    std::array<char, hostPathCapacity + 1> data_{};
    std::size_t length_ = 0;
};

// folder, a slash unless the folder ends in one, and name; a bare name when the
// folder is empty. False when the result would not be a host path.
bool joinPath(HostPath& path, std::string_view folder, std::string_view name);

// The folder part of a path ("" for a bare name, "/" for a name in the root)
// and the name after the last slash.
std::string_view folderOf(std::string_view path);
std::string_view nameOf(std::string_view path);

}  // namespace quill
