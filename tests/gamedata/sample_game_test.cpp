#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/game_files.h"
#include "gamedata/trader_file.h"
#include "tests/gamedata/gamedata_fixture.h"

namespace {

// The sample directory that mkgame writes, read back through the loaders themselves.
class SampleGameTest : public gamedata_test::GameDirTest {
 protected:
  int MakeGame(const std::string& directory, const std::string& options) {
    const std::string command =
        std::string(TEST_BUILD_DIR) + "/mkgame '" + directory + "' " + options + " 2>/dev/null";
    return std::system(command.c_str());
  }
};

TEST_F(SampleGameTest, LoadsThroughEveryLoader) {
  ASSERT_EQ(MakeGame(dir_.path(), "--traders 205 --planets 3 --bank-limit 5000000"), 0);
  dl::BuildTraderIndex(0);
  EXPECT_EQ(dl::TraderCount(), 200);
  EXPECT_EQ(dl::TraderIndex()[0].name, "Mark");
  EXPECT_EQ(dl::TraderIndex()[1].name, "Darkstar");
  EXPECT_NE(dl::TraderIndex()[2].dead, 0);  // a dead trader whose name matches "ark"
  dl::LoadTrader(1);
  EXPECT_EQ(dl::CurrentTrader().Experience(), 1234567);
  EXPECT_GE(dl::CurrentTrader().SpaceBucks(), 100000);  // enough for a bribe
  dl::LoadTrader(2);
  EXPECT_EQ(dl::CurrentTrader().TorpedoBays(), -1);
  EXPECT_EQ(dl::CurrentTrader().TacticalRating(), 1000);
  // The host game's own bytes are not blank, so carrying them through is seen.
  const auto& bytes = dl::CurrentTrader().bytes;
  EXPECT_NE(std::count(bytes.begin() + 130, bytes.begin() + 390, bytes[130]), 260);
  dl::LoadTrader(205);
  ASSERT_EQ(dl::LoadGameSettings(), dl::GameLoad::kLoaded);
  EXPECT_EQ(dl::GameSettings().BankLimit(), 5000000);
  dl::ScanPlanetFile();
  dl::LoadShipFile();
  EXPECT_TRUE(gamedata_test::CallerLines().empty());
  EXPECT_EQ(dir_.ReadFile("MERIDUN.DAT")->size(), 3 * dl::kPlanetRecordSize);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.PathOf("MAIL")));
  EXPECT_TRUE(dir_.ReadFile("MERIDUN.EXE"));  // for the installer to find the directory
}

// INFO.1 as lines; empty when a line does not end in CR LF.
std::vector<std::string> InfoLines(const std::string& info) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < info.size();) {
    const size_t end = info.find("\r\n", at);
    if (end == std::string::npos) return {};
    lines.push_back(info.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST_F(SampleGameTest, SessionAndNodeFilesAreForALocalSessionOfTraderOne) {
  ASSERT_EQ(MakeGame(dir_.path(), ""), 0);
  const std::vector<std::string> lines = InfoLines(*dir_.ReadFile("INFO.1"));
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[16], "1");  // the player
  EXPECT_EQ(lines[17], "0");  // no port: local
  EXPECT_EQ(std::atoi(lines[20].c_str()), 3);
  const std::string node = *dir_.ReadFile("NODE1.DAT");
  EXPECT_NE(node.find("BBSTYPE LOCAL\r\n"), std::string::npos);
  EXPECT_EQ(dir_.ReadFile("TRADER.DAT")->size(), 12 * dl::kTraderRecordSize);
}

TEST_F(SampleGameTest, RemoteSessionFilePutsTheCallerOnComOne) {
  ASSERT_EQ(MakeGame(dir_.path(), "--remote"), 0);
  const std::vector<std::string> lines = InfoLines(*dir_.ReadFile("INFO.1"));
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[16], "1");
  EXPECT_EQ(lines[17], "1");      // COM1: a caller on the line
  EXPECT_EQ(lines[18], "38400");  // bits per second
  EXPECT_NE(dir_.ReadFile("NODE1.DAT")->find("COMPORT 1\r\n"), std::string::npos);
}

TEST_F(SampleGameTest, SameOptionsWriteTheSameBytes) {
  const std::string second = dir_.PathOf("again");
  ASSERT_EQ(MakeGame(dir_.path(), "--traders 30"), 0);
  ASSERT_EQ(MakeGame(second, "--traders 30"), 0);
  for (const char* name : {"TRADER.DAT", "GAME.DAT", "SHIP.DAT", "MERIDUN.DAT", "INFO.1"}) {
    EXPECT_EQ(dir_.ReadFile(name), dir_.ReadFile(std::string("again/") + name)) << name;
  }
  EXPECT_NE(MakeGame(dir_.path(), "--traders 0"), 0);
  EXPECT_NE(MakeGame(dir_.path(), "--planets"), 0);
}

}  // namespace
