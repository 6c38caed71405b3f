// Allocations counted by size: the test program that links counted_allocations.cpp has the global
// operator new replaced by one that counts, while a piece of work runs, every allocation of at
// least a given size, so the small allocations around a large copy do not count.
#pragma once

#include <cstddef>
#include <functional>

namespace reflection::testing {

int allocationsOfAtLeast(std::size_t size, const std::function<void()>& work);

} // namespace reflection::testing
