// A local session in a temporary game directory for the mail: a screen that keeps what was
// written, scripted keys, a small TRADER.DAT with the player loaded, and GAME.DAT's bank limit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "platform/text_screen_memory.h"
#include "tests/support/temp_game_dir.h"

namespace dl {

// The local screen; it keeps every character written to it, and hands each finished line (its
// CR LF taken off) to a sink when one is set.
class KeptScreen final : public pc::TextScreen {
 public:
  using LineSink = std::function<void(const std::string&)>;
  const std::string& written() const { return written_; }
  void SetLineSink(LineSink sink) { sink_ = std::move(sink); }
  const pc::MemoryTextScreen& memory() const { return screen_; }

  uint8_t* Memory() override { return screen_.Memory(); }
  uint16_t Segment() override { return screen_.Segment(); }
  void SetWindow(const pc::Window& window) override { screen_.SetWindow(window); }
  pc::Window GetWindow() override { return screen_.GetWindow(); }
  void GotoXY(int x, int y) override { screen_.GotoXY(x, y); }
  int WhereX() override { return screen_.WhereX(); }
  int WhereY() override { return screen_.WhereY(); }
  void SetTextAttr(uint8_t attr) override { screen_.SetTextAttr(attr); }
  uint8_t TextAttr() override { return screen_.TextAttr(); }
  void ClrScr() override { screen_.ClrScr(); }
  void ClrEol() override { screen_.ClrEol(); }
  void WriteChar(uint8_t ch) override {
    screen_.WriteChar(ch);
    written_ += static_cast<char>(ch);
    if (!sink_) return;
    if (ch != '\n') {
      if (ch != '\r') line_ += static_cast<char>(ch);
      return;
    }
    sink_(line_);
    line_.clear();
  }
  void SetCursorShape(uint8_t start, uint8_t end) override { screen_.SetCursorShape(start, end); }
  uint16_t CursorShape() override { return screen_.CursorShape(); }
  uint16_t EgaInfo(uint16_t bx_in) override { return screen_.EgaInfo(bx_in); }
  uint16_t FontInfoHeight() override { return screen_.FontInfoHeight(); }
  uint16_t EquipmentList() override { return screen_.EquipmentList(); }
  void Present() override { screen_.Present(); }

 private:
  pc::MemoryTextScreen screen_;
  std::string written_;
  LineSink sink_;
  std::string line_;
};

// Trader 1 "Captain Vex" (the player, science officer Zed), 2 "Ann", 3 "Arkon" (dead); the
// trader index is not built, as on the screen that reads mail. Bank limit 1,000,000.
class MailTest : public ::testing::Test {
 protected:
  static constexpr int32_t kBankLimit = 1000000;

  MailTest();
  ~MailTest() override;

  void Type(std::string_view keys) { keyboard_.PushText(std::string(keys).c_str()); }
  bool AllTyped() const { return keyboard_.empty(); }
  // What the screen was shown since the last call, line ends included.
  std::string TakeShown();
  // Puts a file in the game directory, or answers its lines (CR LF taken off; none when the
  // file is not there).
  void Put(std::string_view name, std::string_view bytes) { dir_.WriteFile(name, bytes); }
  std::vector<std::string> Lines(std::string_view name) const;
  bool Exists(std::string_view name) const { return dir_.ReadFile(name).has_value(); }

  KeptScreen screen_;
  pc::FakeKeyboard keyboard_;
  pc::TempGameDir dir_;

 private:
  size_t shown_from_ = 0;
};

// The lines joined with CR LF after each.
std::string MailText(const std::vector<std::string>& lines);

}  // namespace dl
