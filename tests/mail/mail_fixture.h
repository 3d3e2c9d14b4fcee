// A local session in a temporary game directory for the mail: a screen that keeps what was
// written, scripted keys, a small TRADER.DAT with the player loaded, and GAME.DAT's bank limit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "tests/support/temp_game_dir.h"
#include "tests/support/watched_screen.h"

namespace dl {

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

  testing_support::WatchedScreen screen_;
  pc::FakeKeyboard keyboard_;
  pc::TempGameDir dir_;

 private:
  size_t shown_from_ = 0;
};

// The lines joined with CR LF after each.
std::string MailText(const std::vector<std::string>& lines);

}  // namespace dl
