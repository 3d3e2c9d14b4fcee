/*
 * Exercises the TRADER.DAT routines on a fixture game directory: BuildTraderIndex scans each whole
 * 689-byte record into the index, and LoadTrader and SaveTrader copy one record, numbered from 1,
 * into and out of CurrentTrader. Each failure halts with its own code and lines on the local or
 * caller screen. Each test writes the file, calls a routine, then compares the index, the screen
 * lines, the halt code and the file's bytes. The last two tests hold the file for another node
 * through idle_ and time the sharing retry on clock_.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/trader_file.h"
#include "platform/dos.h"
#include "tests/gamedata/gamedata_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

using gamedata_test::Bytes;
using gamedata_test::CallerLines;
using gamedata_test::LocalLines;
using gamedata_test::NoiseTrader;
using gamedata_test::TraderFile;
using testing_support::HaltCode;
using Lines = std::vector<std::string>;

// dir_, idle_ and clock_ all come from GameDirTest.
class TraderFileTest : public gamedata_test::GameDirTest {};

TEST_F(TraderFileTest, IndexHoldsEveryTraderWithItsDeadFlagAtItsOwnPlace) {
  // Record 2 has a dead flag of 1 and record 3 the default, so record 3 reading 0 shows the flag
  // is taken from each record, not carried over from the one before.
  dir_.WriteFile("TRADER.DAT", Bytes(NoiseTrader(1, "Mark")) +
                                   Bytes(NoiseTrader(2, "Marko Ramius", 1)) +
                                   Bytes(NoiseTrader(3, "Darkstar")));
  // 0 names no player, so nothing is saved before the scan.
  dl::BuildTraderIndex(0);
  ASSERT_EQ(dl::TraderCount(), 3);
  EXPECT_EQ(dl::TraderIndex()[0].name, "Mark");
  EXPECT_EQ(dl::TraderIndex()[1].name, "Marko Ramius");
  EXPECT_EQ(dl::TraderIndex()[1].dead, 1);
  EXPECT_EQ(dl::TraderIndex()[2].name, "Darkstar");
  EXPECT_EQ(dl::TraderIndex()[2].dead, 0);
}

TEST_F(TraderFileTest, IndexStopsAt200TradersAndWritesNothing) {
  const std::string file = TraderFile(205);
  dir_.WriteFile("TRADER.DAT", file);
  dl::BuildTraderIndex(0);
  EXPECT_EQ(dl::TraderCount(), 200);
  EXPECT_EQ(dl::TraderIndex()[199].name, "Trader 200");
  // The file holds 205 records and the index keeps only the first 200, yet the file still compares
  // equal byte for byte, so the scan never trims the extra records.
  EXPECT_EQ(dir_.ReadFile("TRADER.DAT"), file);
}

TEST_F(TraderFileTest, IndexSavesThePlayerFirst) {
  dir_.WriteFile("TRADER.DAT", TraderFile(3));
  dl::LoadTrader(2);
  dl::CurrentTrader().SetName("Renamed");
  // The index is built after record 2 is saved from CurrentTrader, so the new name shows at index
  // 1 without a separate SaveTrader call.
  dl::BuildTraderIndex(2);
  EXPECT_EQ(dl::TraderIndex()[1].name, "Renamed");
}

TEST_F(TraderFileTest, SaveCarriesEveryOtherByteThrough) {
  const std::string file = TraderFile(3);
  dir_.WriteFile("TRADER.DAT", file);
  dl::LoadTrader(2);
  // Record n starts at (n-1)*689, so record 2 is the 689 bytes from offset 689.
  EXPECT_EQ(Bytes(dl::CurrentTrader()), file.substr(689, 689));
  dl::CurrentTrader().SetName("Bo");  // from 8 characters to 2
  dl::CurrentTrader().SetSpaceBucks(-5);
  dl::SaveTrader(2);
  const std::string after = *dir_.ReadFile("TRADER.DAT");
  ASSERT_EQ(after.size(), file.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < file.size(); ++i) {
    if (after[i] != file[i]) changed.push_back(i);
  }
  // The length byte, two characters and the four bytes of SpaceBucks, all in record 2.
  for (size_t i : changed) {
    // at is the offset inside record 2. Shrinking the name rewrites only the length byte and the
    // first two characters, and the old characters after them stay. A change before offset 689
    // would wrap at to a huge value and fail the check.
    const size_t at = i - 689;
    EXPECT_TRUE(at <= 2 || (at >= 424 && at < 428)) << "byte " << at << " of record 2";
  }
  EXPECT_EQ(after.substr(689, 3), std::string("\x02"
                                              "Bo"));
}

TEST_F(TraderFileTest, LoadOfANumberThatNamesNoRecordEndsWithTheReadError) {
  const std::string file = TraderFile(3);
  dir_.WriteFile("TRADER.DAT", file);
  // 0 and -1 lie before the first record, 4 is one past the last of three, and 200 is within the
  // index limit but not in the file.
  for (int16_t n : {0, -1, 4, 200}) {
    LocalLines().clear();
    dl::CurrentTrader() = NoiseTrader(9, "Untouched");
    EXPECT_EQ(HaltCode([&] { dl::LoadTrader(n); }), 0) << n;
    EXPECT_EQ(LocalLines(), (Lines{"An error occurred reading TRADER.DAT!", "Halting!!!"})) << n;
    EXPECT_TRUE(CallerLines().empty());
    EXPECT_EQ(dl::CurrentTrader().Name(), "Untouched");
  }
  EXPECT_EQ(dir_.ReadFile("TRADER.DAT"), file);
}

// LoadTrader and SaveTrader halt with code 1, and BuildTraderIndex with code 0; only the load
// writes to the local screen.
TEST_F(TraderFileTest, MissingFileEndsEachOperationWithItsCode) {
  EXPECT_EQ(HaltCode([] { dl::LoadTrader(1); }), 1);
  EXPECT_EQ(LocalLines(), (Lines{"TRADER.DAT not found!", "Halting!"}));
  EXPECT_TRUE(CallerLines().empty());  // loading the player tells the local screen only

  LocalLines().clear();
  EXPECT_EQ(HaltCode([] { dl::SaveTrader(1); }), 1);
  EXPECT_EQ(CallerLines(), (Lines{"TRADER.DAT not found!", "Halting!"}));
  EXPECT_FALSE(dir_.ReadFile("TRADER.DAT").has_value());  // never created

  CallerLines().clear();
  EXPECT_EQ(HaltCode([] { dl::BuildTraderIndex(0); }), 0);
  EXPECT_EQ(CallerLines(), (Lines{"TRADER.DAT not found!", "Halting!"}));
  EXPECT_TRUE(LocalLines().empty());
}

TEST_F(TraderFileTest, SaveNeverMakesTheFileLonger) {
  // The 4-byte tail leaves the size off a multiple of 689, so record 4 would start in the tail,
  // and saving it must not extend the file.
  const std::string file = TraderFile(3) + "tail";  // a partial record at the end
  dir_.WriteFile("TRADER.DAT", file);
  for (int16_t n : {0, -3, 4, 5}) {
    CallerLines().clear();
    EXPECT_EQ(HaltCode([&] { dl::SaveTrader(n); }), 0) << n;
    EXPECT_EQ(CallerLines(), (Lines{"An error occurred writing TRADER.DAT!", "Halting!!!"}));
  }
  EXPECT_EQ(dir_.ReadFile("TRADER.DAT"), file);
}

TEST_F(TraderFileTest, ASaveTheDiskCannotHoldGoesTheErrorPath) {
  const std::string file = TraderFile(3);
  dir_.WriteFile("TRADER.DAT", file);
  // Writes stop in the middle of record 2: a short write, and nothing at all for record 3.
  testing_support::FileSizeLimit full_disk(dl::kTraderRecordSize + 100);
  for (int16_t n : {2, 3}) {
    CallerLines().clear();
    EXPECT_EQ(HaltCode([&] { dl::SaveTrader(n); }), 0) << n;
    EXPECT_EQ(CallerLines(), (Lines{"An error occurred writing TRADER.DAT!", "Halting!!!"})) << n;
  }
}

// Bytes after the last whole record (a torn copy) are no trader: the index holds the whole
// ones, nobody is locked out, the file stays as it was and the sysop is told once.
TEST_F(TraderFileTest, ScanOfAFileWithAPartialTailIndexesTheWholeRecords) {
  const std::string file = TraderFile(2) + std::string(100, 'x');
  dir_.WriteFile("TRADER.DAT", file);
  dl::BuildTraderIndex(0);
  // The second scan checks that the warning is shown and logged once, not on every scan.
  dl::BuildTraderIndex(0);
  EXPECT_EQ(dl::TraderCount(), 2);
  EXPECT_TRUE(CallerLines().empty());
  EXPECT_EQ(LocalLines(), (Lines{"TRADER.DAT ends with 100 bytes that are no whole record; they "
                                 "are not read and left as they are."}));
  const std::string log = dir_.ReadFile("ERROR.LOG").value_or("");
  EXPECT_EQ(log.find("TRADER.DAT ends with 100 bytes"), log.rfind("TRADER.DAT ends with"));
  EXPECT_NE(log.find("TRADER.DAT ends with 100 bytes"), std::string::npos);
  EXPECT_EQ(dir_.ReadFile("TRADER.DAT"), file);
  // The tail is no record for a load or a save either.
  EXPECT_EQ(HaltCode([] { dl::LoadTrader(3); }), 0);
  EXPECT_EQ(HaltCode([] { dl::SaveTrader(3); }), 0);
  EXPECT_EQ(dir_.ReadFile("TRADER.DAT"), file);
}

TEST_F(TraderFileTest, LoadWaitsForAnotherNodeThatIsSaving) {
  dir_.WriteFile("TRADER.DAT", TraderFile(3));
  // A saving node opens the file for writing and denies all others, which refuses our read.
  const uint8_t saving = pc::open_mode::kWrite | pc::open_mode::kDenyAll;
  ASSERT_EQ(idle_.Hold("TRADER.DAT", saving, 3000), 0);
  const uint64_t start = clock_.MonotonicMs();
  dl::LoadTrader(3);
  EXPECT_EQ(dl::CurrentTrader().Name(), "Trader 3");
  // Retries come half a second apart, so the load ends within about 0.55 s of the release.
  EXPECT_NEAR(ElapsedSeconds(start), 3.0, 0.55);  // retried every half second
}

TEST_F(TraderFileTest, AnotherNodeHoldingTheFileForTenSecondsIsAnOpenFailure) {
  dir_.WriteFile("TRADER.DAT", TraderFile(3));
  const uint8_t saving = pc::open_mode::kWrite | pc::open_mode::kDenyAll;
  // Held for 60 s, well past the retry's 10 s limit, so the open fails and LoadTrader halts as for
  // a missing file.
  ASSERT_EQ(idle_.Hold("TRADER.DAT", saving, 60000), 0);
  const uint64_t start = clock_.MonotonicMs();
  EXPECT_EQ(HaltCode([] { dl::LoadTrader(1); }), 1);
  EXPECT_EQ(LocalLines(), (Lines{"TRADER.DAT not found!", "Halting!"}));
  EXPECT_NEAR(ElapsedSeconds(start), 10.0, 0.55);
}

}  // namespace
