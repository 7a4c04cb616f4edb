// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "host/host_calls.h"
#include "host/runtime_error.h"
#include "ports/system_services.h"

namespace quill {

// How long a write may make no progress before it is given up on.
constexpr std::int64_t stallLimitMs = 10'000;

// Writes every byte to the descriptor at once, following up short counts.
// A descriptor that takes nothing for a while (a FIFO whose reader stopped, a
// printer offline) is waited for without spinning, and given up on with error
// 160 once stallLimitMs pass without progress, as the PC BIOS gave up on a busy
// printer. Meanwhile the terminal, when there is one, acts on a Ctrl-Break.
// Returns 0 when everything went out, else the run-time error number.
int writeWithStallLimit(HostCalls& host, int descriptor, std::string_view bytes, FileKind kind,
                        TerminalHandover* terminal);

}  // namespace quill
