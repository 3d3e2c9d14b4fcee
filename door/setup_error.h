// The ends of start-up: a setup error with its hint, and a run-time error of the file reads.
// Both show on the local screen only; the caller's port is not open yet.
#pragma once

#include <string_view>

namespace dl {

// Shows the error and the node set-up hint, waits 80 hundredths, ends with exit code 0.
[[noreturn]] void SetupError(std::string_view text);

// "Runtime error <n> at 0000:0000." and the end with exit code n, as the text-file routines
// ended a program on a bad number (106) or a failed read (100).
[[noreturn]] void RuntimeError(int code);

// Writes one line to the local screen with ScreenWrite and a line end.
void ScreenWriteLine(std::string_view text);

}  // namespace dl
