// SPDX-License-Identifier: MIT
#include "host/system/path_expansion.h"

#include <array>
#include <cstring>

#include "host/host_path.h"
#include "ports/text_slices.h"

namespace quill {
namespace {

// Builds an absolute path one component at a time, resolving "." and ".."
// lexically; it refuses, rather than cuts, a result that grows too long.
class PathBuilder {
  public:
    explicit PathBuilder(HostCalls& host) : host_(host) {}

    // Starts from the current directory, which the host gives already
    // resolved; false when it has no host path.
    bool startAtCurrentDirectory() {
        if (host_.getcwd(text_.data(), text_.size()) == nullptr) {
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

    HostCalls& host_;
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

}  // namespace

PathText expandPath(HostCalls& host, std::string_view name) {
    PathBuilder builder(host);
    return buildAbsolutePath(name, builder) ? builder.result() : PathText();
}

bool hasAbsolutePath(HostCalls& host, std::string_view name) {
    PathBuilder builder(host);
    return buildAbsolutePath(name, builder);
}

}  // namespace quill
