#include "platform/line_filters.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/console_cp437.h"

namespace pc {

TelnetLine::TelnetLine(std::unique_ptr<LineBackend> inner) : inner_(std::move(inner)) {
  using namespace telnet;
  const uint8_t offer[] = {kIac, kWill, kBinary,         kIac, kDo,   kBinary,
                           kIac, kWill, kEcho,           kIac, kWill, kSuppressGoAhead,
                           kIac, kDo,   kSuppressGoAhead};
  inner_->Write(offer, sizeof offer);
}

void TelnetLine::Answer(uint8_t verb, uint8_t option) {
  using namespace telnet;
  // A caller who floods requests and reads nothing must not fill us with refusals: past the
  // line's high-water mark they are left out, and the line's stall limit deals with the caller.
  if (!inner_->ClearToSend()) return;
  // What we offered ourselves needs no answer; anything else is refused, once per request.
  if (verb == kDo && option != kBinary && option != kEcho && option != kSuppressGoAhead) {
    const uint8_t reply[] = {kIac, kWont, option};
    inner_->Write(reply, sizeof reply);
  } else if (verb == kWill && option != kBinary && option != kSuppressGoAhead) {
    const uint8_t reply[] = {kIac, kDont, option};
    inner_->Write(reply, sizeof reply);
  }
}

LineRead TelnetLine::Read(uint8_t& byte) {
  using namespace telnet;
  // One byte from the wire per call: a command byte is answered as kControl, so that a flood of
  // commands costs the reader no more than the same flood of data would.
  uint8_t in = 0;
  const LineRead got = inner_->Read(in);
  if (got != LineRead::kByte) return got;
  switch (state_) {
    case State::kAfterCr:
      state_ = State::kData;
      // The protocol's newline, CR LF, and its bare CR, CR NUL, are both one CR (Enter).
      if (in == 0 || in == '\n') return LineRead::kControl;
      [[fallthrough]];
    case State::kData:
      if (in == kIac) {
        state_ = State::kCommand;
        return LineRead::kControl;
      }
      if (in == '\r') state_ = State::kAfterCr;
      byte = in;
      return LineRead::kByte;
    case State::kCommand:
      if (in == kIac) {
        state_ = State::kData;
        byte = in;
        return LineRead::kByte;
      }
      if (in >= kWill && in <= kDont) {
        verb_ = in;
        state_ = State::kOption;
      } else {
        state_ = in == kSb ? State::kSub : State::kData;
      }
      return LineRead::kControl;
    case State::kOption:
      state_ = State::kData;
      Answer(verb_, in);
      return LineRead::kControl;
    case State::kSub:
      // A subnegotiation is skipped, however long: nothing of it is kept.
      if (in == kIac) state_ = State::kSubCommand;
      return LineRead::kControl;
    case State::kSubCommand:
      state_ = in == kSe ? State::kData : State::kSub;
      return LineRead::kControl;
  }
  return LineRead::kControl;
}

void TelnetLine::Write(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size + 4);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(data[i]);
    if (data[i] == telnet::kIac) out.push_back(telnet::kIac);
  }
  inner_->Write(out.data(), out.size());
}

void Utf8Line::Write(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size + 8);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] < 0x80) {
      out.push_back(static_cast<char>(data[i]));
    } else {
      out.append(Cp437ToUtf8(data[i]));
    }
  }
  inner_->Write(reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

}  // namespace pc
