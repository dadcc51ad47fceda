// The host's monotonic clock in nanoseconds: the machine's clock for the
// front ends that run in real time (the terminal, the window).
#pragma once

#include <cstdint>
#include <ctime>

inline std::uint64_t MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}
