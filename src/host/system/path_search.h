// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "host/host_calls.h"
#include "ports/bounded_text.h"

namespace quill {

// The name in the current directory, then in each folder of the list (split
// at ':', empty entries skipped) in order: in each, the exact name, else one
// that differs only in letter case. The first regular file found whose full
// path is a host path; empty when there is none.
PathText searchPath(HostCalls& host, std::string_view name, std::string_view list);

}  // namespace quill
