// SPDX-License-Identifier: MIT
// The few pieces of the C++ run time that the program's code refers to, so
// that it links no C++ library. The program is built without exceptions and
// RTTI and allocates nothing with new (everything lives in static storage),
// so what is left is what the compiler and the standard headers emit calls
// to: the deleting destructors beside every virtual one, the slot an
// abstract class's table holds for its pure functions, and the standard
// library's throw helpers where the optimiser keeps a bounds check out of
// line. None of them is ever reached in a sound run: each prints one line and
// aborts, and SIGABRT's handler gives the terminal back. No operator new is
// defined: a new that nobody planned then needs the C++ library, which the
// `needed` test refuses.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char* what) {
    std::fputs("quillbarrow: internal error: ", stderr);
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace

// Called only by the deleting destructor of an object made with new. The
// compiler would have the unsized form beside it, which nothing here calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsized-deallocation"
void operator delete(void*, std::size_t) noexcept {
    fault("delete of an object never allocated");
}
#pragma GCC diagnostic pop

// Called only through a pure virtual function of an object not yet (or no
// longer) whole. The name is the C++ ABI's, reserved for the run time this
// stands in for.
extern "C" void __cxa_pure_virtual() {  // NOLINT(bugprone-reserved-identifier)
    fault("pure virtual function called");
}

// The names are the C++ library's, declared by its headers
// (<bits/functexcept.h>); a failed bounds check of string_view::substr and
// its like calls this when it is not inlined.
namespace std {
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl58-cpp)
[[noreturn]] void __throw_out_of_range_fmt(const char* format, ...) {
    fault(format);
}
}  // namespace std
