// A caller on a telnet line who types noise at every prompt of a real docklog: random bytes,
// broken escape sequences and stray telnet commands. The door must neither crash nor hang, must
// still end cleanly at Q or at hang-up, and may change only the player's names and money.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/soak_caller.h"
#include "tests/support/test_seed.h"

namespace e2e {
namespace {

constexpr int32_t kBucks = 300'000;
constexpr int kNoiseMs = 3000;

std::string Noise(std::mt19937& random) {
  static const std::vector<std::string> pieces = {
      "\x1b",
      "\x1b[",
      "\x1b[1;",
      "\x1bO",
      "\x1b[99999999999A",
      "\x1b[A",
      "\x1b[D\x1b[",
      "\x1b[?25",
      "\x1b[15~",
      "\x1b\x1b[[",
      "\xff",
      "\xff\xfb",
      "\xff\xfd\x18",
      "\xff\xfa\x18\x00",
      "\xff\xf0",
      "\xff\xff",
      "\xff\xfa\xff",
      "\xff\xf4",
      "\r",
      "\r\n",
      "\b\b\b",
      "\x7f",
      "\x03",
      "$1F4\r",
      "12 \r",
      "ark\r",
      "pbvnswy",
      "`k`c`r9",
      std::string(1, '\0'),
  };
  std::string out;
  const int count = std::uniform_int_distribution<int>(1, 6)(random);
  for (int i = 0; i < count; ++i) {
    if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
      out += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
    } else {
      out += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
  }
  // Q is left to the end, so that the noise reaches every other prompt for the whole time.
  for (char& c : out) c = c == 'q' || c == 'Q' ? 'x' : c;
  return out;
}

// Answers whichever prompt came last until the door says goodbye; false when it never does.
bool QuitThroughPrompts(RemoteDoor& door) {
  struct Answer {
    std::string_view prompt;
    std::string_view keys;
  };
  static const Answer answers[] = {
      {"Enter Your Choice: ", "q"},
      {"[MORE]", " "},
      {"Pay (Y/N): ", "n"},
      {"(Y/N): ", "n"},
      {"[Y] : ", "n"},
      {"Matey: ", "\r"},
      {"NAME : ", "\r"},
      {"Name: ", "\r"},
      {"Trader not found.", " "},
  };
  // An unfinished telnet command or subnegotiation is closed first: IAC SE twice, since the
  // noise may have left a subnegotiation just after an IAC, where the first IAC is data.
  constexpr std::string_view kCloseTelnet = "\xff\xf0\xff\xf0";
  door.Send(kCloseTelnet);
  const auto end = Clock::now() + std::chrono::seconds(40);
  size_t answered_at = std::string::npos;
  size_t seen_size = 0;
  auto quiet_since = Clock::now();
  while (Clock::now() < end) {
    door.Pump(250);
    const std::string& text = door.Plain();
    if (text.find("Goodbye, my friend.", text.size() > 400 ? text.size() - 400 : 0) !=
        std::string::npos) {
      return true;
    }
    if (text.size() != seen_size) {
      seen_size = text.size();
      quiet_since = Clock::now();
    }
    size_t last = std::string::npos;
    const Answer* answer = nullptr;
    for (const Answer& a : answers) {
      const size_t at = text.rfind(a.prompt);
      if (at != std::string::npos && (last == std::string::npos || at > last)) {
        last = at;
        answer = &a;
      }
    }
    // A prompt is answered again when the door has said nothing for a while since the answer:
    // the keys may have closed an escape sequence the noise left open instead.
    const bool quiet = Clock::now() - quiet_since > std::chrono::milliseconds(1500);
    if (answer != nullptr && (last != answered_at || quiet)) {
      if (quiet) door.Send(kCloseTelnet);
      door.Send(answer->keys);
      answered_at = last;
      quiet_since = Clock::now();
    } else if (answer == nullptr) {
      door.Send("\r");
    }
  }
  return false;
}

class KeyNoise : public ::testing::TestWithParam<bool> {};

TEST_P(KeyNoise, TheDoorSurvivesAndEndsCleanly) {
  const bool by_hangup = GetParam();
  const unsigned seed = testing_support::TestSeed();
  SCOPED_TRACE(testing_support::SeedTrace(seed));
  for (int session = 0; session < 3; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    std::mt19937 random(seed + static_cast<unsigned>(session));
    SampleGameDir game({.remote_nodes = 1, .space_bucks = kBucks});
    const Bytes before = game.Traders();
    RemoteDoor door(game.path(), 1, /*telnet=*/true);
    ASSERT_TRUE(door.WaitFor("Enter Your Choice:", 30000)) << door.Plain();
    const auto end = Clock::now() + std::chrono::milliseconds(kNoiseMs);
    while (Clock::now() < end) {
      door.Send(Noise(random));
      door.Pump(std::uniform_int_distribution<int>(10, 120)(random));
    }
    ASSERT_EQ(door.WaitExit(0), -1) << "the door ended while noise was typed\n" << door.Plain();
    if (by_hangup) {
      door.Hangup();
    } else {
      ASSERT_TRUE(QuitThroughPrompts(door))
          << door.Plain().substr(door.Plain().size() > 2000 ? door.Plain().size() - 2000 : 0);
    }
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.Plain().find("Halting"), std::string::npos);
    const Bytes after = game.Traders();
    ExpectOnlyPlayerFieldsChanged(Record(before, 1), Record(after, 1));
    for (size_t n = 2; n * kTraderSize <= before.size(); ++n) {
      EXPECT_TRUE(Record(after, static_cast<int>(n)) == Record(before, static_cast<int>(n)))
          << "trader " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, KeyNoise, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AtHangup" : "AtQuit");
                         });

}  // namespace
}  // namespace e2e
