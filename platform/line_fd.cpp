#include "platform/line_fd.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/halt.h"
#include "platform/posix_io.h"
#include "platform/sysop_notes.h"

namespace pc {

namespace {

// Bytes gathered before a send is tried without waiting for the program's next wait.
constexpr size_t kLineSendChunk = 4096;

// Lines with bytes still gathered when the program ends through exit(), which leaves the
// machine (and so the lines) standing: they are flushed on the way out. A line may be made on
// another thread (a listener's caller in the tests), so the list has a lock of its own.
struct LiveLineList {
  std::mutex lock;
  std::set<FdLine*> lines;
};

LiveLineList& LiveLines() {
  // Never destroyed: the flush at exit runs after static destructors may have run.
  static auto* live = new LiveLineList;
  return *live;
}

void FlushLiveLines() {
  LiveLineList& live = LiveLines();
  const std::lock_guard<std::mutex> hold(live.lock);
  for (FdLine* line : live.lines) line->Drain();
}

}  // namespace

FdLine::FdLine(int in_fd, int out_fd, bool owns, uint32_t stall_ms)
    : in_fd_(in_fd), out_fd_(out_fd), owns_(owns), stall_ms_(stall_ms), writer_(out_fd) {
  {
    LiveLineList& live = LiveLines();
    const std::lock_guard<std::mutex> hold(live.lock);
    live.lines.insert(this);
  }
  static const bool flush_at_exit = std::atexit(FlushLiveLines) == 0;
  (void)flush_at_exit;
}

FdLine::~FdLine() {
  Drain();
  {
    LiveLineList& live = LiveLines();
    const std::lock_guard<std::mutex> hold(live.lock);
    live.lines.erase(this);
  }
  if (!owns_) return;
  close(in_fd_);
  if (out_fd_ != in_fd_) close(out_fd_);
}

void FdLine::MarkClosed() {
  closed_ = true;
  out_.clear();
  out_head_ = 0;
}

bool FdLine::Fill() {
  if (closed_) return false;
  pollfd p{in_fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return false;
  const ssize_t got = read(in_fd_, buffer_, sizeof buffer_);
  if (got > 0) {
    head_ = 0;
    size_ = static_cast<size_t>(got);
    return true;
  }
  if (got == 0 || (errno != EAGAIN && errno != EINTR && errno != EWOULDBLOCK)) MarkClosed();
  return false;
}

LineRead FdLine::Read(uint8_t& byte) {
  // Carrier has just looked and found nothing: a look again now would find nothing either, and
  // the line is read on every idle call.
  const bool just_looked = looked_empty_;
  looked_empty_ = false;
  if (head_ == size_ && (just_looked || !Fill())) {
    return closed_ ? LineRead::kClosed : LineRead::kNothingYet;
  }
  byte = buffer_[head_++];
  return LineRead::kByte;
}

void FdLine::Write(const uint8_t* data, size_t size) {
  if (closed_ || size == 0) return;
  // The wait for the other end starts with the first byte it has to take.
  if (pending() == 0) last_taken_ = SteadyClock::now();
  out_.insert(out_.end(), data, data + size);
  // Bytes between two waits leave in one write, unless there are enough of them already.
  if (pending() >= kLineSendChunk) Send();
}

void FdLine::Flush() {
  Send();
}

bool FdLine::Stalled(uint32_t limit_ms) const {
  return SteadyClock::now() - last_taken_ >= std::chrono::milliseconds(limit_ms);
}

void FdLine::Send() {
  while (pending() > 0 && !closed_) {
    const long put = writer_.WriteSome(out_.data() + out_head_, pending());
    if (put < 0) {
      MarkClosed();  // EPIPE and friends: the caller has gone
      return;
    }
    if (put == 0) break;
    out_head_ += static_cast<size_t>(put);
    last_taken_ = SteadyClock::now();
  }
  if (pending() == 0) {
    out_.clear();
    out_head_ = 0;
  } else if (out_head_ >= kLineSendChunk && out_head_ * 2 >= out_.size()) {
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(out_head_));
    out_head_ = 0;
  }
  if (pending() == 0 || closed_) return;
  // A caller who takes nothing for the limit is gone, as if the carrier had dropped; while the
  // program ends, nobody waits that long.
  const uint32_t limit = Halting() && kLineExitStallMs < stall_ms_ ? kLineExitStallMs : stall_ms_;
  if (Stalled(limit)) MarkClosed();
}

void FdLine::Drain() {
  // The wait counts from here: a caller who was quiet before still gets the moment.
  if (pending() > 0) last_taken_ = SteadyClock::now();
  for (;;) {
    Send();
    if (pending() == 0 || closed_ || Stalled(kLineExitStallMs)) return;
    writer_.WaitForRoom(static_cast<int>(kLineExitStallMs / 4));
  }
}

bool FdLine::Carrier() {
  // Reading ahead is how a hang-up shows: EOF or an error ends the connection at once, and a
  // byte found on the way is kept for Read. Sending what waits is how a stalled caller shows
  // (a few bytes wait for the program's next wait, gathered into one write).
  if (pending() >= kLineSendChunk) Send();
  looked_empty_ = head_ == size_ && !Fill();
  return !closed_;
}

bool FdLine::ClearToSend() {
  if (pending() >= kLineHighWater) Send();
  // Bytes to a line that has gone are lost, never waited for.
  return closed_ || pending() < kLineHighWater;
}

namespace {

termios stdio_saved{};
bool stdio_raw = false;

void RestoreStdioTerminal() {
  if (!stdio_raw) return;
  stdio_raw = false;
  // At once: a terminal that takes nothing would hold a drain forever.
  tcsetattr(STDIN_FILENO, TCSANOW, &stdio_saved);
}

}  // namespace

StdioLine::StdioLine(uint32_t stall_ms) : FdLine(STDIN_FILENO, STDOUT_FILENO, false, stall_ms) {
  if (stdio_raw || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &stdio_saved) != 0) return;
  termios raw = stdio_saved;
  // Bytes at once, no echo, no signals: the caller's keys are the door's to interpret.
  MakeRawMode(raw);
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return;
  stdio_raw = true;
  AddExitProc(RestoreStdioTerminal);
}

StdioLine::~StdioLine() {
  RestoreStdioTerminal();
}

std::unique_ptr<LineBackend> TtyLine::Open(const std::string& device, uint32_t stall_ms) {
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    TellSysop("tty:" + device + " cannot be opened: " + ErrorWhy(errno) +
              "; the port has no carrier");
    return std::make_unique<DeadLine>();
  }
  termios tio{};
  if (tcgetattr(fd, &tio) == 0) {
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;  // carrier is read from DCD by hand, not by the driver
    tio.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // the caller stays connected after us
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);
  }
  return std::unique_ptr<LineBackend>(new TtyLine(fd, stall_ms));
}

bool TtyLine::Carrier() {
  if (!FdLine::Carrier()) return false;
  int status = 0;
  if (ioctl(fd_, TIOCMGET, &status) != 0) return true;  // a pty has no modem lines
  return (status & TIOCM_CAR) != 0;
}

void TtyLine::SetSpeed(uint32_t bps) {
  struct Rate {
    uint32_t bps;
    speed_t code;
  };
  static constexpr Rate kRates[] = {{230400, B230400}, {115200, B115200}, {57600, B57600},
                                    {38400, B38400},   {19200, B19200},   {9600, B9600},
                                    {4800, B4800},     {2400, B2400},     {1200, B1200},
                                    {600, B600},       {300, B300}};
  speed_t code = B300;
  for (const Rate& rate : kRates) {
    if (bps >= rate.bps) {
      code = rate.code;
      break;
    }
  }
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) return;
  cfsetispeed(&tio, code);
  cfsetospeed(&tio, code);
  tcsetattr(fd_, TCSADRAIN, &tio);
}

bool TtyLine::ClearToSend() {
  if (!FdLine::ClearToSend()) return false;
  int status = 0;
  if (ioctl(fd_, TIOCMGET, &status) != 0) return true;
  return (status & TIOCM_CTS) != 0;
}

}  // namespace pc
