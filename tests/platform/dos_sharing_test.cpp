#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/dos_real.h"
#include "tests/support/other_node.h"
#include "tests/support/sharing_table.h"
#include "tests/support/temp_game_dir.h"

namespace {

using namespace pc::dos_error;

using pc::kExpectedSharing;
using pc::OtherNode;
using pc::SharingModeOf;

// Lets a refused open be kept out long enough that its next look marks its wait.
void KeptOutLongEnoughToMark() {
  ::usleep(static_cast<useconds_t>(pc::kWaitMarkedAfterMs + 20) * 1000);
}

class DosSharingTest : public ::testing::Test {
 protected:
  void SetUp() override { game_.WriteFile("TRADER.DAT", std::string(689 * 3, 'x')); }
  pc::TempGameDir game_;
};

TEST_F(DosSharingTest, EveryCellOfTheTableBetweenTwoProcesses) {
  OtherNode other;
  game_.dos().set_write_guard_wait_ms(0);  // the other node keeps its writers open
  pc::ExpectEveryCell(other, "trader.dat", [&](uint8_t mode) {
    pc::DosHandle handle = pc::kNoHandle;
    const uint16_t result = game_.dos().Open("TRADER.DAT", mode, handle);
    // only the open is judged
    if (result == kOk) (void)game_.dos().Close(handle);
    return result;
  });
}

TEST_F(DosSharingTest, ReadersOfAReadOnlyFileJoinACompatibilityReader) {
  std::filesystem::permissions(game_.PathOf("TRADER.DAT"), std::filesystem::perms::owner_read);
  OtherNode other;
  for (int held = 0; held < 15; held += 3) {  // the read opens only
    for (int wanted = 0; wanted < 15; wanted += 3) {
      ASSERT_EQ(other.Open("TRADER.DAT", SharingModeOf(held)), kOk);
      const char cell = kExpectedSharing[held][wanted];
      const bool joins = cell == 'Y' || cell == '1' || cell == '2';
      pc::DosHandle handle = pc::kNoHandle;
      const uint16_t result = game_.dos().Open("TRADER.DAT", SharingModeOf(wanted), handle);
      EXPECT_EQ(result, joins ? kOk : kAccessDenied)
          << "held " << std::hex << int{SharingModeOf(held)} << " wanted "
          << int{SharingModeOf(wanted)};
      // only the open is judged
      if (result == kOk) (void)game_.dos().Close(handle);
      other.CloseAll();
    }
  }
}

TEST_F(DosSharingTest, EveryOpenHeldCountsNotOnlyTheFirst) {
  OtherNode other;
  ASSERT_EQ(other.Open("TRADER.DAT", 0x40), kOk);  // DenyNone R
  pc::DosHandle writer = pc::kNoHandle;
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x42, writer), kOk);  // DenyNone RW joins it
  // DenyWr R would join the first open but not the writer.
  EXPECT_EQ(other.Open("TRADER.DAT", 0x20), kAccessDenied);
  // Within one process as well.
  pc::DosHandle reader = pc::kNoHandle;
  EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x20, reader), kAccessDenied);
  // the holder only held
  (void)game_.dos().Close(writer);
  EXPECT_EQ(other.Open("TRADER.DAT", 0x20), kOk);
}

TEST_F(DosSharingTest, ClosingOrEndingLetsTheFileGo) {
  pc::DosHandle handle = pc::kNoHandle;
  {
    OtherNode other;
    ASSERT_EQ(other.Open("TRADER.DAT", 0x11), kOk);  // WriteDenyAll
    EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x40, handle), kAccessDenied);
    EXPECT_EQ(game_.dos().Delete("TRADER.DAT"), kAccessDenied);
    EXPECT_EQ(game_.dos().Rename("TRADER.DAT", "OLD.DAT"), kAccessDenied);
    EXPECT_EQ(game_.dos().Create("TRADER.DAT", 0, handle), kAccessDenied);
    other.CloseAll();
    ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x20, handle), kOk);
    // the holder only held
    (void)game_.dos().Close(handle);
    ASSERT_EQ(other.Open("TRADER.DAT", 0x11), kOk);
  }  // the other node ends without closing
  EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x40, handle), kOk);
  // the holder only held
  (void)game_.dos().Close(handle);
  // The refused create above did not empty the file.
  EXPECT_EQ(game_.ReadFile("TRADER.DAT")->size(), 689u * 3);
}

// What refused an open, a rename or a delete is looked at again without trying again: it
// stands while the other node holds the file and not once it has let go.
TEST_F(DosSharingTest, ARefusalStandsUntilTheHolderLetsGo) {
  OtherNode other;
  pc::DosHandle handle = pc::kNoHandle;
  EXPECT_FALSE(game_.dos().RefusalStands()) << "nothing refused yet";
  struct Case {
    const char* what;
    uint8_t held;
    std::function<uint16_t()> refused;
  };
  const Case cases[] = {
      {"open beside a saver", 0x11, [&] { return game_.dos().Open("TRADER.DAT", 0x20, handle); }},
      {"saver beside a reader", 0x20, [&] { return game_.dos().Open("TRADER.DAT", 0x11, handle); }},
      {"delete of an open file", 0x40, [&] { return game_.dos().Delete("TRADER.DAT"); }},
      {"rename of an open file", 0x40, [&] { return game_.dos().Rename("TRADER.DAT", "OLD.DAT"); }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(other.Open("TRADER.DAT", c.held), kOk) << c.what;
    EXPECT_EQ(c.refused(), kAccessDenied) << c.what;
    EXPECT_TRUE(game_.dos().RefusalStands()) << c.what;
    EXPECT_TRUE(game_.dos().RefusalStands()) << c.what << ": a look changes nothing";
    other.CloseAll();
    EXPECT_FALSE(game_.dos().RefusalStands()) << c.what;
  }
  // Of two holders only the one that refused counts: DenyNone RW may join a DenyNone reader
  // but not a DenyWr one.
  OtherNode deny_none_reader;
  ASSERT_EQ(deny_none_reader.Open("TRADER.DAT", 0x40), kOk);
  ASSERT_EQ(other.Open("TRADER.DAT", 0x20), kOk);
  EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x42, handle), kAccessDenied);
  EXPECT_TRUE(game_.dos().RefusalStands());
  other.CloseAll();
  EXPECT_FALSE(game_.dos().RefusalStands());
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x20, handle), kOk);
  EXPECT_FALSE(game_.dos().RefusalStands()) << "the last open was not refused";
  // the holder only held
  (void)game_.dos().Close(handle);
}

// An open kept out by the records for a while waits its turn from its next look on: a newcomer
// that would keep it out is refused meanwhile, unless the newcomer holds another file (it could be
// waited for itself). The waiting open's own attempts are not kept out by its mark, and the mark
// goes when it gets in or stops waiting.
TEST_F(DosSharingTest, OpensThatComeWhileAnotherWaitsWaitTheirTurn) {
  game_.WriteFile("OTHER.DAT", "o");
  OtherNode reader;
  OtherNode newcomer;
  OtherNode holder_of_another;
  pc::DosHandle saver = pc::kNoHandle;
  ASSERT_EQ(reader.Open("TRADER.DAT", 0x20), kOk);  // ReadDenyWrite
  ASSERT_EQ(holder_of_another.Open("OTHER.DAT", 0x20), kOk);
  EXPECT_EQ(newcomer.Open("TRADER.DAT", 0x20), kOk) << "refused but not waiting yet";
  newcomer.CloseAll();
  const auto refused_at = std::chrono::steady_clock::now();
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x12, saver), kAccessDenied);  // RW deny all
  EXPECT_TRUE(game_.dos().RefusalStands());
  const bool looked_soon = std::chrono::steady_clock::now() - refused_at <
                           std::chrono::milliseconds(pc::kWaitMarkedAfterMs);
  const uint16_t soon = newcomer.Open("TRADER.DAT", 0x20);
  if (looked_soon) {
    EXPECT_EQ(soon, kOk) << "a short wait is no turn yet";
  }
  newcomer.CloseAll();
  KeptOutLongEnoughToMark();
  EXPECT_TRUE(game_.dos().RefusalStands());
  EXPECT_EQ(newcomer.Open("TRADER.DAT", 0x20), kAccessDenied) << "waits behind the saver";
  EXPECT_EQ(newcomer.Open("TRADER.DAT", 0x40), kAccessDenied) << "DenyNone R keeps it out too";
  EXPECT_EQ(newcomer.Open("OTHER.DAT", 0x20), kOk) << "another file: nobody waits there";
  EXPECT_EQ(holder_of_another.Open("TRADER.DAT", 0x20), kOk) << "holds another file: joins";
  EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x12, saver), kAccessDenied) << "the readers";
  EXPECT_TRUE(game_.dos().RefusalStands());
  reader.CloseAll();
  holder_of_another.CloseAll();
  newcomer.CloseAll();
  EXPECT_FALSE(game_.dos().RefusalStands());
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x12, saver), kOk) << "its own mark keeps it not out";
  EXPECT_EQ(newcomer.Open("TRADER.DAT", 0x20), kAccessDenied) << "the saver's record";
  // the holder only held
  (void)game_.dos().Close(saver);
  EXPECT_EQ(newcomer.Open("TRADER.DAT", 0x20), kOk) << "the saver got in: its mark is gone";

  // A wait that ends without getting in takes its mark back as well.
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x12, saver), kAccessDenied);
  KeptOutLongEnoughToMark();
  EXPECT_TRUE(game_.dos().RefusalStands());
  EXPECT_EQ(reader.Open("TRADER.DAT", 0x20), kAccessDenied);
  game_.dos().StopWaiting();
  EXPECT_EQ(reader.Open("TRADER.DAT", 0x20), kOk);
}

// A waiting writer keeps out only what would keep it out: a reader beside a waiting DenyNone
// reader-writer is not, and nor is a newcomer beside one refused by a gate alone.
TEST_F(DosSharingTest, AWaitKeepsOutOnlyWhatWouldKeepItOut) {
  OtherNode holder;
  OtherNode newcomer;
  pc::DosHandle handle = pc::kNoHandle;
  ASSERT_EQ(holder.Open("TRADER.DAT", 0x12), kOk);                         // RW deny all
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x42, handle), kAccessDenied);  // DenyNone RW
  KeptOutLongEnoughToMark();
  EXPECT_TRUE(game_.dos().RefusalStands());
  holder.CloseAll();
  EXPECT_EQ(newcomer.Open("TRADER.DAT", 0x40), kOk) << "DenyNone R lets DenyNone RW in";
  newcomer.CloseAll();
  EXPECT_EQ(newcomer.Open("TRADER.DAT", 0x20), kAccessDenied) << "DenyWr R would not";
  game_.dos().StopWaiting();

  ASSERT_EQ(holder.HoldGate("TRADER.DAT"), kOk);
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x12, handle), kAccessDenied);
  KeptOutLongEnoughToMark();
  EXPECT_TRUE(game_.dos().RefusalStands());
  holder.CloseAll();
  EXPECT_EQ(newcomer.Open("TRADER.DAT", 0x20), kOk) << "a gate's wait leaves no mark";
  game_.dos().StopWaiting();
}

// A waiter whose holder stays (or that stopped) keeps the others out only a while: a newcomer
// that the table lets in gives way for three seconds, then joins, well inside its own limit.
TEST_F(DosSharingTest, AWaiterThatCannotGetInHoldsNewcomersBackOnlyAWhile) {
  OtherNode reader;
  OtherNode newcomer;
  pc::DosHandle saver = pc::kNoHandle;
  ASSERT_EQ(reader.Open("TRADER.DAT", 0x20), kOk);
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x12, saver), kAccessDenied);
  KeptOutLongEnoughToMark();
  EXPECT_TRUE(game_.dos().RefusalStands());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(newcomer.Open("TRADER.DAT", 0x20), kAccessDenied);
  uint16_t result = kAccessDenied;
  while (result != kOk && std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
    ::usleep(100 * 1000);
    result = newcomer.Open("TRADER.DAT", 0x20);
  }
  EXPECT_EQ(result, kOk);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
  EXPECT_TRUE(game_.dos().RefusalStands()) << "the saver still waits";
  game_.dos().StopWaiting();
}

// A node stopped half way through an open keeps the file's gate: an open waits for it a
// second, then is refused like one beside a holder, and gets in once the gate is let go.
TEST_F(DosSharingTest, AGateHeldByAStoppedNodeRefusesTheOpenAfterASecond) {
  OtherNode stopped;
  ASSERT_EQ(stopped.HoldGate("TRADER.DAT"), kOk);
  for (const uint8_t mode : {uint8_t{0x20}, uint8_t{0x40}, uint8_t{0x11}}) {
    pc::DosHandle handle = pc::kNoHandle;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(game_.dos().Open("TRADER.DAT", mode, handle), kAccessDenied) << int{mode};
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.95) << int{mode};
    EXPECT_LT(waited, 3.0) << int{mode};
    EXPECT_TRUE(game_.dos().RefusalStands()) << int{mode};
  }
  EXPECT_EQ(game_.dos().Delete("TRADER.DAT"), kAccessDenied);
  stopped.CloseAll();
  EXPECT_FALSE(game_.dos().RefusalStands());
  pc::DosHandle handle = pc::kNoHandle;
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x11, handle), kOk);
  // the holder only held
  (void)game_.dos().Close(handle);
}

// A writer whose turn does not come opens, as the table says, but neither writes nor cuts the
// file where the other is writing, not even once the other has closed: where it stands in the
// file was found before the other's text landed. An open after the other's close has the turn.
TEST_F(DosSharingTest, AWriterWaitsItsTurnOnlySoLongAndIsThenRefused) {
  OtherNode other;
  ASSERT_EQ(other.Open("TRADER.DAT", 0x02), kOk);  // a writer that stays open
  game_.dos().set_write_guard_wait_ms(200);
  pc::DosHandle handle = pc::kNoHandle;
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x01, handle), kOk);
  uint16_t done = 0;
  EXPECT_EQ(game_.dos().Write(handle, "w", 1, done), kAccessDenied);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(game_.dos().Write(handle, nullptr, 0, done), kAccessDenied);  // no cut either
  pc::DosHandle made = pc::kNoHandle;
  EXPECT_EQ(game_.dos().Create("TRADER.DAT", 0, made), kAccessDenied);
  EXPECT_EQ(game_.ReadFile("TRADER.DAT"), std::string(689 * 3, 'x'));
  other.CloseAll();
  EXPECT_EQ(game_.dos().Write(handle, "w", 1, done), kAccessDenied);
  EXPECT_EQ(game_.dos().Close(handle), kOk);
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x01, handle), kOk);
  EXPECT_EQ(game_.dos().Write(handle, "w", 1, done), kOk);
  EXPECT_EQ(done, 1);
  // the holder only held
  (void)game_.dos().Close(handle);
  EXPECT_EQ(game_.ReadFile("TRADER.DAT")->front(), 'w');
}

TEST_F(DosSharingTest, AFileTakenOverByRenameIsNeverCaughtAsItIsMade) {
  // Another node makes NEW.DAT (only new, or emptying the one there), writes one byte and
  // closes it, over and over; this node takes each one over by renaming it. A rename that
  // slipped in while the file was being made would take an empty file that the maker then
  // gives up, or a whole one that the maker empties after it was taken.
  constexpr int kFiles = 3000;
  for (const bool only_new : {true, false}) {
    const pid_t maker = ::fork();
    ASSERT_GE(maker, 0);
    if (maker == 0) {
      pc::RealDos dos("DOCKLOG.EXE");
      for (int i = 0; i < kFiles; ++i) {
        pc::DosHandle handle = pc::kNoHandle;
        uint16_t made = kFileExists;
        while ((made = only_new ? dos.CreateNew("NEW.DAT", 0, handle)
                                : dos.Create("NEW.DAT", 0, handle)) == kFileExists) {
        }
        uint16_t done = 0;
        if (made != kOk || dos.Write(handle, "x", 1, done) != kOk || done != 1) ::_exit(1);
        // the byte is written; the parent counts them
        (void)dos.Close(handle);
      }
      ::_exit(0);
    }
    int taken = 0;
    int empty = 0;
    int status = 0;
    for (bool maker_done = false; !maker_done;) {
      maker_done = ::waitpid(maker, &status, WNOHANG) == maker;
      if (game_.dos().Rename("NEW.DAT", "TAKEN.DAT") != kOk) continue;
      ++taken;
      if (game_.ReadFile("TAKEN.DAT") != "x") ++empty;
      while (game_.dos().Delete("TAKEN.DAT") == kAccessDenied) {
      }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(empty, 0) << "only new " << only_new;
    // Create also makes a file over one not taken yet.
    if (only_new) {
      EXPECT_EQ(taken, kFiles);
    } else {
      EXPECT_GT(taken, 0);
    }
  }
}

TEST_F(DosSharingTest, BeforeDosThreeOpensCarryNoSharing) {
  OtherNode old_dos("2.11");
  ASSERT_EQ(old_dos.Open("TRADER.DAT", 0x10), kOk);  // taken as compatibility read
  pc::DosHandle handle = pc::kNoHandle;
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x02, handle), kOk);
  // the holder only held
  (void)game_.dos().Close(handle);
  old_dos.CloseAll();

  OtherNode new_dos("6.22");
  ASSERT_EQ(new_dos.Open("TRADER.DAT", 0x10), kOk);  // deny all
  EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x02, handle), kAccessDenied);
}

}  // namespace
