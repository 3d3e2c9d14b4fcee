/*
 * Tests the share-mode helpers. SetShareMode turns a ShareKind into a DOS open-mode byte that
 * depends on the reported DOS version, and OpenWithShareMode opens with whatever mode is current.
 * NowSeconds and TimedOut measure the time of day. The current mode outlives each test, so later
 * tests put ReadWriteCompat back.
 */
#include "gamedata/share_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/temp_game_dir.h"

namespace {

// A game directory whose DOS reports the given version.
std::unique_ptr<pc::TempGameDir> GameOnDos(const char* version) {
  ::setenv("PC_DOS_VERSION", version, 1);
  // The version variable is set only while the directory is built, so no later directory sees it.
  auto game = std::make_unique<pc::TempGameDir>();
  ::unsetenv("PC_DOS_VERSION");
  return game;
}

TEST(SetShareMode, EachKindGivesItsOpenModeOnEachDos) {
  struct Case {
    dl::ShareKind kind;
    uint8_t dos3;  // DOS 3.0 and later
    uint8_t dos2;  // DOS 2.x: access only
  };
  // The DOS 2.x column is the DOS 3 byte with its sharing bits (0x70) cleared: WriteDenyNone's
  // 0x41 becomes 0x01.
  const Case cases[] = {
      {dl::ReadDenyWrite, 0x20, 0x00},   {dl::WriteDenyAll, 0x11, 0x01},
      {dl::ReadWriteCompat, 0x02, 0x02}, {dl::ReadDenyNone, 0x40, 0x00},
      {dl::WriteDenyNone, 0x41, 0x01},
  };
  for (const char* version : {"6.22", "3.30", "2.11"}) {
    auto game = GameOnDos(version);
    const bool sharing = version[0] != '2';
    for (const Case& c : cases) {
      // Each case starts from ReadWriteCompat, so a mode left over from the earlier case cannot
      // pass for this kind's.
      dl::SetShareMode(dl::ReadWriteCompat);
      dl::SetShareMode(c.kind);
      EXPECT_EQ(dl::CurrentOpenMode(), sharing ? c.dos3 : c.dos2)
          << "kind " << int{c.kind} << " on DOS " << version;
    }
  }
}

TEST(SetShareMode, AnUnknownKindLeavesTheModeAlone) {
  pc::TempGameDir game;
  dl::SetShareMode(dl::WriteDenyAll);
  // Kinds past the five known ones leave WriteDenyAll's 0x11 in force.
  for (dl::ShareKind kind : {5, 6, 255}) {
    dl::SetShareMode(kind);
    EXPECT_EQ(dl::CurrentOpenMode(), 0x11) << int{kind};
  }
  dl::SetShareMode(dl::ReadWriteCompat);
}

TEST(SetShareMode, RecordFilesOpenWithTheCurrentMode) {
  pc::TempGameDir game;
  game.WriteFile("TRADER.DAT", "record");
  dl::SetShareMode(dl::WriteDenyAll);
  pc::DosHandle saver = pc::kNoHandle;
  // The lower-case name still opens the upper-case file.
  ASSERT_EQ(dl::OpenWithShareMode("trader.dat", saver), 0);
  dl::SetShareMode(dl::ReadDenyNone);
  pc::DosHandle reader = pc::kNoHandle;
  // The WriteDenyAll holder keeps out even a reader that denies nobody, until the holder closes.
  EXPECT_EQ(dl::OpenWithShareMode("TRADER.DAT", reader), pc::dos_error::kAccessDenied);
  ASSERT_EQ(game.dos().Close(saver), 0);
  ASSERT_EQ(dl::OpenWithShareMode("TRADER.DAT", reader), 0);
  uint16_t done = 0;
  EXPECT_EQ(game.dos().Write(reader, "x", 1, done), pc::dos_error::kAccessDenied);
  // the reader only tried a write
  (void)game.dos().Close(reader);
  dl::SetShareMode(dl::ReadWriteCompat);
}

TEST(NowSeconds, CountsTheTimeOfDayWithHundredths) {
  pc::TempGameDir game;
  game.clock().Set(0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(dl::NowSeconds(), 0.0);
  game.clock().Set(13, 45, 30, 25);
  // 13:45:30.25 gives 49530.25 seconds, with hundredths counted as a fraction.
  EXPECT_DOUBLE_EQ(dl::NowSeconds(), 13 * 3600 + 45 * 60 + 30.25);
  game.clock().Set(23, 59, 59, 99);
  EXPECT_DOUBLE_EQ(dl::NowSeconds(), 86399.99);
}

TEST(TimedOut, WholeSecondsSinceTheStartAcrossMidnight) {
  struct Case {
    int start_h, start_m, start_s, start_cs;
    uint32_t wait_ms;
    int16_t limit;
    bool timed_out;
  };
  const Case cases[] = {
      {12, 0, 0, 0, 9990, 10, false},   // 9.99 s is not yet 10
      {12, 0, 0, 0, 10000, 10, true},   // 10.00 s is
      {12, 0, 0, 37, 10000, 10, true},  // hundredths in the start too
      {23, 59, 58, 0, 7000, 7, true},   // 7 s across midnight, not a negative time
      {23, 59, 58, 0, 7000, 8, false},
      {23, 59, 59, 50, 9990, 10, false},
      {23, 59, 59, 50, 10000, 10, true},
      {8, 0, 0, 0, 0, 0, true},  // a limit of 0 is reached at once
  };
  pc::TempGameDir game;
  for (const Case& c : cases) {
    game.clock().Set(c.start_h, c.start_m, c.start_s, c.start_cs);
    const double start = dl::NowSeconds();
    game.clock().AdvanceMs(c.wait_ms);
    // A start of 23:59:58 plus 7 s reads 00:00:05. The difference is counted past midnight as 7 s,
    // which reaches a limit of 7 but not 8. 9.99 s from any start is still short of 10.
    EXPECT_EQ(dl::TimedOut(start, c.limit), c.timed_out)
        << c.start_h << ":" << c.start_m << ":" << c.start_s << "." << c.start_cs << " + "
        << c.wait_ms << " ms, limit " << c.limit;
  }
}

}  // namespace
