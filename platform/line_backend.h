// A line behind a COM port: the Linux end of the caller's connection (a tty, a socket, stdio or
// a test's fake), seen through a narrow non-blocking interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// kControl: a byte of the line's own protocol (a telnet command) was taken: nothing for the
// program, but the line is not quiet, and the byte counts in what one pass may take from it.
enum class LineRead { kByte, kNothingYet, kClosed, kControl };

class LineBackend {
 public:
  virtual ~LineBackend() = default;
  // Takes one byte if one has arrived; never blocks, and never takes more than one byte.
  virtual LineRead Read(uint8_t& byte) = 0;
  // Sends bytes; never blocks (what the other end has not taken waits in the line). Bytes to a
  // closed line are lost.
  virtual void Write(const uint8_t* data, size_t size) = 0;
  // The line is connected: EOF, a closed socket or a lost DCD drop it at once, a caller who
  // takes nothing for the line's stall limit drops it too.
  virtual bool Carrier() = 0;
  // The other end may take more (CTS of a modem; for sockets and pipes, the line's own buffer
  // is not yet full). A line that has dropped takes everything and loses it.
  virtual bool ClearToSend() = 0;
  // A descriptor that becomes readable when input arrives, for the idle wait; -1 when none.
  virtual int WakeFd() const = 0;

  // The UART's divisor was programmed: a serial device follows it; other lines have no speed.
  virtual void SetSpeed(uint32_t bps) { (void)bps; }
  // Sends what a line has gathered and the other end takes now. Lines on descriptors gather the
  // bytes the program sends between two waits into one write; the platform flushes whenever
  // the program waits.
  virtual void Flush() {}
  // Bytes wait that the other end has not taken yet: a wait must come back for them soon.
  virtual bool OutputWaiting() const { return false; }
  // While bytes wait, a descriptor that becomes writable when the other end can take more, for
  // the idle wait; -1 when none waits or the line cannot tell (then the wait comes back soon).
  virtual int OutputWakeFd() const { return -1; }

  void WriteByte(uint8_t byte) { Write(&byte, 1); }
};

}  // namespace pc
