// SPDX-License-Identifier: MIT
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quill {

// Sets an environment variable for the test's while and puts back what was there.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Copied into a string because setenv and unsetenv may invalidate the pointer getenv
        // returned.
        saved_ = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        set(value);
    }
    ~ScopedEnvironment() { set(saved_ ? saved_->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* value) {
        if (value != nullptr) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Kept as a pointer, so the name must outlive this object.
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace quill
