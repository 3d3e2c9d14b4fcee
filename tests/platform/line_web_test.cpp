// The ws: line against a hand-made client on a plain socket: the page's files and nothing else,
// the Origin rule, bytes both ways in binary messages, the protocol's errors closing the line with
// their codes, a ping answered, a caller who answers none dropped, and a second visitor told the
// node is busy.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/line_web.h"
#include "platform/web_page.h"
#include "tests/support/temp_dir.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

// WebSocket opcodes sit in the low four bits of a frame's first byte, and kFin and kRsv1 are that
// byte's high flag bits. kMasked is the high bit of the second byte.
constexpr uint8_t kText = 0x1;
constexpr uint8_t kBinary = 0x2;
constexpr uint8_t kClose = 0x8;
constexpr uint8_t kPing = 0x9;
constexpr uint8_t kPong = 0xA;
constexpr uint8_t kFin = 0x80;
constexpr uint8_t kRsv1 = 0x40;
constexpr uint8_t kMasked = 0x80;

int Dial(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A client frame: the first byte as given, the length in its three forms, masked unless asked.
std::string Frame(uint8_t first, const std::string& payload, bool masked = true,
                  std::optional<uint64_t> claimed_size = std::nullopt) {
  std::string frame(1, static_cast<char>(first));
  // A claimed size lets the header announce more bytes than the payload holds, so the over-limit
  // case sends a bare header without building a huge payload.
  const uint64_t size = claimed_size.value_or(payload.size());
  const uint8_t mask_bit = masked ? kMasked : 0;
  // Under 126 the length fits in the second byte's seven bits. Up to 0xFFFF it is marker 126 plus
  // two big-endian bytes. Beyond that it is marker 127 plus eight big-endian bytes, so a size of
  // 300 gives 126, 0x01, 0x2C.
  if (size < 126) {
    frame.push_back(static_cast<char>(mask_bit | size));
  } else if (size <= 0xFFFF) {
    frame.push_back(static_cast<char>(mask_bit | 126));
    frame.push_back(static_cast<char>(size >> 8));
    frame.push_back(static_cast<char>(size & 0xFF));
  } else {
    frame.push_back(static_cast<char>(mask_bit | 127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(size >> shift));
  }
  // The mask is fixed, and payload byte i is XORed with mask[i % 4], so byte 5 meets 0x34.
  const char mask[4] = {'\x12', '\x34', '\x56', '\x78'};
  if (masked) frame.append(mask, 4);
  for (size_t i = 0; i < payload.size(); ++i) {
    frame.push_back(masked ? static_cast<char>(payload[i] ^ mask[i % 4]) : payload[i]);
  }
  return frame;
}

// Builds an upgrade request with a fixed key and version 13. A non-empty origin_line must end with
// its own CRLF, because the blank line that ends the headers follows it directly.
std::string Handshake(uint16_t port, const std::string& target = "/line",
                      const std::string& origin_line = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
         origin_line + "\r\n";
}

// The client's end: reads with a time limit, and while it waits lets the door's side run (the
// server makes progress only when the program polls its line).
class Client {
 public:
  explicit Client(int fd) : fd_(fd) {}
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Hang() {
    close(fd_);
    fd_ = -1;
  }
  // Reads until the predicate holds on what came, the server closes, or ms pass.
  template <typename Done>
  bool ReadUntil(Done done, LineBackend* line, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done(got_) && Clock::now() < end) {
      if (line != nullptr) line->Carrier();
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      got_.append(buffer, static_cast<size_t>(n));
    }
    return done(got_);
  }
  // Waits for the end of the headers. If a Content-Length header comes before the blank line, it
  // also waits until end + 4 + length bytes are buffered. It then hands back and clears the whole
  // buffer.
  std::string HttpAnswer(LineBackend* line = nullptr) {
    ReadUntil([](const std::string& got) { return got.find("\r\n\r\n") != std::string::npos; },
              line);
    // A body with a length is read whole.
    const size_t end = got_.find("\r\n\r\n");
    if (end == std::string::npos) return Take();
    const size_t length_at = got_.find("Content-Length: ");
    if (length_at != std::string::npos && length_at < end) {
      // The 16 skips the text "Content-Length: " itself.
      const size_t length = std::stoul(got_.substr(length_at + 16));
      ReadUntil([&](const std::string& got) { return got.size() >= end + 4 + length; }, line);
    }
    return Take();
  }
  // One server frame: opcode and payload.
  std::optional<std::pair<uint8_t, std::string>> NextFrame(LineBackend* line, int ms = 5000) {
    const auto whole = [](const std::string& got) {
      if (got.size() < 2) return false;
      const size_t size = static_cast<uint8_t>(got[1]) & 0x7F;
      return size < 126 && got.size() >= 2 + size;  // the server's frames here are short
    };
    if (!ReadUntil(whole, line, ms)) return std::nullopt;
    const size_t size = static_cast<uint8_t>(got_[1]) & 0x7F;
    EXPECT_EQ(static_cast<uint8_t>(got_[1]) & kMasked, 0) << "a server never masks";
    // Only the low nibble is kept, so the FIN bit is dropped from the opcode.
    std::pair<uint8_t, std::string> frame{static_cast<uint8_t>(got_[0]) & 0x0F,
                                          got_.substr(2, size)};
    got_.erase(0, 2 + size);
    return frame;
  }
  bool closed() const { return closed_; }
  std::string Take() { return std::exchange(got_, ""); }

 private:
  int fd_;
  std::string got_;
  bool closed_ = false;
};

// Reads the first two payload bytes as a big-endian status, so "\x03\xE9" gives 1001. A payload
// shorter than two bytes gives 0.
uint16_t CloseCode(const std::string& payload) {
  if (payload.size() < 2) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(payload[0]) << 8 |
                               static_cast<uint8_t>(payload[1]));
}

class WebLineTest : public ::testing::Test {
 protected:
  // These are the page files the listener serves from the temporary directory.
  WebLineTest() {
    web_.WriteFile("index.html", "<p>the page</p>");
    web_.WriteFile("docklog.js", "// the script");
  }

  // The listener waits for a caller while a thread of the test dials and shakes hands.
  void Connect(const std::string& origin_line = "", std::vector<std::string> allowed = {}) {
    // Each call replaces the listener, and later the line and the client, so every Connect starts
    // from nothing. The real port is read back through port(). idle_ms of 1000 sets the timing
    // that the ping test relies on.
    listener_ = std::make_unique<WebListener>(
        "", "0", WebLineOptions{.web_dir = web_.path(), .origins = allowed, .idle_ms = 1000});
    ASSERT_TRUE(listener_->ok());
    const uint16_t port = listener_->port();
    std::string answer;
    // Accept blocks this thread until a handshake completes, so the dialling has to happen on
    // another thread. answer is captured by reference and read only after join.
    std::thread dialler([&] {
      client_ = std::make_unique<Client>(Dial(port));
      client_->Send(Handshake(port, "/line", origin_line));
      answer = client_->HttpAnswer();
    });
    line_ = listener_->Accept();
    dialler.join();
    // rfind at position 0 checks that the answer begins with the status line.
    ASSERT_EQ(answer.rfind("HTTP/1.1 101", 0), 0u) << answer;
  }

  // What a visitor gets for a request; while the line is up, the door's side runs meanwhile.
  std::string Visit(const std::string& request, LineBackend* line) {
    // Each visit is a fresh connection. Passing the open line lets Carrier run while the visitor
    // waits, which the server needs in order to answer at all.
    Client visitor(Dial(listener_->port()));
    visitor.Send(request);
    return visitor.HttpAnswer(line);
  }

  // Gathers bytes for as long as Read reports kByte. It stops on kClosed, or on the first non-byte
  // result once something has come, so one message's bytes return together. After 5 s with
  // nothing, the result is empty.
  std::string ReadLine() {
    std::string got;
    uint8_t byte = 0;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
      const LineRead read = line_->Read(byte);
      if (read == LineRead::kByte) {
        got.push_back(static_cast<char>(byte));
        continue;
      }
      if (read == LineRead::kClosed || !got.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  }

  // Polls Carrier every 5 ms until it turns false or ms pass, and a last call decides the answer.
  bool CarrierDropsWithin(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (line_->Carrier() && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !line_->Carrier();
  }

  testing_support::TempDir web_{"web"};
  std::unique_ptr<WebListener> listener_;
  std::unique_ptr<LineBackend> line_;
  std::unique_ptr<Client> client_;
};

TEST_F(WebLineTest, BytesGoBothWaysInBinaryMessages) {
  Connect();
  EXPECT_TRUE(line_->Carrier());
  client_->Send(Frame(kFin | kBinary, "hi\x7f\r"));
  EXPECT_EQ(ReadLine(), "hi\x7f\r");
  // Keys in a text message are bytes as well.
  client_->Send(Frame(kFin | kText, "q"));
  EXPECT_EQ(ReadLine(), "q");
  // The escape byte and 0xB3 must arrive unchanged, which is why the line uses binary frames.
  const std::string out = "\x1b[1;33mDocklog\xB3";
  line_->Write(reinterpret_cast<const uint8_t*>(out.data()), out.size());
  // The frame is looked for only after Flush.
  line_->Flush();
  const auto frame = client_->NextFrame(line_.get());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->first, kBinary);
  EXPECT_EQ(frame->second, out);
}

TEST_F(WebLineTest, PingIsAnsweredAndASilentCallerIsPingedThenDropped) {
  Connect();
  // The pong must echo the ping's payload byte for byte.
  client_->Send(Frame(kFin | kPing, "are you there"));
  const auto pong = client_->NextFrame(line_.get());
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->first, kPong);
  EXPECT_EQ(pong->second, "are you there");
  // The client now answers nothing: a ping comes at half of the idle time, and at its end the
  // carrier has dropped.
  const auto ping = client_->NextFrame(line_.get(), 3000);
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->first, kPing);
  EXPECT_TRUE(CarrierDropsWithin(3000));
  uint8_t byte = 0;
  // Once the carrier is gone, Read reports kClosed rather than waiting.
  EXPECT_EQ(line_->Read(byte), LineRead::kClosed);
}

TEST_F(WebLineTest, ProtocolErrorsCloseTheLineWithTheirCode) {
  struct Case {
    const char* note;
    std::string frame;
    uint16_t code;
  };
  // The codes are the protocol's standard ones: 1002 for a protocol error, 1009 for a message too
  // big and 1007 for invalid data. A ping without kFin is a fragmented control frame. 0xC3 opens a
  // two-byte UTF-8 sequence, but 0x28 is no continuation byte.
  const Case cases[] = {
      {"an unmasked client frame", Frame(kFin | kBinary, "x", false), 1002},
      {"a message over the limit", Frame(kFin | kBinary, "", true, kWebMessageMax + 1), 1009},
      {"a reserved opcode", Frame(kFin | 0x3, "x"), 1002},
      {"RSV1 without an extension", Frame(kFin | kRsv1 | kBinary, "x"), 1002},
      {"a fragmented ping", Frame(kPing, "x"), 1002},
      {"text that is not UTF-8", Frame(kFin | kText, "\xC3\x28"), 1007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // Each case connects anew, so one case's closed line cannot affect the next.
    Connect();
    client_->Send(c.frame);
    const auto close = client_->NextFrame(line_.get());
    ASSERT_TRUE(close);
    EXPECT_EQ(close->first, kClose);
    EXPECT_EQ(CloseCode(close->second), c.code);
    EXPECT_TRUE(CarrierDropsWithin(2000));
  }
}

TEST_F(WebLineTest, TheCallersCloseOrHangUpDropsTheCarrier) {
  Connect();
  // The server must answer the caller's close with a close of its own before the carrier drops.
  client_->Send(Frame(kFin | kClose, std::string("\x03\xE9", 2)));  // 1001: the tab went
  const auto close = client_->NextFrame(line_.get());
  ASSERT_TRUE(close);
  EXPECT_EQ(close->first, kClose);
  EXPECT_TRUE(CarrierDropsWithin(2000));

  Connect();
  // Closing the socket without any close frame must still drop the carrier.
  client_->Hang();
  EXPECT_TRUE(CarrierDropsWithin(2000));
}

TEST_F(WebLineTest, TheEndOfTheLineSendsWhatWaitsAndANormalClose) {
  Connect();
  // There is no Flush here. Destroying the line must still send what waits, then a close with
  // 1000. NextFrame gets nullptr because no line is left to poll.
  line_->Write(reinterpret_cast<const uint8_t*>("Goodbye"), 7);
  line_.reset();
  const auto last = client_->NextFrame(nullptr);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->second, "Goodbye");
  const auto close = client_->NextFrame(nullptr);
  ASSERT_TRUE(close);
  EXPECT_EQ(close->first, kClose);
  EXPECT_EQ(CloseCode(close->second), 1000);
}

TEST_F(WebLineTest, ThePagesFilesAndNothingElse) {
  listener_ =
      std::make_unique<WebListener>("", "0", WebLineOptions{.web_dir = web_.path(), .origins = {}});
  ASSERT_TRUE(listener_->ok());
  // The address is the http URL with the chosen port and a trailing slash.
  EXPECT_EQ(listener_->address(), "http://127.0.0.1:" + std::to_string(listener_->port()) + "/");
  // Accept blocks until a line opens, so every visit, including the one that finally opens the
  // line, runs on the thread.
  std::thread visitor([&] {
    const std::string page = Visit("GET / HTTP/1.1\r\nHost: x\r\n\r\n", nullptr);
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
    EXPECT_NE(page.find("Content-Type: text/html"), std::string::npos) << page;
    EXPECT_NE(page.find("<p>the page</p>"), std::string::npos) << page;
    // The query string plays no part in picking the file.
    const std::string script = Visit("GET /docklog.js?v=2 HTTP/1.1\r\nHost: x\r\n\r\n", nullptr);
    EXPECT_NE(script.find("// the script"), std::string::npos) << script;
    // The targets include a percent-encoded dot-dot and a path through a file. Each must come back
    // as 404.
    for (const char* target : {"/../../etc/passwd", "/index.html/..", "/%2e%2e/etc/passwd"}) {
      const std::string refused =
          Visit("GET " + std::string(target) + " HTTP/1.1\r\nHost: x\r\n\r\n", nullptr);
      EXPECT_EQ(refused.rfind("HTTP/1.1 404", 0), 0u) << target << "\n" << refused;
    }
    // Any method other than GET is refused with 405.
    const std::string post =
        Visit("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", nullptr);
    EXPECT_EQ(post.rfind("HTTP/1.1 405", 0), 0u) << post;
    // A page elsewhere may not open the line; the door still waits for its caller.
    const uint16_t port = listener_->port();
    const std::string foreign =
        Visit(Handshake(port, "/line", "Origin: http://elsewhere.example\r\n"), nullptr);
    EXPECT_EQ(foreign.rfind("HTTP/1.1 403", 0), 0u) << foreign;
    // An Origin naming the listener's own host and port passes, the handshake gets 101, and that
    // lets Accept return.
    client_ = std::make_unique<Client>(Dial(port));
    client_->Send(
        Handshake(port, "/line", "Origin: http://127.0.0.1:" + std::to_string(port) + "\r\n"));
    EXPECT_EQ(client_->HttpAnswer().rfind("HTTP/1.1 101", 0), 0u);
  });
  line_ = listener_->Accept();
  visitor.join();
  EXPECT_TRUE(line_->Carrier());
}

TEST_F(WebLineTest, AnOriginTheSysopAllowsOpensTheLine) {
  // The Origin differs from the Host the handshake sends, so only the allowed list can let it in.
  Connect("Origin: https://bbs.example\r\n", {"https://bbs.example"});
  EXPECT_TRUE(line_->Carrier());
}

TEST_F(WebLineTest, ASecondVisitorHearsTheNodeIsBusy) {
  Connect();
  // With a line up, the page gets 503 with the BusyPage text, and a second handshake also gets
  // 503. The script still gets 200 and the first carrier stays up.
  const std::string page = Visit("GET / HTTP/1.1\r\nHost: x\r\n\r\n", line_.get());
  EXPECT_EQ(page.rfind("HTTP/1.1 503", 0), 0u) << page;
  EXPECT_NE(page.find(BusyPage()), std::string::npos) << page;
  const std::string line = Visit(Handshake(listener_->port()), line_.get());
  EXPECT_EQ(line.rfind("HTTP/1.1 503", 0), 0u) << line;
  // The page's other files are still served: they tell nothing and open nothing.
  const std::string script = Visit("GET /docklog.js HTTP/1.1\r\nHost: x\r\n\r\n", line_.get());
  EXPECT_EQ(script.rfind("HTTP/1.1 200", 0), 0u) << script;
  EXPECT_TRUE(line_->Carrier());
}

// Targets map exactly. "/" with any query reaches index.html, and the font maps to an absolute
// path outside the web directory. "/index.html", a double slash, a relative target, a dot-dot and
// "/line" map to nothing.
TEST(WebPage, FilesByTargetOnly) {
  struct Case {
    const char* target;
    const char* path;  // nullptr: not served
  };
  const Case cases[] = {
      {"/", "index.html"},
      {"/?from=bbs", "index.html"},
      {"/docklog.js", "docklog.js"},
      {"/xterm.js", "xterm.js"},
      {"/vga.ttf", "/usr/share/fonts/pc/Px_IBM_VGA9.ttf"},  // Debian's fonts-pc
      {"/index.html", nullptr},
      {"/../docklog.js", nullptr},
      {"//docklog.js", nullptr},
      {"docklog.js", nullptr},
      {"/line", nullptr},
  };
  for (const Case& c : cases) {
    const PageFile* file = FindPageFile(c.target);
    if (c.path == nullptr) {
      EXPECT_EQ(file, nullptr) << c.target;
    } else {
      ASSERT_NE(file, nullptr) << c.target;
      EXPECT_EQ(file->path, c.path) << c.target;
    }
  }
}

// A missing Origin passes. Otherwise the Origin must be http or https with a host and port equal
// to the Host, ignoring case. "null", other schemes, paths and an empty Host fail. An allowed
// entry must match the whole Origin, and "*" admits any.
TEST(WebPage, OriginRule) {
  struct Case {
    const char* note;
    std::optional<std::string_view> origin;
    std::string_view host;
    std::vector<std::string> allowed;
    bool ok;
  };
  const Case cases[] = {
      {"the door's own page", "http://127.0.0.1:8080", "127.0.0.1:8080", {}, true},
      {"behind a TLS proxy", "https://bbs.example", "bbs.example", {}, true},
      {"host names in any case", "http://BBS.example:8080", "bbs.EXAMPLE:8080", {}, true},
      {"not a browser", std::nullopt, "127.0.0.1:8080", {}, true},
      {"another site", "http://evil.example", "bbs.example", {}, false},
      {"another port", "http://bbs.example:9000", "bbs.example:8080", {}, false},
      {"a file or sandboxed page", "null", "bbs.example", {}, false},
      {"another scheme", "ftp://bbs.example", "bbs.example", {}, false},
      {"a path is no origin", "http://bbs.example/x", "bbs.example", {}, false},
      {"no Host", "http://bbs.example", "", {}, false},
      {"allowed by the sysop",
       "https://portal.example",
       "bbs.example",
       {"https://portal.example"},
       true},
      {"allowed exactly",
       "https://portal.example.evil",
       "bbs.example",
       {"https://portal.example"},
       false},
      {"anyone", "http://evil.example", "bbs.example", {"*"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OriginAllowed(c.origin, c.host, c.allowed), c.ok) << c.note;
  }
}

// A non-empty variable wins. An empty one counts as unset, and then the program's web directory is
// taken once it holds index.html. Otherwise the fallback path is returned.
TEST(WebPage, WebDirectoryFromTheVariableOrBesideTheProgram) {
  testing_support::TempDir program("bin");
  EXPECT_EQ(FindWebDir("/srv/page", program.path(), "/usr/share/docklog/web"), "/srv/page");
  EXPECT_EQ(FindWebDir(nullptr, program.path(), "/nowhere/web"), "/nowhere/web");
  program.WriteFile("web/index.html", "x");
  EXPECT_EQ(FindWebDir("", program.path(), "/nowhere/web"), program.path() + "/web");
}

}  // namespace
}  // namespace pc
