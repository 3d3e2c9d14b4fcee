// The whole serial path on real Linux ends: the port layer and UART driver on a board whose
// COM2 line comes from PC_COM2 ("fd:N,telnet"), a socket pair standing in for the BBS's socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "comm/port_layer.h"
#include "comm/uart_driver.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "platform/serial_board.h"
#include "platform/serial_setup.h"
#include "serial_test_machine.h"

namespace dl {
namespace {

std::string ReadSome(int fd, size_t want) {
  std::string got;
  char buffer[256];
  while (got.size() < want) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

TEST(RealLine, TelnetSocketCarriesTheSessionAndItsCloseDropsTheCarrier) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const std::string text = "fd:" + std::to_string(pair[0]) + ",telnet";
  setenv("PC_COM2", text.c_str(), 1);

  pc::RealClock clock;
  pc::RealIdle idle;
  pc::SerialLines lines(pc::OpenComLine);
  lines.set_opened_callback([&](pc::LineBackend& line) { idle.AddWakeFd(line.WakeFd()); });
  pc::SerialBoard board(lines, clock);
  pc::Machine machine;
  machine.clock = &clock;
  machine.idle = &idle;
  machine.serial = &board;
  pc::MachineScope scope(machine);
  HandedPortSettings settings;
  settings->ComPort = 2;
  GetDefaultPorts();
  SetDriverPorts();

  ASSERT_TRUE(OpenPort(2));
  SetPortSpeed(38400);
  settings->PortOpened = true;
  idle.Pause();  // the door waits: its telnet offer goes out
  const std::string offer = ReadSome(pair[1], 15);
  EXPECT_EQ(offer.size(), 15u);

  SendRemote("Bay\xFF");
  idle.Pause();  // the door waits, and what it sent goes out in one write
  EXPECT_EQ(ReadSome(pair[1], 5), "Bay\xFF\xFF");

  ASSERT_EQ(write(pair[1], "\xFF\xFB\x03N", 4), 4);
  uint8_t key = 0;
  bool got = false;
  for (int pass = 0; pass < 5000 && !got; ++pass) {
    got = RemoteKey(key);
    if (!got) idle.Pause();
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(key, 'N');

  close(pair[1]);  // the caller hangs up
  bool carrier = true;
  for (int pass = 0; pass < 5000 && carrier; ++pass) {
    idle.Pause();
    carrier = CarrierPresent();
  }
  EXPECT_FALSE(carrier);
  ShutdownPort();
  // The line is the BBS's: it stays open for it after the door lets the port go.
  EXPECT_EQ(fcntl(pair[0], F_GETFD) >= 0, true);
  unsetenv("PC_COM2");
  close(pair[0]);
}

}  // namespace
}  // namespace dl
