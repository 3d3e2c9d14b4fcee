/*
 * Runs the game loaders against real files in a temporary directory, where each pause moves a fake
 * clock and can release a file another node holds, so elapsed times measure the loaders' waits. A
 * GAME.DAT that cannot be opened for reading is reported as missing. One held by a writer is
 * retried and then halts the program after about 10 seconds, and a short record is retried the
 * same way. The planet scan reads only whole records and reports a partial tail once. A missing
 * ship file reaches WriteErrorLog's 3-second limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/game_files.h"
#include "gamedata/share_mode.h"
#include "platform/dos.h"
#include "tests/gamedata/gamedata_fixture.h"

namespace {

using gamedata_test::CallerLines;
using gamedata_test::LocalLines;
using testing_support::HaltCode;
using Lines = std::vector<std::string>;

class GameFilesTest : public gamedata_test::GameDirTest {
 protected:
  // Builds a record whose bytes follow i*7 mod 256, with the bank limit written over its field. It
  // returns the first size bytes, so a smaller size makes a short file.
  std::string GameFile(int32_t bank_limit, size_t size = dl::kGameRecordSize) {
    dl::GameRecord record;
    for (size_t i = 0; i < record.bytes.size(); ++i) record.bytes[i] = static_cast<uint8_t>(i * 7);
    record.SetBankLimit(bank_limit);
    return std::string(reinterpret_cast<const char*>(record.bytes.data()), size);
  }
};

TEST_F(GameFilesTest, GameSettingsReadTheBankLimit) {
  dir_.WriteFile("GAME.DAT", GameFile(2500000) + "second record is not read");
  ASSERT_EQ(dl::LoadGameSettings(), dl::GameLoad::kLoaded);
  EXPECT_EQ(dl::GameSettings().BankLimit(), 2500000);
  // Byte 198 keeps its pattern, since 198*7 = 1386 is stored as 106. This shows bytes beyond the
  // bank limit are copied as read.
  EXPECT_EQ(dl::GameSettings().bytes[198], static_cast<uint8_t>(198 * 7));
}

TEST_F(GameFilesTest, MissingGameFileIsReportedToTheCaller) {
  EXPECT_EQ(dl::LoadGameSettings(), dl::GameLoad::kMissing);
  EXPECT_TRUE(CallerLines().empty());
}

// A deny-all holder fails the read-only existence test, so the loader answers missing at once
// instead of waiting out the 4-second hold.
TEST_F(GameFilesTest, GameFileHeldAgainstReadersCountsAsMissing) {
  dir_.WriteFile("GAME.DAT", GameFile(1));
  ASSERT_EQ(idle_.Hold("GAME.DAT", pc::open_mode::kReadWrite | pc::open_mode::kDenyAll, 4000), 0);
  EXPECT_EQ(dl::LoadGameSettings(), dl::GameLoad::kMissing);
}

TEST_F(GameFilesTest, GameFileWithAWriterIsReadOnceItLetsGo) {
  dir_.WriteFile("GAME.DAT", GameFile(777));
  // A writer that lets readers in passes the existence test but keeps deny-write opens out.
  ASSERT_EQ(idle_.Hold("GAME.DAT", pc::open_mode::kWrite | pc::open_mode::kDenyNone, 4000), 0);
  const uint64_t start = clock_.MonotonicMs();
  ASSERT_EQ(dl::LoadGameSettings(), dl::GameLoad::kLoaded);
  EXPECT_EQ(dl::GameSettings().BankLimit(), 777);
  // The holder lets go at 4 s, so a load finishing near 4 s shows the loader kept retrying until
  // then.
  EXPECT_NEAR(ElapsedSeconds(start), 4.0, 0.55);
}

TEST_F(GameFilesTest, GameFileThatStaysShutEndsTheProgram) {
  dir_.WriteFile("GAME.DAT", GameFile(1));
  ASSERT_EQ(idle_.Hold("GAME.DAT", pc::open_mode::kWrite | pc::open_mode::kDenyNone, 60000), 0);
  const uint64_t start = clock_.MonotonicMs();
  // The hold lasts 60 s, but the loader gives up near 10 s.
  EXPECT_EQ(HaltCode([] { dl::LoadGameSettings(); }), 0);
  EXPECT_EQ(CallerLines(), (Lines{"An error occurred opening GAME.DAT!", "Halting!"}));
  EXPECT_NEAR(ElapsedSeconds(start), 10.0, 0.55);
}

TEST_F(GameFilesTest, ShortGameFileEndsTheProgramAfterItsRetries) {
  dir_.WriteFile("GAME.DAT", GameFile(1, 1000));
  const uint64_t start = clock_.MonotonicMs();
  EXPECT_EQ(HaltCode([] { dl::LoadGameSettings(); }), 0);
  EXPECT_EQ(CallerLines(), (Lines{"An error occurred reading GAME.DAT!", "Halting!!!"}));
  EXPECT_NEAR(ElapsedSeconds(start), 10.0, 0.55);  // every failure is retried, not only 5
}

// A partial tail is no planet: it is neither read nor cut, and the sysop hears of it once.
TEST_F(GameFilesTest, PlanetScanReadsWholeRecordsOnly) {
  struct Case {
    size_t bytes;
    bool ends;
    bool tail_told;
  };
  const Case cases[] = {
      {dl::kPlanetRecordSize * 3, false, false},
      {dl::kPlanetRecordSize, false, false},
      {0, true, false},                               // opens, but the first read fails
      {dl::kPlanetRecordSize * 2 + 10, false, true},  // two planets and a partial tail
      {100, true, true},                              // no whole planet at all
  };
  for (const Case& c : cases) {
    CallerLines().clear();
    LocalLines().clear();
    // Each case starts with the once-only tail report forgotten, so it can be heard again.
    dl::ForgetSysopReportsForTests();
    dir_.WriteFile("ERROR.LOG", "");
    const std::string file(c.bytes, 'p');
    dir_.WriteFile("MERIDUN.DAT", file);
    // Two scans run per case: the tail report must come in the first and not again in the second.
    for (int session = 0; session < 2; ++session) {
      if (c.ends) {
        EXPECT_EQ(HaltCode([] { dl::ScanPlanetFile(); }), 0) << c.bytes;
        EXPECT_EQ(CallerLines(), (Lines{"An error occurred reading MERIDUN.DAT!", "Halting!!!"}));
        CallerLines().clear();
      } else {
        dl::ScanPlanetFile();
        EXPECT_TRUE(CallerLines().empty()) << c.bytes;
      }
    }
    EXPECT_EQ(dir_.ReadFile("MERIDUN.DAT"), file) << c.bytes;
    // The message names the leftover bytes: two records plus 10 gives 10, and 100 bytes with no
    // whole record gives 100.
    const Lines told = c.tail_told ? Lines{"MERIDUN.DAT ends with " +
                                           std::to_string(c.bytes % dl::kPlanetRecordSize) +
                                           " bytes that are no whole record; they are not read "
                                           "and left as they are."}
                                   : Lines{};
    EXPECT_EQ(LocalLines(), told) << c.bytes;
    // The tail report also reaches ERROR.LOG, which each case empties first.
    EXPECT_EQ(dir_.ReadFile("ERROR.LOG")->find("MERIDUN.DAT ends with") != std::string::npos,
              c.tail_told)
        << c.bytes;
  }
}

TEST_F(GameFilesTest, MissingPlanetFileEndsTheProgram) {
  EXPECT_EQ(HaltCode([] { dl::ScanPlanetFile(); }), 0);
  EXPECT_EQ(CallerLines(), (Lines{"MERIDUN.DAT not found!", "Halting!"}));
}

TEST_F(GameFilesTest, ShipFileOfAnySizePasses) {
  // Empty, whole-record and odd sizes are all accepted, and none writes to the error log.
  for (size_t size : {size_t{0}, dl::kShipRecordSize * 4, size_t{5}}) {
    dir_.WriteFile("SHIP.DAT", std::string(size, 's'));
    dl::LoadShipFile();
    EXPECT_TRUE(CallerLines().empty()) << size;
  }
  EXPECT_FALSE(dir_.ReadFile("ERROR.LOG").has_value());
}

TEST_F(GameFilesTest, MissingShipFileIsLoggedAfterThreeSeconds) {
  clock_.SetDate(2026, 3, 3);
  clock_.Set(14, 5, 0);
  const uint64_t start = clock_.MonotonicMs();
  EXPECT_EQ(HaltCode([] { dl::LoadShipFile(); }), 0);
  // The wait must just pass the 3-second limit, and each pause moves the fake clock 10 ms.
  EXPECT_GT(ElapsedSeconds(start), 3.0);
  EXPECT_LT(ElapsedSeconds(start), 3.1);
  EXPECT_EQ(CallerLines(), (Lines{"", "  `bERROR`8 `%2 `9with file `!SHIP.DAT `9File not found"}));
  EXPECT_EQ(dir_.ReadFile("ERROR.LOG"),
            "2:05 PM ON 03-03    ERROR 2 with file SHIP.DAT File not found\r\n");
}

}  // namespace
