#pragma once

#include <cstddef>

// Counts heap allocations made through operator new, so a benchmark can report
// how many a hot path makes per call.
namespace AllocCounter {
std::size_t count();
}
