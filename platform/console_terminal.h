// The local console's terminal: raw mode on, and put back as it was on every way out (Halt,
// a normal exit, a fatal signal), keeping the program's last screen on it.
#pragma once

namespace pc {

// How long the end waits for a terminal that takes nothing before it gives up on it.
constexpr int kConsoleExitWaitMs = 300;

// Puts the terminal on in_fd into raw mode (reads never block) and arranges the restore for
// out_fd, a descriptor that never blocks. False when in_fd is not a terminal. One console per
// process.
bool EnterRawMode(int in_fd, int out_fd);

// The row (from 1; 26 is below the screen) where the cursor is left at the restore, so that the
// shell's prompt comes just below the program's last words (see ExitRow). Until it is set, the
// prompt goes below the whole screen.
void SetConsoleExitRow(int row);

// The rows of the terminal on fd now (0 when it does not say).
int TerminalRows(int fd);

// True once after the terminal has changed its size (SIGWINCH): what it shows must be drawn
// again whole, for the new size.
bool TakeConsoleResized();

// Leaves raw mode: colours, cursor and wrapping back, the saved terminal settings back. Safe to
// call again and from a signal handler; does nothing when raw mode is not on.
void RestoreConsole();

}  // namespace pc
