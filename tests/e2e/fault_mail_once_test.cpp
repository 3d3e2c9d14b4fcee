// What an unlucky sysop met, against the real DOCKLOG: a read-only mail file with money
// in it, read at the missing-GAME.DAT screen session after session, pays once; stray bytes at
// the end of TRADER.DAT and MERIDUN.DAT lock nobody out; a hang-up while another node holds
// TRADER.DAT leaves the money waiting, never paid twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/e2e/sample_game_dir.h"
#include "tests/e2e/trader_bytes.h"
#include "tests/support/other_node.h"
#include "tests/support/terminal.h"

namespace {

namespace fs = std::filesystem;
using e2e::Bytes;
using e2e::Int32At;
using e2e::ReadBytes;
using e2e::WriteBytes;

constexpr size_t kBankField = 428;

class FaultMailOnce : public ::testing::Test {
 protected:
  e2e::SampleGameDir game_{{.with_program = true}};
  std::unique_ptr<testing_support::Terminal> Start() {
    return std::make_unique<testing_support::Terminal>(game_.file("docklog"), game_.path(),
                                                       std::vector<std::string>{"1", "/L"});
  }
  // A session at the missing-GAME.DAT screen, a key at each pause until it ends.
  void RunExcuseScreen() {
    auto console = Start();
    ASSERT_TRUE(console->WaitFor("EXCUSE ME!")) << console->Screen();
    // The pauses, and the extra one that follows mail that was shown.
    for (int pause = 0; pause < 4 && console->Screen().find("Thats life.") == std::string::npos;
         ++pause) {
      ASSERT_TRUE(console->Type(" "));
      console->WaitFor("Thats life.", 2000);
    }
    ASSERT_NE(console->Screen().find("Thats life."), std::string::npos) << console->Screen();
    ASSERT_TRUE(console->Type(" "));
    EXPECT_EQ(console->WaitExit(), 0);
  }
  std::string Text(std::string_view name) const {
    const Bytes bytes = ReadBytes(game_.file(name));
    return std::string(bytes.begin(), bytes.end());
  }
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(FaultMailOnce, AReadOnlyMailFileWithMoneyPaysOnceOverThreeSessions) {
  fs::remove(game_.file("GAME.DAT"));
  fs::create_directories(game_.file("MAIL"));
  game_.WriteLines("MAIL/MAIL1.DAT", {"@MONEY 500"});
  fs::permissions(game_.file("MAIL/MAIL1.DAT"), fs::perms::owner_read | fs::perms::group_read);
  const int32_t bank = Int32At(ReadBytes(game_.file("TRADER.DAT")), kBankField);
  for (int session = 0; session < 3; ++session) {
    SCOPED_TRACE(session);
    RunExcuseScreen();
  }
  EXPECT_EQ(Int32At(ReadBytes(game_.file("TRADER.DAT")), kBankField), bank + 500);
  EXPECT_EQ(Count(Text("ERROR.LOG"), "cannot be deleted"), 1u) << Text("ERROR.LOG");
  EXPECT_TRUE(fs::exists(game_.file("MAIL/MAT1.DAT")));
}

// A hang-up while another node held TRADER.DAT during the save: the money was not
// saved, waits in the taken file, and the next session pays it once.
TEST_F(FaultMailOnce, AHangUpWhileAnotherNodeHoldsTheTraderFilePaysOnceLater) {
  fs::remove(game_.file("GAME.DAT"));
  fs::create_directories(game_.file("MAIL"));
  game_.WriteLines("MAIL/MAIL1.DAT", {"@MONEY 500", "  `9Pay day"});
  const int32_t bank = Int32At(ReadBytes(game_.file("TRADER.DAT")), kBankField);
  {
    auto console = Start();
    ASSERT_TRUE(console->WaitFor("EXCUSE ME!")) << console->Screen();
    pc::OtherNode holder("6.22", game_.path());
    ASSERT_EQ(holder.Open("TRADER.DAT", pc::open_mode::kReadWrite | pc::open_mode::kDenyAll),
              pc::dos_error::kOk);
    ASSERT_TRUE(console->Type(" "));
    ASSERT_TRUE(console->WaitFor("Pay day")) << console->Screen();
    console->Pump(1000);  // the door waits for TRADER.DAT to save the money
    console->HangUp();
    EXPECT_EQ(console->WaitExit(15000), 0);
  }
  EXPECT_EQ(Int32At(ReadBytes(game_.file("TRADER.DAT")), kBankField), bank);
  EXPECT_TRUE(fs::exists(game_.file("MAIL/MAT1.DAT")));
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session);
    RunExcuseScreen();
    EXPECT_EQ(Int32At(ReadBytes(game_.file("TRADER.DAT")), kBankField), bank + 500);
  }
  EXPECT_FALSE(fs::exists(game_.file("MAIL/MAT1.DAT")));
}

TEST_F(FaultMailOnce, APartialTailOfAHundredBytesLetsPlayersPlay) {
  const Bytes stray(100, 0x5A);
  Bytes traders = ReadBytes(game_.file("TRADER.DAT"));
  traders.insert(traders.end(), stray.begin(), stray.end());
  WriteBytes(game_.file("TRADER.DAT"), traders);
  Bytes planets = ReadBytes(game_.file("MERIDUN.DAT"));
  planets.insert(planets.end(), stray.begin(), stray.end());
  WriteBytes(game_.file("MERIDUN.DAT"), planets);
  for (int session = 0; session < 2; ++session) {
    auto console = Start();
    ASSERT_TRUE(console->WaitFor("Enter Your Choice:")) << console->Screen();
    ASSERT_TRUE(console->Type("q"));
    ASSERT_TRUE(console->WaitFor("[MORE]"));
    ASSERT_TRUE(console->Type(" "));
    ASSERT_TRUE(console->WaitFor("Goodbye, my friend.")) << console->Screen();
    EXPECT_EQ(console->WaitExit(), 0);
  }
  // Neither read as a record nor cut: both files as they were, the sysop told each session.
  EXPECT_EQ(ReadBytes(game_.file("TRADER.DAT")), traders);
  EXPECT_EQ(ReadBytes(game_.file("MERIDUN.DAT")), planets);
  const std::string log = Text("ERROR.LOG");
  EXPECT_EQ(Count(log, "TRADER.DAT ends with 100 bytes that are no whole record"), 2u) << log;
  EXPECT_EQ(Count(log, "MERIDUN.DAT ends with 100 bytes that are no whole record"), 2u) << log;
}

}  // namespace
