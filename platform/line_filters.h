// Line options that sit on another line: "telnet" (the protocol's negotiation and escapes) and
// "utf8" (code page 437 output shown on a UTF-8 terminal).
#pragma once

#include <memory>

#include "platform/line_backend.h"

namespace pc {

namespace telnet {
constexpr uint8_t kIac = 255;  // interpret as command
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;  // subnegotiation begins
constexpr uint8_t kSe = 240;  // subnegotiation ends
constexpr uint8_t kBinary = 0;
constexpr uint8_t kEcho = 1;
constexpr uint8_t kSuppressGoAhead = 3;
}  // namespace telnet

// Telnet: offers binary both ways, our echo and no go-ahead; takes commands out of the input
// (a doubled FFh is one data byte, CR LF and CR NUL are CR; a lone LF stays; each byte taken out
// reads as kControl) and doubles FFh on output. Requests for other options are refused, while
// the line has room for the refusal.
class TelnetLine final : public LineBackend {
 public:
  explicit TelnetLine(std::unique_ptr<LineBackend> inner);
  LineRead Read(uint8_t& byte) override;
  void Write(const uint8_t* data, size_t size) override;
  bool Carrier() override { return inner_->Carrier(); }
  bool ClearToSend() override { return inner_->ClearToSend(); }
  int WakeFd() const override { return inner_->WakeFd(); }
  void SetSpeed(uint32_t bps) override { inner_->SetSpeed(bps); }
  void Flush() override { inner_->Flush(); }
  bool OutputWaiting() const override { return inner_->OutputWaiting(); }
  int OutputWakeFd() const override { return inner_->OutputWakeFd(); }

 private:
  enum class State { kData, kCommand, kOption, kSub, kSubCommand, kAfterCr };
  void Answer(uint8_t verb, uint8_t option);

  std::unique_ptr<LineBackend> inner_;
  State state_ = State::kData;
  uint8_t verb_ = 0;
};

// UTF-8: bytes from 80h up leave as the UTF-8 of their code page 437 glyph; ASCII, control
// characters (ANSI sequences) included, passes unchanged. Input stays bytes.
class Utf8Line final : public LineBackend {
 public:
  explicit Utf8Line(std::unique_ptr<LineBackend> inner) : inner_(std::move(inner)) {}
  LineRead Read(uint8_t& byte) override { return inner_->Read(byte); }
  void Write(const uint8_t* data, size_t size) override;
  bool Carrier() override { return inner_->Carrier(); }
  bool ClearToSend() override { return inner_->ClearToSend(); }
  int WakeFd() const override { return inner_->WakeFd(); }
  void SetSpeed(uint32_t bps) override { inner_->SetSpeed(bps); }
  void Flush() override { inner_->Flush(); }
  bool OutputWaiting() const override { return inner_->OutputWaiting(); }
  int OutputWakeFd() const override { return inner_->OutputWakeFd(); }

 private:
  std::unique_ptr<LineBackend> inner_;
};

}  // namespace pc
