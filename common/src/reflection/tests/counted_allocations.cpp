// The replacement operators live in a file of their own, so that no caller sees the malloc and
// free behind them and takes the pair for a mismatch.
#include "counted_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> countedSize{0};
std::atomic<int> counted{0};

} // namespace

void* operator new(std::size_t size) {
    const std::size_t from = countedSize;
    if (from != 0 && size >= from) {
        ++counted;
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace reflection::testing {

int allocationsOfAtLeast(std::size_t size, const std::function<void()>& work) {
    counted = 0;
    countedSize = size;
    work();
    countedSize = 0;
    return counted;
}

} // namespace reflection::testing
