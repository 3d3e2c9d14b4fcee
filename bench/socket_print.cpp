// A long Print to a caller on a real socket: colour-code texts of 255 characters through the
// colour interpreter, the port layer (internal UART driver, or FOSSIL) and the local echo, onto
// one end of a socket pair that a reader drains. Prints the bytes per second that arrive
// (target at least 1 MB/s).
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "comm/fossil.h"
#include "comm/port_layer.h"
#include "door/output.h"
#include "door/session_info.h"
#include "igm/program_state.h"
#include "platform/clock.h"
#include "platform/fossil_service.h"
#include "platform/idle.h"
#include "platform/line_fd.h"
#include "platform/machine.h"
#include "platform/serial_board.h"
#include "platform/serial_lines.h"
#include "platform/text_screen_memory.h"
#include "tests/support/test_session.h"

namespace {

constexpr size_t kTarget = 4 << 20;  // bytes at the caller's end per run

// A report-like line: a colour change every few words, 255 characters in all.
std::string LongText() {
  std::string text;
  const char* colours[] = {"`9", "`%", "`1", "`!", "`3"};
  for (int i = 0; text.size() < 240; ++i) text += std::string(colours[i % 5]) + "Docklands ";
  return text.substr(0, 255);
}

void Run(const char* what, bool fossil) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return;
  std::atomic<size_t> received{0};
  std::thread reader([&] {
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(pair[1], buffer, sizeof buffer)) > 0) received += static_cast<size_t>(n);
  });

  pc::RealClock clock;
  pc::RealIdle idle;
  pc::MemoryTextScreen screen;
  pc::SerialLines lines;
  pc::FdLine line(pair[0], pair[0], false);
  lines.Attach(1, &line);
  pc::SerialBoard board(lines, clock);
  pc::FossilService fossil_service(lines, true);
  pc::Machine machine;
  machine.clock = &clock;
  machine.idle = &idle;
  machine.screen = &screen;
  machine.serial = &board;
  machine.fossil = &fossil_service;
  pc::MachineScope scope(machine);

  dl::ResetProgramStateForTests();
  testing_support::StartTestSession({.stacking = false});
  dl::Session().ComPort = 1;
  screen.SetWindow(pc::Window{1, 1, 80, 24});
  dl::GetDefaultPorts();
  dl::SetDriverPorts();
  if (fossil) {
    dl::SelectFossil();
    dl::FossilPortIndex() = 0;
  } else {
    dl::SelectInternal();
  }
  dl::OpenPort(1);
  dl::SetPortSpeed(115200);
  dl::Session().PortOpened = true;

  const std::string text = LongText();
  const auto start = std::chrono::steady_clock::now();
  size_t prints = 0;
  while (received < kTarget) {
    dl::PrintLn(text);
    ++prints;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  dl::ShutdownPort();
  dl::SelectInternal();
  lines.Attach(1, nullptr);
  shutdown(pair[0], SHUT_WR);
  reader.join();
  close(pair[0]);
  close(pair[1]);
  const double bytes = static_cast<double>(received.load());
  std::printf("%-34s %8.2f MB/s  (%zu lines of 255 characters, %.0f bytes each on the line)\n",
              what, bytes / seconds / 1e6, prints, bytes / static_cast<double>(prints));
}

}  // namespace

int main() {
  Run("Print to a socket, UART driver", false);
  Run("Print to a socket, FOSSIL", true);
  return 0;
}
