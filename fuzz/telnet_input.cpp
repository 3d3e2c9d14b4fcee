// Fuzz target: any bytes from a caller through the telnet option, then the line text parser.
// The data that comes out is never longer than what went in, a stream without FFh, CR NUL or
// CR LF comes out unchanged, every read takes one byte off the wire, and every reply the filter
// sends is a complete refusal.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line_config.h"
#include "platform/line_fake.h"
#include "platform/line_filters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  auto inner = std::make_unique<pc::FakeLine>();
  pc::FakeLine& wire = *inner;
  pc::TelnetLine line(std::move(inner));
  wire.Take();
  wire.Feed(input);
  std::string out;
  uint8_t byte = 0;
  // Every read takes one byte off the wire, command bytes included.
  for (size_t taken = 1;; ++taken) {
    const pc::LineRead read = line.Read(byte);
    if (read == pc::LineRead::kByte) {
      out.push_back(static_cast<char>(byte));
    } else if (read != pc::LineRead::kControl) {
      break;
    }
    if (wire.pending_input() != input.size() - taken) __builtin_trap();
  }
  if (out.size() > input.size()) __builtin_trap();
  if (input.find('\xFF') == std::string::npos &&
      input.find(std::string_view("\r\0", 2)) == std::string::npos &&
      input.find("\r\n") == std::string::npos && out != input) {
    __builtin_trap();
  }
  const std::string replies = wire.Take();
  if (replies.size() % 3 != 0) __builtin_trap();
  for (size_t i = 0; i < replies.size(); i += 3) {
    if (replies[i] != '\xFF' || (replies[i + 1] != '\xFC' && replies[i + 1] != '\xFE')) {
      __builtin_trap();
    }
  }
  (void)pc::ParseLineSetting(input);
  return 0;
}
