#pragma once
// Every heap allocation made by the benchmark process (operator new in all
// its forms is replaced in AllocationCounter.cpp), so a benchmark can report
// how many a frame makes.

#include <cstdint>

namespace bench {

std::uint64_t allocationCount();

}  // namespace bench
