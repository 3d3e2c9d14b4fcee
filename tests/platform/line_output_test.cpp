// Lines on descriptors whose other end stops taking bytes: the program is never held in a
// write, clear-to-send tells it when to wait, nothing is lost while the caller is merely slow,
// and a caller who takes nothing for the stall limit counts as gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/line_config.h"
#include "platform/line_fd.h"
#include "tests/support/read_until_quiet.h"

namespace pc {
namespace {

// Waits (not a timing assertion: the loop only gives the line time to act).
template <typename Done>
bool WaitFor(Done done) {
  for (int i = 0; i < 10000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// The caller's end of a line: a socket pair or a pipe, left blocking as a BBS hands it over.
struct Wire {
  int door = -1;    // the door writes here
  int caller = -1;  // the caller would read here
  explicit Wire(bool socket) {
    int fds[2] = {-1, -1};
    if (socket) {
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
      door = fds[0];
      caller = fds[1];
    } else {
      EXPECT_EQ(pipe(fds), 0);
      door = fds[1];
      caller = fds[0];
    }
  }
  ~Wire() {
    close(door);
    close(caller);
  }
  std::string ReadAll() const { return testing_support::ReadUntilQuiet(caller, 200); }
};

std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + i % 23);
  return text;
}

class LineOutput : public ::testing::TestWithParam<bool> {};

TEST_P(LineOutput, ACallerWhoStopsReadingHoldsUpNothingAndLosesNothing) {
  Wire wire(GetParam());
  const int flags_before = fcntl(wire.door, F_GETFL);
  FdLine line(wire.door, wire.door, false);
  // Far more than the socket or pipe holds: every write returns at once.
  const std::string text = Pattern(kLineHighWater * 16);
  for (size_t at = 0; at < text.size(); at += 1000) {
    line.Write(reinterpret_cast<const uint8_t*>(text.data() + at),
               std::min<size_t>(1000, text.size() - at));
  }
  line.Flush();
  EXPECT_FALSE(line.ClearToSend()) << "the buffer is past its mark: the sender must wait";
  EXPECT_TRUE(line.Carrier()) << "a slow caller is not yet a gone one";
  EXPECT_EQ(fcntl(wire.door, F_GETFL), flags_before) << "the shared descriptor is left as it was";

  std::string got;
  std::thread reader([&] { got = wire.ReadAll(); });
  EXPECT_TRUE(WaitFor([&] {
    line.Flush();
    return line.pending() == 0;
  }));
  reader.join();
  EXPECT_TRUE(got == text) << "got " << got.size() << " of " << text.size() << " bytes";
  EXPECT_TRUE(line.ClearToSend());
  EXPECT_TRUE(line.Carrier());
}

TEST_P(LineOutput, ACallerWhoTakesNothingForTheStallLimitIsGone) {
  Wire wire(GetParam());
  FdLine line(wire.door, wire.door, false);
  const std::string text = Pattern(kLineHighWater * 16);
  line.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_TRUE(line.Carrier());
  line.set_stall_ms(20);
  EXPECT_TRUE(WaitFor([&] { return !line.Carrier(); }));
  // Gone as on a dropped carrier: nothing to read, and what is sent is lost, never waited for.
  uint8_t byte = 0;
  EXPECT_EQ(line.Read(byte), LineRead::kClosed);
  EXPECT_TRUE(line.ClearToSend());
  EXPECT_EQ(line.pending(), 0u);
}

TEST_P(LineOutput, TheEndGivesUpOnACallerWhoTakesNothing) {
  Wire wire(GetParam());
  FdLine line(wire.door, wire.door, false);
  const std::string text = Pattern(kLineHighWater * 16);
  line.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  line.Drain();  // returns: nobody reads, and the end does not wait for them
  EXPECT_GT(line.pending(), 0u);
  std::string got;
  std::thread reader([&] { got = wire.ReadAll(); });
  line.Drain();  // a caller who reads gets everything
  reader.join();
  EXPECT_EQ(line.pending(), 0u);
  EXPECT_EQ(got.size(), text.size());
}

INSTANTIATE_TEST_SUITE_P(SocketAndPipe, LineOutput, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Socket" : "Pipe");
                         });

TEST(LineSetting, StallLimitIsWholeSecondsUpToAnHour) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t stall_ms;
  };
  const Case cases[] = {
      {"fd:3", true, kLineStallMs},
      {"fd:3,stall=2", true, 2000},
      {"stdio,telnet,stall=3600", true, 3600000},
      {"fd:3,stall=0", false, 0},
      {"fd:3,stall=3601", false, 0},
      {"fd:3,stall=", false, 0},
      {"fd:3,stall=1.5", false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<LineSetting> setting = ParseLineSetting(c.text);
    ASSERT_EQ(setting.has_value(), c.ok) << c.text;
    if (setting) {
      EXPECT_EQ(setting->stall_ms, c.stall_ms) << c.text;
    }
  }
}

}  // namespace
}  // namespace pc
