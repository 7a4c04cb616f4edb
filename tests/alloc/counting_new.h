// SPDX-License-Identifier: MIT
#pragma once

namespace quill {

// How many times the global operator new has been called in this binary.
long allocationCount();

}  // namespace quill
