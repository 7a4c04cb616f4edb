// The program's own handler for an exception that nothing catches (in
// practice only a failed allocation at start-up). The C++ runtime's default
// prints the exception's type by demangling its name, which links the whole
// demangler (some 40 KB, resident on every start) for a message the terminal
// would never show: the alternate screen is left a moment later. Defining the
// handler the runtime installs by default keeps that code out of the link.
// abort raises SIGABRT, whose handler gives the terminal back.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

}  // namespace __gnu_cxx
