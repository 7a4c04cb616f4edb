// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "host/host_calls.h"
#include "ports/bounded_text.h"

namespace quill {

// The absolute path of name against the current directory, "." and ".."
// resolved lexically and letter case kept; empty when it would be longer
// than a host path, or the current directory has none.
PathText expandPath(HostCalls& host, std::string_view name);

// Whether name has such an absolute path.
bool hasAbsolutePath(HostCalls& host, std::string_view name);

}  // namespace quill
