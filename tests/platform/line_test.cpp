// Line backends and their options: telnet, UTF-8, the line texts, pipes and loopback TCP.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/line_config.h"
#include "platform/line_fake.h"
#include "platform/line_fd.h"
#include "platform/line_filters.h"
#include "platform/line_socket.h"

namespace pc {
namespace {

// The data bytes, past the protocol's own.
std::string ReadAll(LineBackend& line) {
  std::string got;
  uint8_t byte = 0;
  for (;;) {
    const LineRead read = line.Read(byte);
    // kControl means a protocol byte was used up and nothing reached the data, so reading goes on;
    // kNothingYet or kClosed ends the collection.
    if (read == LineRead::kControl) continue;
    if (read != LineRead::kByte) return got;
    got.push_back(static_cast<char>(byte));
  }
}

// The length is given because the offer holds NUL bytes, where a constructor that takes only the
// pointer would stop.
const std::string kOffer("\xFF\xFB\x00\xFF\xFD\x00\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03", 15);

// Waits (not a timing assertion: the loop only gives the other end time to act).
template <typename Done>
bool WaitFor(Done done) {
  // This gives the other end up to about two seconds in 1 ms steps.
  for (int i = 0; i < 2000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST(TelnetLine, OffersBinaryEchoAndNoGoAhead) {
  auto inner = std::make_unique<FakeLine>();
  FakeLine& wire = *inner;
  TelnetLine line(std::move(inner));
  // The offer is written as the TelnetLine is built, before any input arrives.
  EXPECT_EQ(wire.Take(), kOffer);
}

TEST(TelnetLine, CommandsAreTakenOutOfTheInput) {
  struct Case {
    const char* note;
    std::string wire;
    std::string data;
    std::string reply;
  };
  const Case cases[] = {
      {"plain bytes", "abc", "abc", ""},
      {"doubled FFh is data",
       std::string("a\xFF\xFF"
                   "b"),
       std::string("a\xFF"
                   "b"),
       ""},
      {"our own offers accepted", std::string("\xFF\xFD\x01\xFF\xFB\x03x"), "x", ""},
      {"other requests refused", std::string("\xFF\xFD\x18\xFF\xFB\x1Fy"), "y",
       std::string("\xFF\xFC\x18\xFF\xFE\x1F")},
      {"subnegotiation dropped", std::string("\xFF\xFA\x18\x00xterm\xFF\xF0z", 12), "z", ""},
      {"two-byte command dropped", std::string("\xFF\xF1q"), "q", ""},
      {"CR NUL is CR", std::string("\r\0w", 3), "\rw", ""},
      {"CR LF is CR", "a\r\nb", "a\rb", ""},
      {"a lone LF stays", "a\nb", "a\nb", ""},
      {"CR CR LF is two CRs", "\r\r\n", "\r\r", ""},
      {"LF CR LF keeps the first LF", "\n\r\n", "\n\r", ""},
  };
  // Each row gets a new line, and the Take at 702 throws the offer away, so the reply holds only
  // what that row's input produced.
  for (const Case& c : cases) {
    auto inner = std::make_unique<FakeLine>();
    FakeLine& wire = *inner;
    TelnetLine line(std::move(inner));
    wire.Take();
    wire.Feed(c.wire);
    EXPECT_EQ(ReadAll(line), c.data) << c.note;
    // Requests for options outside the line's own offer are answered with refusals, while its own
    // offers come back with no reply, as the rows show.
    EXPECT_EQ(wire.Take(), c.reply) << c.note;
  }
}

// The three bytes of one command come in three feeds, so the half-read command must be kept
// between reads, and only "ok" comes out.
TEST(TelnetLine, CommandSplitAcrossReadsIsStillTakenOut) {
  auto inner = std::make_unique<FakeLine>();
  FakeLine& wire = *inner;
  TelnetLine line(std::move(inner));
  wire.Feed("\xFF");
  EXPECT_EQ(ReadAll(line), "");
  wire.Feed("\xFB");
  EXPECT_EQ(ReadAll(line), "");
  wire.Feed(
      std::string("\x03"
                  "ok"));
  EXPECT_EQ(ReadAll(line), "ok");
}

// A CR at the end of one feed is delivered at once, and the LF or NUL at the start of the next
// feed is still swallowed, so the newline state carries across reads.
TEST(TelnetLine, NewlineSplitAcrossReadsIsStillOneCr) {
  auto inner = std::make_unique<FakeLine>();
  FakeLine& wire = *inner;
  TelnetLine line(std::move(inner));
  wire.Feed("x\r");
  EXPECT_EQ(ReadAll(line), "x\r");
  wire.Feed("\ny\r");
  EXPECT_EQ(ReadAll(line), "y\r");
  wire.Feed(std::string("\0z", 2));
  EXPECT_EQ(ReadAll(line), "z");
}

// Every FFh written is doubled: the five bytes here go out as eight.
TEST(TelnetLine, OutputDoublesFFh) {
  auto inner = std::make_unique<FakeLine>();
  FakeLine& wire = *inner;
  TelnetLine line(std::move(inner));
  wire.Take();
  const uint8_t out[] = {'a', 0xFF, 'b', 0xFF, 0xFF};
  line.Write(out, sizeof out);
  EXPECT_EQ(wire.Take(), std::string("a\xFF\xFF"
                                     "b\xFF\xFF\xFF\xFF"));
}

// Before the loop the wire holds sub.size() + 6 bytes: the subnegotiation, FF FD 63, FF F1 and
// 'k'. Each control read takes one byte, so after n reads sub.size() + 6 - n remain, and 'k' comes
// after sub.size() + 5 of them.
TEST(TelnetLine, EachReadTakesOneByteAndCommandBytesReadAsControl) {
  auto inner = std::make_unique<FakeLine>();
  FakeLine& wire = *inner;
  TelnetLine line(std::move(inner));
  // A long subnegotiation, a request and a NOP before one key: one byte from the wire a read.
  const std::string sub = "\xFF\xFA\x18" + std::string(100'000, 'x') + "\xFF\xF0";
  wire.Feed(sub + "\xFF\xFD\x63\xFF\xF1k");
  uint8_t byte = 0;
  size_t control = 0;
  LineRead read = LineRead::kControl;
  while ((read = line.Read(byte)) == LineRead::kControl) {
    ++control;
    EXPECT_EQ(wire.pending_input(), sub.size() + 6 - control);
  }
  EXPECT_EQ(read, LineRead::kByte);
  EXPECT_EQ(byte, 'k');
  EXPECT_EQ(control, sub.size() + 5);
}

// While clear-to-send is false, the refusals for 1000 requests are not written and not kept for
// later; 'k' still gets through.
TEST(TelnetLine, RefusalsStopWhileTheCallerTakesNothing) {
  auto inner = std::make_unique<FakeLine>();
  FakeLine& wire = *inner;
  TelnetLine line(std::move(inner));
  wire.Take();
  wire.set_cts(false);  // the line's buffer is full: the caller reads nothing
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += "\xFF\xFD\x63";
  wire.Feed(flood + "k");
  EXPECT_EQ(ReadAll(line), "k");
  EXPECT_EQ(wire.Take(), "");
  wire.set_cts(true);
  wire.Feed("\xFF\xFD\x63");
  EXPECT_EQ(ReadAll(line), "");
  // Only the one request made after clear-to-send returned is refused, so the flood left nothing
  // queued.
  EXPECT_EQ(wire.Take(), "\xFF\xFC\x63");
}

// Each byte is written on a new line, so Take shows the UTF-8 for that one code page 437 byte
// alone.
TEST(Utf8Line, HighBytesLeaveAsTheirGlyphsAndAsciiPasses) {
  struct Case {
    uint8_t byte;
    std::string utf8;
  };
  const Case cases[] = {
      {'A', "A"},       {0x1B, "\x1B"},    // ESC: ANSI sequences must reach the terminal
      {'\r', "\r"},     {0xC4, "\u2500"},  // box rule
      {0xDB, "\u2588"},                    // full block
      {0x82, "\u00E9"},                    // e acute
      {0xFF, "\u00A0"},                    // no-break space
  };
  for (const Case& c : cases) {
    auto inner = std::make_unique<FakeLine>();
    FakeLine& wire = *inner;
    Utf8Line line(std::move(inner));
    line.WriteByte(c.byte);
    EXPECT_EQ(wire.Take(), c.utf8) << int(c.byte);
  }
}

// The translation works only on output: incoming UTF-8 bytes reach the reader unchanged.
TEST(Utf8Line, InputStaysBytes) {
  auto inner = std::make_unique<FakeLine>();
  FakeLine& wire = *inner;
  Utf8Line line(std::move(inner));
  wire.Feed("\xC3\xA9");
  EXPECT_EQ(ReadAll(line), "\xC3\xA9");
}

TEST(LineSetting, TextsAreParsed) {
  struct Case {
    const char* text;
    bool ok;
    LineKind kind;
    std::string detail;  // device, fd, host:port
    bool telnet;
    bool utf8;
  };
  const Case cases[] = {
      {"stdio", true, LineKind::kStdio, "", false, false},
      {"tty:/dev/ttyS1", true, LineKind::kTty, "/dev/ttyS1", false, false},
      {"fd:5,telnet", true, LineKind::kFd, "5", true, false},
      {"tcp:bbs.example:23,telnet,utf8", true, LineKind::kTcp, "bbs.example:23", true, true},
      {"listen::2323", true, LineKind::kListen, ":2323", false, false},
      {"listen:2323,utf8", true, LineKind::kListen, ":2323", false, true},
      {"listen:0.0.0.0:23", true, LineKind::kListen, "0.0.0.0:23", false, false},
      {"tcp:[::1]:23", true, LineKind::kTcp, "::1:23", false, false},
      {"tcp::23", false, LineKind::kTcp, "", false, false},  // connect needs a host
      {"fd:x", false, LineKind::kFd, "", false, false},
      {"fd:-1", false, LineKind::kFd, "", false, false},
      {"tty:", false, LineKind::kTty, "", false, false},
      {"stdio,gzip", false, LineKind::kStdio, "", false, false},
      {"modem", false, LineKind::kStdio, "", false, false},
      {"ws:0.0.0.0:8080,stall=30", true, LineKind::kWeb, "0.0.0.0:8080", false, false},
      {"ws::8080,utf8", true, LineKind::kWeb, ":8080", false, true},
      {"ws:8080,origin=https://bbs.example", true, LineKind::kWeb, ":8080", false, false},
      {"ws::8080,telnet", false, LineKind::kWeb, "", false, false},  // a browser speaks no telnet
      {"listen::23,origin=*", false, LineKind::kListen, "", false, false},  // pages are ws's own
      {"ws::8080,origin=", false, LineKind::kWeb, "", false, false},
  };
  // detail puts the kind's own target into one string so all kinds share one column: the device
  // for tty, the number for fd, and host:port for the network kinds, where an empty host gives
  // ":2323" and "[::1]" loses its brackets.
  for (const Case& c : cases) {
    const std::optional<LineSetting> setting = ParseLineSetting(c.text);
    ASSERT_EQ(setting.has_value(), c.ok) << c.text;
    if (!setting) continue;
    EXPECT_EQ(setting->kind, c.kind) << c.text;
    std::string detail;
    if (setting->kind == LineKind::kTty) detail = setting->device;
    if (setting->kind == LineKind::kFd) detail = std::to_string(setting->fd);
    if (setting->kind == LineKind::kTcp || setting->kind == LineKind::kListen ||
        setting->kind == LineKind::kWeb) {
      detail = setting->host + ":" + setting->port;
    }
    EXPECT_EQ(detail, c.detail) << c.text;
    EXPECT_EQ(setting->telnet, c.telnet) << c.text;
    EXPECT_EQ(setting->utf8, c.utf8) << c.text;
  }
}

// A repeated origin option adds to the list rather than replacing it.
TEST(LineSetting, WebOriginsAreKeptInOrder) {
  const std::optional<LineSetting> setting =
      ParseLineSetting("ws::8080,origin=https://bbs.example,origin=http://door.example:8080");
  ASSERT_TRUE(setting);
  EXPECT_EQ(setting->origins,
            (std::vector<std::string>{"https://bbs.example", "http://door.example:8080"}));
}

// Port text that is given is used as it stands; with none, or an empty string, the bool chooses
// stdio for false or, for true, the device one below the port number, so port 3 gets /dev/ttyS2.
TEST(LineSetting, PortWithoutVariableIsStdioOffATerminalElseItsTty) {
  EXPECT_EQ(LineTextForPort(2, "tcp:h:1", true), "tcp:h:1");
  EXPECT_EQ(LineTextForPort(1, nullptr, false), "stdio");
  EXPECT_EQ(LineTextForPort(3, "", true), "tty:/dev/ttyS2");
}

// The carrier stays up after the writer closes, while unread bytes remain, and drops only once
// Read has reached the end of file.
TEST(FdLine, PipeGivesBytesThenClosedAndTheCarrierDrops) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FdLine line(fds[0], fds[0], true);
  uint8_t byte = 0;
  EXPECT_EQ(line.Read(byte), LineRead::kNothingYet);
  EXPECT_TRUE(line.Carrier());
  ASSERT_EQ(write(fds[1], "hi", 2), 2);
  close(fds[1]);
  EXPECT_TRUE(line.Carrier());  // bytes still wait: the line is read to its end first
  EXPECT_EQ(ReadAll(line), "hi");
  EXPECT_EQ(line.Read(byte), LineRead::kClosed);
  EXPECT_FALSE(line.Carrier());
}

// The caller stops taking bytes, so the last send found no room (errno EAGAIN), then closes its
// side: the end of file is a hang-up all the same.
TEST(FdLine, EndOfFileAfterASendThatFoundNoRoomDropsTheCarrier) {
  // Sixteen writes of 64 KiB, 1 MiB in all, are more than the socket pair holds, so a send finds
  // no room before the peer shuts its writing side.
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  FdLine line(fds[0], fds[0], true);
  const std::string screenful(64 * 1024, 'x');
  for (int i = 0; i < 16; ++i) {
    line.Write(reinterpret_cast<const uint8_t*>(screenful.data()), screenful.size());
  }
  EXPECT_TRUE(line.Carrier());  // its send found no room: the caller is slow, not gone
  ASSERT_EQ(shutdown(fds[1], SHUT_WR), 0);
  EXPECT_FALSE(line.Carrier());
  uint8_t byte = 0;
  EXPECT_EQ(line.Read(byte), LineRead::kClosed);
  close(fds[1]);
}

// The line opens the pty's slave by name, and the test checks the settings through its own slave
// descriptor.
TEST(TtyLine, DeviceIsRawKeepsDtrAtCloseAndLosesCarrierWithItsOtherEnd) {
  int master = -1;
  int slave = -1;
  char name[128] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  auto line = TtyLine::Open(name);
  termios settings{};
  ASSERT_EQ(tcgetattr(slave, &settings), 0);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(settings.c_cflag & HUPCL, 0u);  // closing never hangs the modem up
  EXPECT_TRUE(line->Carrier());
  // The UART's speed reaches the device, rounded down to a standard one.
  for (const auto& [bps, code] : {std::pair<uint32_t, speed_t>{9600, B9600},
                                  {16800, B9600},
                                  {115200, B115200},
                                  {110, B300}}) {
    line->SetSpeed(bps);
    ASSERT_EQ(tcgetattr(slave, &settings), 0);
    EXPECT_EQ(cfgetospeed(&settings), code) << bps;
  }
  ASSERT_EQ(write(master, "at", 2), 2);
  std::string got;
  // The pty may deliver bytes in pieces, so reads add up until both have come.
  ASSERT_TRUE(WaitFor([&] {
    got += ReadAll(*line);
    return got.size() >= 2;
  }));
  EXPECT_EQ(got, "at");
  line->WriteByte('K');
  line->Flush();
  char back = 0;
  ASSERT_EQ(read(master, &back, 1), 1);
  EXPECT_EQ(back, 'K');
  // Closing the master is the other end going away, and the carrier must drop within the wait.
  close(master);
  EXPECT_TRUE(WaitFor([&] { return !line->Carrier(); }));
  close(slave);
}

// Open still returns a line when the device cannot be opened; the line simply has no carrier and
// reads as closed.
TEST(DeadLine, ADeviceThatCannotBeOpenedHasNoCarrier) {
  auto line = TtyLine::Open("/nonexistent/ttyS9");
  uint8_t byte = 0;
  EXPECT_FALSE(line->Carrier());
  EXPECT_EQ(line->Read(byte), LineRead::kClosed);
}

TEST(TcpLines, ListenerAndConnectionTalkOverLoopbackAndCloseDropsTheCarrier) {
  // Port "0" takes any free port, and an empty host is reported as 127.0.0.1.
  TcpListener listener("", "0");
  ASSERT_TRUE(listener.ok());
  ASSERT_NE(listener.port(), 0);
  EXPECT_EQ(listener.address(), "127.0.0.1:" + std::to_string(listener.port()));
  std::unique_ptr<LineBackend> caller;
  // The connect runs on its own thread because Accept waits until a caller dials.
  std::thread dial([&] { caller = ConnectTcp("127.0.0.1", std::to_string(listener.port())); });
  std::unique_ptr<LineBackend> door = listener.Accept();
  dial.join();
  ASSERT_TRUE(door->Carrier());
  ASSERT_TRUE(caller->Carrier());

  door->Write(reinterpret_cast<const uint8_t*>("Docking bay"), 11);
  door->Flush();
  std::string heard;
  ASSERT_TRUE(WaitFor([&] {
    heard += ReadAll(*caller);
    return heard.size() >= 11;
  }));
  EXPECT_EQ(heard, "Docking bay");

  caller->WriteByte('Y');
  caller->Flush();
  std::string typed;
  ASSERT_TRUE(WaitFor([&] {
    typed += ReadAll(*door);
    return !typed.empty();
  }));
  EXPECT_EQ(typed, "Y");

  // Destroying the caller's line closes its socket, which the door sees as a hang-up.
  caller.reset();  // the caller hangs up
  EXPECT_TRUE(WaitFor([&] { return !door->Carrier(); }));
  uint8_t byte = 0;
  EXPECT_EQ(door->Read(byte), LineRead::kClosed);
}

// The listener is destroyed at the closing brace, so the connect finds the port closed and returns
// a line without carrier rather than failing.
TEST(TcpLines, ConnectionToNobodyIsALineWithoutCarrier) {
  std::string port;
  {
    TcpListener listener("", "0");
    port = std::to_string(listener.port());
  }  // nothing listens on that port any more
  EXPECT_FALSE(ConnectTcp("127.0.0.1", port)->Carrier());
}

}  // namespace
}  // namespace pc
