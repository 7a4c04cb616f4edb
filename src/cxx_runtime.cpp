// SPDX-License-Identifier: MIT
// The few pieces of the C++ run time that the program's code still refers
// to, so that it links no C++ library: the program is built without
// exceptions and RTTI, and claims no heap once it runs (everything lives in
// static storage), so what is left is allocation for the odd object at
// start-up, the deleting destructors the compiler emits beside every virtual
// one, and the slot an abstract class's table holds for its pure functions.
// A failed allocation has no exception to throw: it aborts, and SIGABRT's
// handler gives the terminal back.
#include <cstddef>
#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
    void* const memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        std::abort();
    }
    return memory;
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

// Called only through a pure virtual function of an object not yet (or no
// longer) whole: a fault, ended as the C++ library would end it.
// The name is the C++ ABI's, reserved for the run time this stands in for.
extern "C" void __cxa_pure_virtual() {  // NOLINT(bugprone-reserved-identifier)
    std::abort();
}
