// DOCKLOG end to end on the local console: the real program on a pty in a game directory from
// mkgame, keys typed as a sysop playing locally would, the screen read through libvterm.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_real.h"
#include "tests/e2e/sample_game_dir.h"
#include "tests/e2e/trader_bytes.h"
#include "tests/support/terminal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using e2e::Int32At;
using e2e::NameAt;
using e2e::PutInt32At;
using e2e::PutNameAt;
using e2e::ReadBytes;
using e2e::WriteBytes;

// Runs the real docklog program against a fresh sample game directory, one per test. Each test may
// first rewrite bytes of TRADER.DAT or remove a game file, then types keys only after the expected
// prompt appears. Once the process exits, it checks the exit code, the screen and the files.
// Screen rows are counted from 1, so the loops below run from 1 to kRows.
constexpr int kRows = 25;
constexpr int kCols = 80;

// Inserts thousands separators from the right so that earlier insert positions stay valid:
// "1234567" gets a comma at index 4 and then at index 1, giving "1,234,567". Negative values are
// negated in 64 bits, so INT32_MIN does not overflow, and the sign is put back in front.
std::string Commas(int32_t n) {
  std::string digits = std::to_string(n < 0 ? -static_cast<int64_t>(n) : n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<size_t>(i), ",");
  return n < 0 ? "-" + digits : digits;
}

// Google Test builds a new fixture for each test, so every test starts from an untouched game
// directory.
class DocklogLocal : public ::testing::Test {
 protected:
  e2e::SampleGameDir game_{{.with_program = true}};
  // Runs the program from the game directory with the arguments "1" and "/L", on a terminal of
  // kRows by kCols.
  std::unique_ptr<testing_support::Terminal> Start() {
    return std::make_unique<testing_support::Terminal>(game_.file("docklog"), game_.path(),
                                                       std::vector<std::string>{"1", "/L"});
  }
  // Reads the whole file as raw bytes, so a before-and-after comparison catches a change anywhere,
  // not only in one record.
  std::vector<uint8_t> Traders() const { return ReadBytes(game_.file("TRADER.DAT")); }
};

TEST_F(DocklogLocal, MenuShowsThePlayerAndQuitSaysGoodbye) {
  const std::vector<uint8_t> before = Traders();
  // Two whole records must exist before the name field of the first one is read.
  ASSERT_GE(before.size(), 2u * e2e::kTraderSize);
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:")) << console->Screen();
  EXPECT_EQ(console->Row(1).find("Docklog"), 21u);
  // An rfind at position 0 works as a starts-with test, so padding after the name does not matter.
  EXPECT_EQ(
      console->Row(4).rfind("  (Y)our Name               : " + NameAt(before, e2e::kNameField), 0),
      0u)
      << console->Row(4);
  EXPECT_NE(console->Row(10).find("(Q)uit"), std::string::npos);
  // Quitting first stops at a [MORE] pause, and the space dismisses it before the goodbye.
  ASSERT_TRUE(console->Type("q"));
  ASSERT_TRUE(console->WaitFor("[MORE]"));
  ASSERT_TRUE(console->Type(" "));
  ASSERT_TRUE(console->WaitFor("Goodbye, my friend.")) << console->Screen();
  EXPECT_EQ(console->WaitExit(), 0);
  // Looking at the menu and quitting must leave every byte of TRADER.DAT as it was.
  EXPECT_EQ(Traders(), before);
}

TEST_F(DocklogLocal, ANewNameCostsTheFeeAndTheReportShowsIt) {
  std::vector<uint8_t> file = Traders();
  PutInt32At(file, e2e::kSpaceBucksField, 1000);  // exactly the fee
  WriteBytes(game_.file("TRADER.DAT"), file);
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:")) << console->Screen();
  ASSERT_TRUE(console->Type("yy"));
  ASSERT_TRUE(console->WaitFor("Your Name:"));
  // Only 25 characters of the 32 typed are kept, and the 25th is a space. On row 4 that space
  // merges into the padding, 30 + 24 + 26 = 80 columns, but the saved name keeps it.
  ASSERT_TRUE(console->Type("Nova Starling Of The Far Reaches\r "));
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:")) << console->Screen();
  EXPECT_EQ(console->Row(4),
            "  (Y)our Name               : Nova Starling Of The Far" + std::string(80 - 54, ' '));
  ASSERT_TRUE(console->Type("v"));
  ASSERT_TRUE(console->WaitFor("Statistics & Info")) << console->Screen();
  // Column 1 is the left half of the report and column 40 the right half. The expected figures
  // come from the bytes written before the start.
  EXPECT_EQ(console->ColumnOf(
                5, "Experience            : " + Commas(Int32At(file, e2e::kExperienceField))),
            1)
      << console->Screen();
  EXPECT_EQ(console->ColumnOf(
                5, "Ship Shield Power     : " + Commas(Int32At(file, e2e::kShieldPowerField))),
            40)
      << console->Screen();
  EXPECT_EQ(console->ColumnOf(6, "Space Bucks on hand   : 0"), 1);
  ASSERT_TRUE(console->Type(" q "));
  ASSERT_TRUE(console->WaitFor("Goodbye, my friend."));
  EXPECT_EQ(console->WaitExit(), 0);
  // Only the fee and the name may differ from what was written before the start.
  std::vector<uint8_t> expected = file;
  PutInt32At(expected, e2e::kSpaceBucksField, 0);
  PutNameAt(expected, e2e::kNameField, "Nova Starling Of The Far ");
  EXPECT_EQ(Traders(), expected);
}

TEST_F(DocklogLocal, TheBribeOffersMatchesInOrder) {
  std::vector<uint8_t> file = Traders();
  PutInt32At(file, e2e::kSpaceBucksField, 500000);
  WriteBytes(game_.file("TRADER.DAT"), file);
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:"));
  ASSERT_TRUE(console->Type("by"));
  ASSERT_TRUE(console->WaitFor("NAME :"));
  // The typed "ark" is a part of a name, so each match is offered in turn and a "n" moves on to
  // the next. After paying for Darkstar, 500000 drops to 400000.
  ASSERT_TRUE(console->Type("ark\r"));
  ASSERT_TRUE(console->WaitFor("You mean Mark?")) << console->Screen();
  ASSERT_TRUE(console->Type("n"));
  ASSERT_TRUE(console->WaitFor("You mean Darkstar?")) << console->Screen();
  ASSERT_TRUE(console->Type("y"));
  ASSERT_TRUE(console->WaitFor("Darkstar's Statistics & Info")) << console->Screen();
  ASSERT_TRUE(console->Type(" q "));
  EXPECT_EQ(console->WaitExit(), 0);
  EXPECT_EQ(Int32At(Traders(), e2e::kSpaceBucksField), 400000);
  // The prompt's place: where the door's cursor was, below its last words and the empty line
  // after them; the status row has made way.
  console->Pump(100);
  int goodbye_row = 0;
  for (int row = 1; row <= kRows && goodbye_row == 0; ++row) {
    if (console->Row(row).find("Goodbye, my friend.") != std::string::npos) goodbye_row = row;
  }
  ASSERT_GT(goodbye_row, 0) << console->Screen();
  // Two rows below the goodbye means one empty line lies between that text and the cursor.
  EXPECT_EQ(console->CursorColumnRow().second, goodbye_row + 2) << console->Screen();
  // The bottom row ends up blank, with no status line left over.
  EXPECT_EQ(console->Row(kRows), std::string(kCols, ' ')) << console->Screen();
}

TEST_F(DocklogLocal, MissingTraderFileEndsWithCodeOne) {
  fs::remove(game_.file("TRADER.DAT"));
  auto console = Start();
  // A missing TRADER.DAT ends with code 1, unlike the empty MERIDUN.DAT further down, which ends
  // with 0.
  EXPECT_EQ(console->WaitExit(), 1);
  console->Pump(100);
  EXPECT_NE(console->Screen().find("TRADER.DAT not found!"), std::string::npos)
      << console->Screen();
  EXPECT_NE(console->Screen().find("Halting!"), std::string::npos);
  // The shell's prompt comes right below the message, which stays whole on the screen.
  EXPECT_EQ(console->Row(1).rfind("TRADER.DAT not found!", 0), 0u) << console->Screen();
  EXPECT_EQ(console->CursorColumnRow().second, 3) << console->Screen();
  // The door does not create the file it could not find.
  EXPECT_FALSE(fs::exists(game_.file("TRADER.DAT")));
}

TEST_F(DocklogLocal, MissingGameSettingsShowTheExcuseScreen) {
  fs::remove(game_.file("GAME.DAT"));
  const std::vector<uint8_t> before = Traders();
  auto console = Start();
  // Without GAME.DAT the door shows this screen and two pauses, then exits with code 0 without
  // touching TRADER.DAT.
  ASSERT_TRUE(console->WaitFor("EXCUSE ME!")) << console->Screen();
  EXPECT_NE(console->Screen().find("to create the GAME.DAT file"), std::string::npos);
  ASSERT_TRUE(console->Type(" "));
  ASSERT_TRUE(console->WaitFor("Thats life."));
  ASSERT_TRUE(console->Type(" "));
  EXPECT_EQ(console->WaitExit(), 0);
  EXPECT_EQ(Traders(), before);
}

TEST_F(DocklogLocal, MailAtTheExcuseScreenIsShownAndItsCartelChangeSaved) {
  constexpr size_t kCartelNumber = 610;
  fs::remove(game_.file("GAME.DAT"));
  std::vector<uint8_t> file = Traders();
  // Sets the two bytes at offset 610 to 9, low byte first. The @NOCARTEL line of the mail is
  // expected to clear the low byte back to 0.
  file[kCartelNumber] = 9;
  file[kCartelNumber + 1] = 0;
  WriteBytes(game_.file("TRADER.DAT"), file);
  fs::create_directories(game_.file("MAIL"));
  const std::string mail = "@MESSAGE Ann\r\n  `9Welcome aboard\r\n@DONE\r\n@NOCARTEL\r\n";
  // This mail is read at the first pause of the excuse screen, so its text appears before the
  // second pause.
  WriteBytes(game_.file("MAIL/MAIL1.DAT"), std::vector<uint8_t>(mail.begin(), mail.end()));
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("EXCUSE ME!")) << console->Screen();
  ASSERT_TRUE(console->Type(" "));
  ASSERT_TRUE(console->WaitFor("Welcome aboard")) << console->Screen();
  EXPECT_NE(console->Screen().find("Incoming transmission from Ann"), std::string::npos);
  EXPECT_EQ(console->Screen().find("Thats life."), std::string::npos);  // the second pause
  ASSERT_TRUE(console->Type(" "));
  ASSERT_TRUE(console->WaitFor("Thats life.")) << console->Screen();
  ASSERT_TRUE(console->Type(" "));
  EXPECT_EQ(console->WaitExit(), 0);
  file[kCartelNumber] = 0;
  EXPECT_EQ(Traders(), file);
  // A mail file that has been shown is kept under the name MAB1.DAT, not deleted.
  EXPECT_FALSE(fs::exists(game_.file("MAIL/MAIL1.DAT")));
  EXPECT_TRUE(fs::exists(game_.file("MAIL/MAB1.DAT")));
}

TEST_F(DocklogLocal, EmptyPlanetFileEndsWithItsReadError) {
  // An empty file cannot hold even one record, so the read fails.
  WriteBytes(game_.file("MERIDUN.DAT"), {});
  auto console = Start();
  EXPECT_EQ(console->WaitExit(), 0);
  console->Pump(100);
  EXPECT_NE(console->Screen().find("An error occurred reading MERIDUN.DAT!"), std::string::npos)
      << console->Screen();
}

TEST_F(DocklogLocal, MissingShipFileIsLoggedWithTheDosText) {
  fs::remove(game_.file("SHIP.DAT"));
  auto console = Start();
  // A longer wait than the default, since the run must first reach the point where the ship file
  // is opened and its failure logged.
  EXPECT_EQ(console->WaitExit(8000), 0);
  const std::vector<uint8_t> log = ReadBytes(game_.file("ERROR.LOG"));
  const std::string text(log.begin(), log.end());
  // The log line carries the DOS error code, 2, together with its text.
  EXPECT_NE(text.find("ERROR 2 with file SHIP.DAT File not found"), std::string::npos) << text;
}

TEST_F(DocklogLocal, ALoadWaitsForAnotherNodeHoldingTheTraderFile) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The forked child opens TRADER.DAT through the same DOS layer with deny-all sharing, so the
  // door must wait for it. The child writes 'y' or 'n' to the pipe once its open has finished, and
  // the parent starts docklog only after reading that byte.
  const pid_t holder = fork();
  if (holder == 0) {
    pc::RealDos dos("HOLDER.EXE");
    // The DOS layer takes a drive letter and backslashes, so the host path is rewritten into that
    // form.
    std::string path = "C:" + game_.file("TRADER.DAT").string();
    for (char& c : path) c = c == '/' ? '\\' : c;
    pc::DosHandle handle = pc::kNoHandle;
    const uint16_t result =
        dos.Open(path, pc::open_mode::kReadWrite | pc::open_mode::kDenyAll, handle);
    const char answer = result == 0 ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(2);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // the holding child ends next
    (void)dos.Close(handle);
    // _exit skips the atexit handlers and the destructors of the forked copy of the test process,
    // the fixture among them.
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y') << "the holder could not open TRADER.DAT";
  const auto start = Clock::now();
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:", 12000)) << console->Screen();
  const double waited = std::chrono::duration<double>(Clock::now() - start).count();
  // The child holds the file for 3 seconds. A menu between 2.5 and 6 seconds shows the door kept
  // retrying and got in soon after the file was released.
  EXPECT_GE(waited, 2.5);
  EXPECT_LT(waited, 6.0);
  int status = 0;
  // Reaps the holder so no zombie outlives the test.
  waitpid(holder, &status, 0);
  ASSERT_TRUE(console->Type("q "));
  EXPECT_EQ(console->WaitExit(), 0);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(DocklogLocal, AHangupSavesWhatThePlayerPaid) {
  std::vector<uint8_t> file = Traders();
  PutInt32At(file, e2e::kSpaceBucksField, 5000);
  WriteBytes(game_.file("TRADER.DAT"), file);
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:"));
  // Renaming the ship costs 1000, taking 5000 down to 4000. Offset 52 of the record holds the ship
  // name.
  ASSERT_TRUE(console->Type("ny"));
  ASSERT_TRUE(console->WaitFor("Ship Name:"));
  ASSERT_TRUE(console->Type("Lantern\r"));
  ASSERT_TRUE(console->WaitFor("[MORE]"));
  // The hang-up comes at the pause after the payment, yet both the fee and the new name must
  // already be saved.
  console->HangUp();
  EXPECT_EQ(console->WaitExit(), 0);
  const std::vector<uint8_t> after = Traders();
  EXPECT_EQ(Int32At(after, e2e::kSpaceBucksField), 4000);
  EXPECT_EQ(NameAt(after, 52), "Lantern");
  std::vector<uint8_t> expected = file;
  PutInt32At(expected, e2e::kSpaceBucksField, 4000);
  PutNameAt(expected, 52, "Lantern");
  EXPECT_EQ(after, expected) << "bytes other than the fee and the name changed";
}

TEST_F(DocklogLocal, BonesRefusesBadStakesAndSettlesAGoodOne) {
  std::vector<uint8_t> file = Traders();
  PutInt32At(file, e2e::kSpaceBucksField, 5000);
  WriteBytes(game_.file("TRADER.DAT"), file);
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:"));
  ASSERT_TRUE(console->Type("p"));
  ASSERT_TRUE(console->WaitFor("How much ye bet Matey:")) << console->Screen();
  // A bet that is not a number is refused, and the "y" that follows goes on to another bet.
  ASSERT_TRUE(console->Type("abc\r"));
  ASSERT_TRUE(console->WaitFor("I don't play for mere nothing matey..."));
  ASSERT_TRUE(console->Type("y"));
  ASSERT_TRUE(console->WaitFor("How much ye bet Matey:"));
  // 5001 is one more than the 5000 on hand, so it is refused.
  ASSERT_TRUE(console->Type("5001\r"));
  ASSERT_TRUE(console->WaitFor("you have NO right to try to chip me!"));
  ASSERT_TRUE(console->Type("\r"));
  ASSERT_TRUE(console->WaitFor("How much ye bet Matey:"));
  // "$1F4" is the hexadecimal form of 500, and it is accepted as a bet of 500.
  ASSERT_TRUE(console->Type("$1F4\r"));
  ASSERT_TRUE(console->WaitFor("Play again", 6000)) << console->Screen();
  const std::string screen = console->Screen();
  EXPECT_NE(screen.find("Attendant rolls..Rolling...Rolling...Rolling..."), std::string::npos);
  int32_t expected = 5000;
  // The roll is random, so the expected balance follows the message shown: a loss gives 4500, a
  // win 5500, and with neither message it stays at 5000.
  if (screen.find("Har matey, hand over me money!") != std::string::npos) expected = 4500;
  if (screen.find("But he hands over the Space Bucks anyway...") != std::string::npos)
    expected = 5500;
  ASSERT_TRUE(console->Type("n q "));
  EXPECT_EQ(console->WaitExit(), 0);
  EXPECT_EQ(Int32At(Traders(), e2e::kSpaceBucksField), expected);
}

}  // namespace
