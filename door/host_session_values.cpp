// Lines 1 to 16 belong to the host game's other uses; only their count matters here.
#include "door/host_session_values.h"

#include <string>

namespace dl {

namespace {

constexpr int kDiscardedLines = 16;
constexpr int kFirstNumberLine = kDiscardedLines + 1;
constexpr int kLastNumberLine = kDiscardedLines + 5;

void Store(int line, int32_t number, HostSessionValues& values) {
  switch (line) {
    case kFirstNumberLine:
      values.player_number = static_cast<int16_t>(number);
      break;
    case kFirstNumberLine + 1:
      values.com_port = static_cast<uint8_t>(number);
      break;
    case kFirstNumberLine + 2:
      values.baud_rate = number;
      break;
    case kFirstNumberLine + 3:
      values.time_left = static_cast<int16_t>(number);
      break;
    default:
      values.graphics = static_cast<uint8_t>(number);
      break;
  }
}

}  // namespace

HostSessionValues ReadHostSessionValues(StartupTextFile& file) {
  HostSessionValues values;
  std::string discarded;
  for (int line = 1; line <= kDiscardedLines; ++line) {
    // A line missing among the first sixteen stops the read as a read error on that line, and
    // every number stays 0.
    if (!file.ReadLine(discarded)) {
      values.failure = StartupTextFile::NumberResult::kReadError;
      values.failed_line = line;
      return values;
    }
  }
  for (int line = kFirstNumberLine; line <= kLastNumberLine; ++line) {
    int32_t number = 0;
    // number starts at 0, and any result other than a bad number or a read error lets the loop
    // store it and go on to the next line.
    const StartupTextFile::NumberResult result = file.ReadLineInteger(number);
    if (result == StartupTextFile::NumberResult::kBadNumber ||
        result == StartupTextFile::NumberResult::kReadError) {
      values.failure = result;
      values.failed_line = line;
      return values;
    }
    Store(line, number, values);
  }
  return values;
}

}  // namespace dl
