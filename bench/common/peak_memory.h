#pragma once

// The memory a piece of work takes at its peak, read from /proc/self/status: the rise of the
// resident high-water mark over the resident size before it, freed memory returned to the system
// first so that the rise is what the work takes, not what earlier work left to reuse.
#include <malloc.h>

#include <fstream>
#include <string>
#include <string_view>

namespace bench_common {

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 when it is missing.
inline double StatusKiB(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::stod(line.substr(field.size()));
  return 0;
}

// Runs `run` once and answers how far its peak rose above what the process held before, in MiB.
template <class Run>
double PeakRiseMiB(Run&& run) {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
  const double before = StatusKiB("VmRSS:");
  run();
  return (StatusKiB("VmHWM:") - before) / 1024;
}

}  // namespace bench_common
