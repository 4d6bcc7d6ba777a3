#pragma once
// The resident set of the benchmark's own process, for memory counters.
#include <cstdio>
#include <unistd.h>

namespace kelvo::bench {

// In bytes, as the system counts it; 0 when it cannot be read.
inline double ResidentBytes() {
  long Pages = 0, Resident = 0;
  if (FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2)
      Resident = 0;
    std::fclose(F);
  }
  return static_cast<double>(Resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

} // namespace kelvo::bench
