// A game directory for the loaders' tests: real DOS files in a temporary directory, a fake
// clock that moves as the code waits, another node that holds a file for a while, the
// loaders' message lines caught, and Halt turned into an exception.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/error_log.h"
#include "gamedata/gamedata_state.h"
#include "gamedata/messages.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "tests/gamedata/noise_trader.h"
#include "tests/support/halt_code.h"
#include "tests/support/temp_game_dir.h"

namespace gamedata_test {

// Each pause moves the fake clock on 10 ms; a file held by "another node" is let go once
// its time is up.
class NodeIdle final : public pc::Idle {
 public:
  explicit NodeIdle(pc::FakeClock& clock) : clock_(clock) {}
  void Pause() override {
    clock_.AdvanceMs(10);
    if (held_ != pc::kNoHandle && clock_.MonotonicMs() >= release_ms_) {
      // the other node only held the file
      (void)pc::dos().Close(held_);
      held_ = pc::kNoHandle;
    }
  }
  void NotePoll() override {
    if (++polls_ >= pc::kPollsPerPause) {
      polls_ = 0;
      Pause();
    }
  }
  void NoteActivity() override { polls_ = 0; }

  // Opens the file in the given DOS mode as another node would and keeps it for hold_ms.
  uint16_t Hold(std::string_view name, uint8_t mode, uint64_t hold_ms) {
    release_ms_ = clock_.MonotonicMs() + hold_ms;
    return pc::dos().Open(name, mode, held_);
  }
  bool holding() const { return held_ != pc::kNoHandle; }

 private:
  pc::FakeClock& clock_;
  pc::DosHandle held_ = pc::kNoHandle;
  uint64_t release_ms_ = 0;
  uint32_t polls_ = 0;
};

inline std::vector<std::string>& LocalLines() {
  static std::vector<std::string> lines;
  return lines;
}
inline std::vector<std::string>& CallerLines() {
  static std::vector<std::string> lines;
  return lines;
}

class GameDirTest : public ::testing::Test {
 protected:
  GameDirTest() {
    dl::ResetGamedataStateForTests();
    LocalLines().clear();
    CallerLines().clear();
    dl::SetMessageWriters([](std::string_view l) { LocalLines().emplace_back(l); },
                          [](std::string_view l) { CallerLines().emplace_back(l); });
    pc::ClearExitProcsForTests();
  }
  ~GameDirTest() override { dl::ResetGamedataStateForTests(); }

  double ElapsedSeconds(uint64_t since_ms) {
    return static_cast<double>(clock_.MonotonicMs() - since_ms) / 1000.0;
  }

  pc::FakeClock clock_{12, 0, 0};
  NodeIdle idle_{clock_};
  pc::TempGameDir dir_{pc::Machine{.clock = &clock_, .idle = &idle_}};
};

}  // namespace gamedata_test
