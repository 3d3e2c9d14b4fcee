// DOCKLOG end to end on the local console: the real program on a pty in a game directory from
// mkgame, keys typed as a sysop playing locally would, the screen read through libvterm.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_real.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kTraderSize = 689;

std::string Utf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A game directory written by mkgame, removed afterwards.
class GameDir {
 public:
  GameDir() {
    char pattern[] = "/tmp/docklog-e2e-XXXXXX";
    path_ = mkdtemp(pattern);
    const std::string command =
        std::string(TEST_BUILD_DIR) + "/mkgame " + (path_ / "game").string() + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    path_ /= "game";
    fs::copy_file(fs::path(TEST_BUILD_DIR) / "docklog", path_ / "docklog");
  }
  ~GameDir() {
    std::error_code ignored;
    fs::remove_all(path_.parent_path(), ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path file(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

// The program on a pty; its output drives a libvterm screen of 80 x 25.
class Console {
 public:
  Console(const fs::path& dir, std::vector<std::string> args) {
    vt_ = vterm_new(kRows, kCols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &Console::Answer, this);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.sb_pushline = &Console::PushLine;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kCols;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm", 1);
      unsetenv("PC_CONSOLE");
      std::vector<char*> argv;
      std::string program = (dir / "docklog").string();
      argv.push_back(program.data());
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Console() {
    if (pid_ > 0 && exit_code_ == kRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
  }

  // Reads what the program wrote for up to ms milliseconds.
  void Pump(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) vterm_input_write(vt_, buf, static_cast<size_t>(n));
      }
      Reap();
    } while (Clock::now() < end);
  }

  std::string Row(int row) const {  // 1-based
    std::string text;
    for (int col = 0; col < kCols; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
      text += cell.chars[0] == 0 ? std::string(" ") : Utf8(cell.chars[0]);
    }
    return text;
  }
  // The screen and, above it, every line that scrolled off the top.
  std::string Screen() const {
    std::string all;
    for (const std::string& line : scrolled_) all += line + "\n";
    for (int row = 1; row <= kRows; ++row) all += Row(row) + "\n";
    return all;
  }
  // The column (1-based) where text starts on the row, 0 when it is not there.
  int ColumnOf(int row, const std::string& text) const {
    const size_t at = Row(row).find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }

  bool WaitFor(const std::string& text, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      Pump(20);
    }
    return Screen().find(text) != std::string::npos;
  }

  void Type(const std::string& keys) {
    for (char c : keys) {
      ASSERT_EQ(write(master_, &c, 1), 1);
      Pump(40);  // a key at a time, as a person types
    }
  }

  // The exit code, or -1 when the program is still running after ms milliseconds.
  int WaitExit(int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (exit_code_ == kRunning && Clock::now() < end) Pump(20);
    return exit_code_ == kRunning ? -1 : exit_code_;
  }

  pid_t pid() const { return pid_; }
  int CursorRow() const {  // 1-based
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
  }

 private:
  static constexpr int kRunning = -1000;

  static void Answer(const char* bytes, size_t len, void* user) {
    auto* self = static_cast<Console*>(user);
    if (write(self->master_, bytes, len) < 0) {
    }
  }
  static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
    std::string text;
    for (int col = 0; col < cols; ++col) {
      text += cells[col].chars[0] == 0 ? std::string(" ") : Utf8(cells[col].chars[0]);
    }
    static_cast<Console*>(user)->scrolled_.push_back(text);
    return 1;
  }
  void Reap() {
    if (exit_code_ != kRunning) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }

  VTermScreenCallbacks callbacks_{};
  std::vector<std::string> scrolled_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  int exit_code_ = kRunning;
};

// Little-endian fields of a trader record, read from the file the way the host game wrote it.
int32_t Int32At(const std::vector<uint8_t>& file, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(file[at]) | (uint32_t{file[at + 1]} << 8) |
                              (uint32_t{file[at + 2]} << 16) | (uint32_t{file[at + 3]} << 24));
}
void PutInt32At(std::vector<uint8_t>& file, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i)
    file[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
std::string NameAt(const std::vector<uint8_t>& file, size_t at) {
  return std::string(reinterpret_cast<const char*>(&file[at + 1]), std::min<size_t>(file[at], 25));
}
void PutNameAt(std::vector<uint8_t>& file, size_t at, const std::string& name) {
  file[at] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 1));
}
std::string Commas(int32_t n) {
  std::string digits = std::to_string(n < 0 ? -static_cast<int64_t>(n) : n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<size_t>(i), ",");
  return n < 0 ? "-" + digits : digits;
}

constexpr size_t kName = 0;
constexpr size_t kSpaceBucks = 424;
constexpr size_t kExperience = 432;
constexpr size_t kShieldPower = 390;

class DocklogLocal : public ::testing::Test {
 protected:
  GameDir game_;
  std::unique_ptr<Console> Start() {
    return std::make_unique<Console>(game_.path(), std::vector<std::string>{"1", "/L"});
  }
  std::vector<uint8_t> Traders() const { return ReadBytes(game_.file("TRADER.DAT")); }
};

TEST_F(DocklogLocal, MenuShowsThePlayerAndQuitSaysGoodbye) {
  const std::vector<uint8_t> before = Traders();
  ASSERT_GE(before.size(), 2u * kTraderSize);
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:")) << console->Screen();
  EXPECT_EQ(console->Row(1).find("Docklog"), 21u);
  EXPECT_EQ(console->Row(4).rfind("  (Y)our Name               : " + NameAt(before, kName), 0), 0u)
      << console->Row(4);
  EXPECT_NE(console->Row(10).find("(Q)uit"), std::string::npos);
  console->Type("q");
  ASSERT_TRUE(console->WaitFor("[MORE]"));
  console->Type(" ");
  ASSERT_TRUE(console->WaitFor("Goodbye, my friend.")) << console->Screen();
  EXPECT_EQ(console->WaitExit(), 0);
  EXPECT_EQ(Traders(), before);
}

TEST_F(DocklogLocal, ANewNameCostsTheFeeAndTheReportShowsIt) {
  std::vector<uint8_t> file = Traders();
  PutInt32At(file, kSpaceBucks, 1000);  // exactly the fee
  WriteBytes(game_.file("TRADER.DAT"), file);
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:")) << console->Screen();
  console->Type("yy");
  ASSERT_TRUE(console->WaitFor("Your Name:"));
  console->Type("Nova Starling Of The Far Reaches\r ");
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:")) << console->Screen();
  EXPECT_EQ(console->Row(4),
            "  (Y)our Name               : Nova Starling Of The Far" + std::string(80 - 54, ' '));
  console->Type("v");
  ASSERT_TRUE(console->WaitFor("Statistics & Info")) << console->Screen();
  EXPECT_EQ(console->ColumnOf(5, "Experience            : " + Commas(Int32At(file, kExperience))),
            1)
      << console->Screen();
  EXPECT_EQ(console->ColumnOf(5, "Ship Shield Power     : " + Commas(Int32At(file, kShieldPower))),
            40)
      << console->Screen();
  EXPECT_EQ(console->ColumnOf(6, "Space Bucks on hand   : 0"), 1);
  console->Type(" q ");
  ASSERT_TRUE(console->WaitFor("Goodbye, my friend."));
  EXPECT_EQ(console->WaitExit(), 0);
  std::vector<uint8_t> expected = file;
  PutInt32At(expected, kSpaceBucks, 0);
  PutNameAt(expected, kName, "Nova Starling Of The Far ");
  EXPECT_EQ(Traders(), expected);
}

TEST_F(DocklogLocal, TheBribeOffersMatchesInOrder) {
  std::vector<uint8_t> file = Traders();
  PutInt32At(file, kSpaceBucks, 500000);
  WriteBytes(game_.file("TRADER.DAT"), file);
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:"));
  console->Type("by");
  ASSERT_TRUE(console->WaitFor("NAME :"));
  console->Type("ark\r");
  ASSERT_TRUE(console->WaitFor("You mean Mark?")) << console->Screen();
  console->Type("n");
  ASSERT_TRUE(console->WaitFor("You mean Darkstar?")) << console->Screen();
  console->Type("y");
  ASSERT_TRUE(console->WaitFor("Darkstar's Statistics & Info")) << console->Screen();
  console->Type(" q ");
  EXPECT_EQ(console->WaitExit(), 0);
  EXPECT_EQ(Int32At(Traders(), kSpaceBucks), 400000);
  // The prompt's place: where the door's cursor was, below its last words and the empty line
  // after them; the status row has made way.
  console->Pump(100);
  int goodbye_row = 0;
  for (int row = 1; row <= kRows && goodbye_row == 0; ++row) {
    if (console->Row(row).find("Goodbye, my friend.") != std::string::npos) goodbye_row = row;
  }
  ASSERT_GT(goodbye_row, 0) << console->Screen();
  EXPECT_EQ(console->CursorRow(), goodbye_row + 2) << console->Screen();
  EXPECT_EQ(console->Row(kRows), std::string(kCols, ' ')) << console->Screen();
}

TEST_F(DocklogLocal, MissingTraderFileEndsWithCodeOne) {
  fs::remove(game_.file("TRADER.DAT"));
  auto console = Start();
  EXPECT_EQ(console->WaitExit(), 1);
  console->Pump(100);
  EXPECT_NE(console->Screen().find("TRADER.DAT not found!"), std::string::npos)
      << console->Screen();
  EXPECT_NE(console->Screen().find("Halting!"), std::string::npos);
  // The shell's prompt comes right below the message, which stays whole on the screen.
  EXPECT_EQ(console->Row(1).rfind("TRADER.DAT not found!", 0), 0u) << console->Screen();
  EXPECT_EQ(console->CursorRow(), 3) << console->Screen();
  EXPECT_FALSE(fs::exists(game_.file("TRADER.DAT")));
}

TEST_F(DocklogLocal, MissingGameSettingsShowTheExcuseScreen) {
  fs::remove(game_.file("GAME.DAT"));
  const std::vector<uint8_t> before = Traders();
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("EXCUSE ME!")) << console->Screen();
  EXPECT_NE(console->Screen().find("to create the GAME.DAT file"), std::string::npos);
  console->Type(" ");
  ASSERT_TRUE(console->WaitFor("Thats life."));
  console->Type(" ");
  EXPECT_EQ(console->WaitExit(), 0);
  EXPECT_EQ(Traders(), before);
}

TEST_F(DocklogLocal, MailAtTheExcuseScreenIsShownAndItsCartelChangeSaved) {
  constexpr size_t kCartelNumber = 610;
  fs::remove(game_.file("GAME.DAT"));
  std::vector<uint8_t> file = Traders();
  file[kCartelNumber] = 9;
  file[kCartelNumber + 1] = 0;
  WriteBytes(game_.file("TRADER.DAT"), file);
  fs::create_directories(game_.path() / "MAIL");
  const std::string mail = "@MESSAGE Ann\r\n  `9Welcome aboard\r\n@DONE\r\n@NOCARTEL\r\n";
  WriteBytes(game_.path() / "MAIL" / "MAIL1.DAT", std::vector<uint8_t>(mail.begin(), mail.end()));
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("EXCUSE ME!")) << console->Screen();
  console->Type(" ");
  ASSERT_TRUE(console->WaitFor("Welcome aboard")) << console->Screen();
  EXPECT_NE(console->Screen().find("Incoming transmission from Ann"), std::string::npos);
  EXPECT_EQ(console->Screen().find("Thats life."), std::string::npos);  // the second pause
  console->Type(" ");
  ASSERT_TRUE(console->WaitFor("Thats life.")) << console->Screen();
  console->Type(" ");
  EXPECT_EQ(console->WaitExit(), 0);
  file[kCartelNumber] = 0;
  EXPECT_EQ(Traders(), file);
  EXPECT_FALSE(fs::exists(game_.path() / "MAIL" / "MAIL1.DAT"));
  EXPECT_TRUE(fs::exists(game_.path() / "MAIL" / "MAB1.DAT"));
}

TEST_F(DocklogLocal, EmptyPlanetFileEndsWithItsReadError) {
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
  EXPECT_EQ(console->WaitExit(8000), 0);
  const std::vector<uint8_t> log = ReadBytes(game_.file("ERROR.LOG"));
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("ERROR 2 with file SHIP.DAT File not found"), std::string::npos) << text;
}

TEST_F(DocklogLocal, ALoadWaitsForAnotherNodeHoldingTheTraderFile) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    pc::RealDos dos("HOLDER.EXE");
    std::string path = "C:" + game_.file("TRADER.DAT").string();
    for (char& c : path) c = c == '/' ? '\\' : c;
    pc::DosHandle handle = pc::kNoHandle;
    const uint16_t result =
        dos.Open(path, pc::open_mode::kReadWrite | pc::open_mode::kDenyAll, handle);
    const char answer = result == 0 ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(2);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    dos.Close(handle);
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y') << "the holder could not open TRADER.DAT";
  const auto start = Clock::now();
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:", 12000)) << console->Screen();
  const double waited = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(waited, 2.5);
  EXPECT_LT(waited, 6.0);
  int status = 0;
  waitpid(holder, &status, 0);
  console->Type("q ");
  EXPECT_EQ(console->WaitExit(), 0);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(DocklogLocal, AHangupSavesWhatThePlayerPaid) {
  std::vector<uint8_t> file = Traders();
  PutInt32At(file, kSpaceBucks, 5000);
  WriteBytes(game_.file("TRADER.DAT"), file);
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:"));
  console->Type("ny");
  ASSERT_TRUE(console->WaitFor("Ship Name:"));
  console->Type("Lantern\r");
  ASSERT_TRUE(console->WaitFor("[MORE]"));
  kill(console->pid(), SIGHUP);
  EXPECT_EQ(console->WaitExit(), 0);
  const std::vector<uint8_t> after = Traders();
  EXPECT_EQ(Int32At(after, kSpaceBucks), 4000);
  EXPECT_EQ(NameAt(after, 52), "Lantern");
  std::vector<uint8_t> expected = file;
  PutInt32At(expected, kSpaceBucks, 4000);
  PutNameAt(expected, 52, "Lantern");
  EXPECT_EQ(after, expected) << "bytes other than the fee and the name changed";
}

TEST_F(DocklogLocal, BonesRefusesBadStakesAndSettlesAGoodOne) {
  std::vector<uint8_t> file = Traders();
  PutInt32At(file, kSpaceBucks, 5000);
  WriteBytes(game_.file("TRADER.DAT"), file);
  auto console = Start();
  ASSERT_TRUE(console->WaitFor("Enter Your Choice:"));
  console->Type("p");
  ASSERT_TRUE(console->WaitFor("How much ye bet Matey:")) << console->Screen();
  console->Type("abc\r");
  ASSERT_TRUE(console->WaitFor("I don't play for mere nothing matey..."));
  console->Type("y");
  ASSERT_TRUE(console->WaitFor("How much ye bet Matey:"));
  console->Type("5001\r");
  ASSERT_TRUE(console->WaitFor("you have NO right to try to chip me!"));
  console->Type("\r");
  ASSERT_TRUE(console->WaitFor("How much ye bet Matey:"));
  console->Type("$1F4\r");
  ASSERT_TRUE(console->WaitFor("Play again", 6000)) << console->Screen();
  const std::string screen = console->Screen();
  EXPECT_NE(screen.find("Attendant rolls..Rolling...Rolling...Rolling..."), std::string::npos);
  int32_t expected = 5000;
  if (screen.find("Har matey, hand over me money!") != std::string::npos) expected = 4500;
  if (screen.find("But he hands over the Space Bucks anyway...") != std::string::npos)
    expected = 5500;
  console->Type("n q ");
  EXPECT_EQ(console->WaitExit(), 0);
  EXPECT_EQ(Int32At(Traders(), kSpaceBucks), expected);
}

}  // namespace
