/*
 * Keeps one line per COM port, opened lazily through the factory on the first line() call. Each
 * port is marked tried so that a failed open is not retried. Attach sets a line owned elsewhere
 * and marks it tried, so the factory is never asked for that port. The remaining methods look only
 * at lines already held.
 */
#include "platform/serial_lines.h"

namespace pc {

void SerialLines::Attach(int port, LineBackend* line) {
  if (port < 1 || port > kComPorts) return;
  lines_[port - 1] = line;
  tried_[port - 1] = true;
}

LineBackend* SerialLines::line(int port) {
  if (port < 1 || port > kComPorts) return nullptr;
  const int i = port - 1;
  if (!tried_[i]) {
    // Marked before the factory runs, so a nullptr result stays nullptr on later calls.
    tried_[i] = true;
    if (factory_) {
      owned_[i] = factory_(port);
      lines_[i] = owned_[i].get();
      // The callback runs once per line the factory opens, never for attached lines.
      if (lines_[i] != nullptr && opened_) opened_(*lines_[i]);
    }
  }
  return lines_[i];
}

LineBackend* SerialLines::open_line(int port) const {
  if (port < 1 || port > kComPorts) return nullptr;
  return lines_[port - 1];
}

void SerialLines::FlushAll() {
  for (LineBackend* line : lines_) {
    if (line != nullptr) line->Flush();
  }
}

bool SerialLines::OutputWaiting() const {
  for (const LineBackend* line : lines_) {
    if (line != nullptr && line->OutputWaiting()) return true;
  }
  return false;
}

bool SerialLines::InputHeld(int fd) const {
  for (int i = 0; i < kComPorts; ++i) {
    if (held_[i] && lines_[i] != nullptr && lines_[i]->WakeFd() == fd) return true;
  }
  return false;
}

bool SerialLines::OutputWakeFds(std::vector<int>& fds) const {
  fds.clear();
  bool all_tell = true;
  for (const LineBackend* line : lines_) {
    if (line == nullptr || !line->OutputWaiting()) continue;
    const int fd = line->OutputWakeFd();
    if (fd >= 0) {
      fds.push_back(fd);
    } else {
      // A waiting line with no output descriptor makes the result false, but the other descriptors
      // are still gathered.
      all_tell = false;
    }
  }
  return all_tell;
}

}  // namespace pc
