// Small Linux helpers that several platform pieces share: a monotonic millisecond clock, a
// whole write to a descriptor, and the raw terminal mode.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

namespace pc {

// Milliseconds of the monotonic clock: for waits and time-outs, never for the time of day.
uint64_t MonotonicMs();

// Writes all of data unless the descriptor fails, or takes nothing for wait_ms while it would
// block. Safe in a signal handler.
void WriteWhole(int fd, const char* data, size_t size, int wait_ms);

// Turns settings into the raw mode: bytes at once, 8 bits, no echo, no signals and no flow
// control, so that every key reaches the program as it was typed.
void MakeRawMode(termios& settings);

}  // namespace pc
