// How fast bytes cross the serial path: the door's SendRemote and RemoteKey through the
// internal UART driver, its interrupt handler and the UART model, and through the FOSSIL, onto
// an in-memory line and onto a pipe. Prints bytes per second for each.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "comm/port_layer.h"
#include "door/session_info.h"
#include "door/session_start.h"
#include "igm/program_state.h"
#include "platform/clock.h"
#include "platform/fossil_service.h"
#include "platform/idle.h"
#include "platform/line_fake.h"
#include "platform/line_fd.h"
#include "platform/machine.h"
#include "platform/serial_board.h"

namespace {

constexpr size_t kBytes = 4 << 20;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Report(const char* what, size_t bytes, double seconds) {
  std::printf("%-44s %10.2f MB/s  %8.3f us/byte\n", what, bytes / seconds / 1e6,
              seconds * 1e6 / bytes);
}

struct Rig {
  Rig(pc::LineBackend& line, bool real_idle)
      : idle(clock),
        board(lines, real_idle ? static_cast<pc::Clock&>(real_clock) : clock),
        fossil(lines, true) {
    lines.Attach(1, &line);
    machine.clock = real_idle ? static_cast<pc::Clock*>(&real_clock) : &clock;
    machine.idle = real_idle ? static_cast<pc::Idle*>(&real) : &idle;
    machine.serial = &board;
    machine.fossil = &fossil;
  }
  pc::FakeClock clock;
  pc::FakeIdle idle;
  pc::RealClock real_clock;
  pc::RealIdle real;  // sleeps in poll() when the program looks idle
  pc::SerialLines lines;
  pc::SerialBoard board;
  pc::FossilService fossil;
  pc::Machine machine;
};

void OpenSession(bool fossil) {
  dl::ResetProgramStateForTests();
  dl::HandSessionToPortLayer();
  dl::Session().ComPort = 1;
  dl::GetDefaultPorts();
  dl::SetDriverPorts();
  if (fossil) {
    dl::SelectFossil();
  } else {
    dl::SelectInternal();
  }
  dl::OpenPort(1);
  dl::SetPortSpeed(115200);
  dl::Session().PortOpened = true;
}

void SendBench(const char* what, bool fossil, pc::LineBackend& line, bool real_idle = false) {
  Rig rig(line, real_idle);
  pc::MachineScope scope(rig.machine);
  OpenSession(fossil);
  const std::string screen(2000, 'x');  // one full screen of text at a time
  const auto start = std::chrono::steady_clock::now();
  for (size_t sent = 0; sent < kBytes; sent += screen.size()) dl::SendRemote(screen);
  dl::ShutdownPort();
  Report(what, kBytes, Seconds(start));
}

void ReceiveBench() {
  pc::FakeLine line;
  Rig rig(line, false);
  pc::MachineScope scope(rig.machine);
  OpenSession(false);
  const std::string typed(kBytes, 'k');
  line.Feed(typed);
  size_t got = 0;
  const auto start = std::chrono::steady_clock::now();
  uint8_t key = 0;
  while (got < kBytes) {
    if (dl::RemoteKey(key)) {
      ++got;
    } else {
      rig.idle.Pause();  // fake time: the line hands over 10 ms worth at 115200
    }
  }
  // Processor time per byte; the fake clock, not this figure, sets the line's own pace.
  Report("receive, internal driver, memory line (CPU)", kBytes, Seconds(start));
  dl::ShutdownPort();
}

}  // namespace

int main() {
  pc::FakeLine memory_line;
  SendBench("send, internal driver, memory line", false, memory_line);
  pc::FakeLine fossil_line;
  SendBench("send, FOSSIL, memory line", true, fossil_line);
  pc::FakeLine idle_line;
  SendBench("send, internal driver, memory line, real idle", false, idle_line, true);

  int fds[2];
  if (pipe(fds) != 0) return 1;
  std::thread drain([&] {
    char buffer[65536];
    while (read(fds[0], buffer, sizeof buffer) > 0) {
    }
  });
  {
    pc::FdLine pipe_line(fds[1], fds[1], true);
    SendBench("send, internal driver, pipe (write per byte)", false, pipe_line);
  }
  drain.join();
  close(fds[0]);

  ReceiveBench();
  return 0;
}
