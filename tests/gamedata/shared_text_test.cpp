#include "gamedata/shared_text.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/share_mode.h"
#include "platform/dos_real.h"
#include "tests/support/failing_reads_dos.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_game_dir.h"

namespace {

using pc::dos_error::kAccessDenied;
using pc::dos_error::kFileNotFound;
using pc::dos_error::kOk;
using pc::dos_error::kPathNotFound;

class SharedTextTest : public ::testing::Test {
 protected:
  // Appends one line as the error log and the mail do: open for appending, write, close.
  static void AppendOneLine(std::string_view name, std::string_view line) {
    dl::SharedTextFile file;
    dl::AssignShared(file, name);
    ASSERT_EQ(dl::Append(file), kOk);
    // a failed write shows in Close's answer
    (void)dl::WriteLn(file, line);
    ASSERT_EQ(dl::Close(file), kOk);
  }

  pc::TempGameDir game_;
};

TEST_F(SharedTextTest, AppendingGoesOnAtTheEndOfTheText) {
  const std::string a128(128, 'a');
  struct Case {
    const char* what;
    std::string before;
    uint32_t text_end;
    std::string after;  // once "X" is appended as a line
  };
  const std::vector<Case> cases = {
      {"empty", "", 0, "X\r\n"},
      {"lines", "abc\r\n", 5, "abc\r\nX\r\n"},
      {"end marker", "abc\x1A", 3, "abcX\r\n"},
      {"marker and more in the last block", a128 + "abc\x1A" + "zz", 131, a128 + "abcX\r\n"},
      {"marker in an earlier block stays", "ab\x1A" + std::string(200, 'y'), 203,
       "ab\x1A" + std::string(200, 'y') + "X\r\n"},
      {"marker ending the first block stays", std::string(127, 'a') + "\x1A" + "bb", 130,
       std::string(127, 'a') + "\x1A" + "bbX\r\n"},
      {"whole blocks", std::string(256, 'c'), 256, std::string(256, 'c') + "X\r\n"},
  };
  for (const Case& c : cases) {
    game_.WriteFile("ERROR.LOG", c.before);
    pc::DosHandle handle = pc::kNoHandle;
    ASSERT_EQ(game_.dos().Open("ERROR.LOG", 0x00, handle), kOk);
    ASSERT_EQ(dl::FindTextEnd(handle), kOk) << c.what;
    uint32_t position = 0;
    // the position is checked next
    (void)game_.dos().Seek(handle, 0, pc::SeekOrigin::kCurrent, position);
    EXPECT_EQ(position, c.text_end) << c.what;
    // closing a file only read
    (void)game_.dos().Close(handle);
    AppendOneLine("error.log", "X");
    EXPECT_EQ(game_.ReadFile("ERROR.LOG"), c.after) << c.what;
  }
  AppendOneLine("MAIL.NEW", "first");
  EXPECT_EQ(game_.ReadFile("MAIL.NEW"), "first\r\n");  // a missing file is made, upper case
}

TEST_F(SharedTextTest, WrittenTextReachesTheFile128CharactersAtATimeAndAtClose) {
  dl::SharedTextFile file;
  dl::AssignShared(file, "IGM7.DAT");
  ASSERT_EQ(dl::Rewrite(file), kOk);
  // what reaches the file is checked after each step
  (void)dl::WriteLn(file, "hello");
  EXPECT_EQ(game_.ReadFile("IGM7.DAT"), "");
  const std::string long_text(200, 'L');
  (void)dl::Write(file, long_text);
  const std::string all = "hello\r\n" + long_text;
  EXPECT_EQ(game_.ReadFile("IGM7.DAT"), all.substr(0, 128));
  ASSERT_EQ(dl::Close(file), kOk);
  EXPECT_EQ(game_.ReadFile("IGM7.DAT"), all);
  // Creating again empties it.
  ASSERT_EQ(dl::Rewrite(file), kOk);
  ASSERT_EQ(dl::Close(file), kOk);
  EXPECT_EQ(game_.ReadFile("IGM7.DAT"), "");
}

TEST_F(SharedTextTest, LinesReadUpToTheirEndAndStopAtTheMarker) {
  const std::string long_line(300, 'w');
  game_.WriteFile("MAIL/MAT3.DAT",
                  "one\r\n\r\ntwo\r\n" + long_line + "\r\nbare\nlast\r\n\x1A" + "junk\r\n");
  dl::SharedTextFile file;
  dl::AssignShared(file, "mail\\mat3.dat");
  ASSERT_EQ(dl::Reset(file), kOk);
  std::vector<std::string> lines;
  std::string line;
  while (!dl::Eof(file)) {
    ASSERT_EQ(dl::ReadLn(file, line), kOk);
    lines.push_back(line);
  }
  const std::vector<std::string> expected = {"one",  "",    "two", long_line.substr(0, 255),
                                             "bare", "last"};
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(dl::Close(file), kOk);

  game_.WriteFile("SHORT.TXT", "no line end");
  dl::AssignShared(file, "SHORT.TXT");
  ASSERT_EQ(dl::Reset(file), kOk);
  EXPECT_FALSE(dl::Eof(file));
  // the line is checked next
  (void)dl::ReadLn(file, line);
  EXPECT_EQ(line, "no line end");
  EXPECT_TRUE(dl::Eof(file));
  // closing a file only read
  (void)dl::Close(file);
}

TEST_F(SharedTextTest, EveryOpenAndCloseLeavesTheDefaultModeAndFailuresTheirError) {
  game_.WriteFile("THERE.TXT", "x\r\n");
  struct Case {
    const char* what;
    const char* name;
    uint16_t (*open)(dl::SharedTextFile&);
    uint16_t result;
  };
  const Case cases[] = {
      {"read", "THERE.TXT", dl::Reset, kOk},
      {"read a missing file", "GONE.TXT", dl::Reset, kFileNotFound},
      {"read in a missing directory", "NODIR\\X.TXT", dl::Reset, kPathNotFound},
      {"create", "NEW.TXT", dl::Rewrite, kOk},
      {"create in a missing directory", "NODIR\\X.TXT", dl::Rewrite, kPathNotFound},
      {"append", "THERE.TXT", dl::Append, kOk},
      {"append to a missing file", "MADE.TXT", dl::Append, kOk},
  };
  for (const Case& c : cases) {
    dl::SetLastDosError(0);
    dl::SetShareMode(dl::WriteDenyAll);
    dl::SharedTextFile file;
    dl::AssignShared(file, c.name);
    EXPECT_EQ(c.open(file), c.result) << c.what;
    EXPECT_EQ(dl::CurrentOpenMode(), dl::kDefaultOpenMode) << c.what;
    EXPECT_EQ(dl::LastDosError(), c.result) << c.what;
    EXPECT_EQ(file.handle == pc::kNoHandle, c.result != kOk) << c.what;
    if (c.result == kOk) {
      dl::SetShareMode(dl::ReadDenyNone);
      EXPECT_EQ(dl::Close(file), kOk);
      EXPECT_EQ(dl::CurrentOpenMode(), dl::kDefaultOpenMode) << c.what;
    }
    EXPECT_EQ(dl::Close(file), dl::kFileNotOpen) << c.what;
  }
}

TEST_F(SharedTextTest, ReadsAndWritesOnlyInTheirOwnMode) {
  game_.WriteFile("A.TXT", "line\r\n");
  dl::SharedTextFile file;
  dl::AssignShared(file, "A.TXT");
  std::string line = "left";
  EXPECT_EQ(dl::ReadLn(file, line), dl::kFileNotOpen);
  EXPECT_TRUE(dl::Eof(file));
  ASSERT_EQ(dl::Reset(file), kOk);
  EXPECT_EQ(dl::Write(file, "x"), dl::kFileNotOpenForOutput);
  // Opening again closes first: the file is written, not held twice.
  ASSERT_EQ(dl::Append(file), kOk);
  EXPECT_EQ(dl::ReadLn(file, line), dl::kFileNotOpenForInput);
  // judged by the file's text after it
  (void)dl::WriteLn(file, "more");
  (void)dl::Close(file);
  EXPECT_EQ(game_.ReadFile("A.TXT"), "line\r\nmore\r\n");

  const std::string long_name(70, 'N');
  dl::AssignShared(file, long_name);
  EXPECT_EQ(file.name, long_name.substr(0, dl::kSharedTextNameLength));
}

TEST_F(SharedTextTest, AppendingToAFileHeldAgainstUsLeavesItWhole) {
  game_.WriteFile("MAIL/MAIL2.DAT", "@MESSAGE\r\n");
  pc::DosHandle holder = pc::kNoHandle;
  ASSERT_EQ(game_.dos().Open("MAIL\\MAIL2.DAT", 0x12, holder), kOk);  // deny all
  dl::SharedTextFile file;
  dl::AssignShared(file, "MAIL\\MAIL2.DAT");
  EXPECT_EQ(dl::Append(file), kAccessDenied);
  EXPECT_EQ(dl::LastDosError(), kAccessDenied);
  // the holder only held
  (void)game_.dos().Close(holder);
  EXPECT_EQ(game_.ReadFile("MAIL/MAIL2.DAT"), "@MESSAGE\r\n");
}

// One node's lines: node, block and line number, then filler of a length that varies so that
// lines cross the 128-character pieces.
std::string NodeLine(int node, int block, int line) {
  const std::string head =
      "N" + std::to_string(node) + " B" + std::to_string(block) + " L" + std::to_string(line) + " ";
  return head + std::string(static_cast<size_t>(line * 37 % 190), static_cast<char>('a' + node));
}

constexpr int kLinesPerNode = 500;

// Appends the node's lines in blocks of one to four, each block through one open, as the error
// log (one line) and the mail (a message) do.
void AppendAsNode(int node, int go_fd) {
  pc::FakeClock clock(12, 0, 0);
  pc::FakeIdle idle(clock);
  pc::RealDos dos("DOCKLOG.EXE");
  pc::Machine machine;
  machine.clock = &clock;
  machine.idle = &idle;
  machine.dos = &dos;
  pc::MachineScope scope(machine);
  char go = 0;
  if (::read(go_fd, &go, 1) != 1) ::_exit(2);
  int line = 0;
  for (int block = 0; line < kLinesPerNode; ++block) {
    dl::SharedTextFile file;
    dl::AssignShared(file, "ERROR.LOG");
    if (dl::Append(file) != kOk) ::_exit(3);
    for (int i = 0; i <= block % 4 && line < kLinesPerNode; ++i, ++line) {
      // the log's lines are checked once every node is done
      (void)dl::WriteLn(file, NodeLine(node, block, line));
      ::usleep(100);  // a node at work between its lines, so that the opens overlap
    }
    if (dl::Close(file) != kOk) ::_exit(4);
  }
  ::_exit(0);
}

// A disk that fills up during a write: the short piece is a Disk write error, never success, and
// the whole-or-nothing close leaves the file as it was before the open.
TEST_F(SharedTextTest, AWriteThatDoesNotFitIsAWriteErrorAndCloseWholeLeavesNoPartOfIt) {
  const std::string before(100, 'o');
  struct Case {
    const char* what;
    size_t text;  // characters appended
    bool whole;   // CloseWhole instead of Close
    uint16_t write_result;
    uint16_t close_result;
    size_t file_size;  // after the close
  };
  // The limit lets 60 more bytes in; the buffer goes to DOS 128 characters at a time.
  const Case cases[] = {
      {"fits", 50, true, kOk, kOk, 150},
      {"short at the close", 80, false, kOk, dl::kDiskWriteError, 160},
      {"short at a full buffer", 200, false, dl::kDiskWriteError, dl::kDiskWriteError, 160},
      {"short, whole or nothing", 200, true, dl::kDiskWriteError, dl::kDiskWriteError, 100},
      {"short at the close, whole or nothing", 80, true, kOk, dl::kDiskWriteError, 100},
  };
  for (const Case& c : cases) {
    game_.WriteFile("BOX.TXT", before);
    testing_support::FileSizeLimit limit(before.size() + 60);
    dl::SharedTextFile file;
    dl::AssignShared(file, "BOX.TXT");
    ASSERT_EQ(dl::Append(file), kOk) << c.what;
    EXPECT_EQ(dl::Write(file, std::string(c.text, 'n')), c.write_result) << c.what;
    EXPECT_EQ(c.whole ? dl::CloseWhole(file, kOk) : dl::Close(file), c.close_result) << c.what;
    const std::string after = game_.ReadFile("BOX.TXT").value_or("");
    EXPECT_EQ(after.size(), c.file_size) << c.what;
    EXPECT_EQ(after.substr(0, before.size()), before) << c.what;
  }
  // A caller's own failure undoes what was written, even when it all fit.
  game_.WriteFile("BOX.TXT", before);
  dl::SharedTextFile file;
  dl::AssignShared(file, "BOX.TXT");
  ASSERT_EQ(dl::Append(file), kOk);
  // CloseWhole's answer and the text are what is judged
  (void)dl::Write(file, "half a message");
  EXPECT_EQ(dl::CloseWhole(file, kAccessDenied), kAccessDenied);
  EXPECT_EQ(game_.ReadFile("BOX.TXT"), before);
}

TEST_F(SharedTextTest, TwoNodesAppendingAtOnceLoseAndMixNothing) {
  int go[2] = {-1, -1};
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> nodes;
  for (int node = 1; node <= 2; ++node) {
    const pid_t pid = ::fork();
    if (pid == 0) AppendAsNode(node, go[0]);
    nodes.push_back(pid);
  }
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  for (pid_t pid : nodes) {
    int status = -1;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ::close(go[0]);
  ::close(go[1]);

  const std::string log = game_.ReadFile("ERROR.LOG").value_or("");
  std::map<int, int> next_line;                          // per node
  std::map<std::pair<int, int>, std::vector<int>> rows;  // (node, block) -> row numbers
  int row = 0;
  for (size_t at = 0; at < log.size(); ++row) {
    const size_t end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "unfinished line at " << at;
    const std::string line = log.substr(at, end - at);
    at = end + 2;
    int node = 0;
    int block = 0;
    int number = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "N%d B%d L%d", &node, &block, &number), 3) << line;
    ASSERT_EQ(line, NodeLine(node, block, number)) << "row " << row;
    EXPECT_EQ(number, next_line[node]++) << "row " << row;
    rows[{node, block}].push_back(row);
  }
  EXPECT_EQ(row, 2 * kLinesPerNode);
  EXPECT_EQ(next_line[1], kLinesPerNode);
  EXPECT_EQ(next_line[2], kLinesPerNode);
  for (const auto& [key, numbers] : rows) {
    EXPECT_EQ(numbers.back() - numbers.front() + 1, static_cast<int>(numbers.size()))
        << "block " << key.second << " of node " << key.first << " was split";
  }
}

// Without its last block read, an appender cannot know where the text ends: it must not write
// (or cut the file) at a guess.
TEST_F(SharedTextTest, AnAppendThatCannotReadTheLastBlockFailsAndLeavesTheFileWhole) {
  const std::string before = "old line\r\n" + std::string(150, 't') + "\r\n";
  game_.WriteFile("ERROR.LOG", before);
  {
    testing_support::FailingReadsDos unreadable(game_.dos(), "ERROR.LOG", 0);
    pc::Machine machine = pc::TheMachine();
    machine.dos = &unreadable;
    pc::MachineScope scope(machine);
    dl::SharedTextFile file;
    dl::AssignShared(file, "ERROR.LOG");
    EXPECT_EQ(dl::Append(file), kAccessDenied);
    EXPECT_EQ(dl::LastDosError(), kAccessDenied);
    EXPECT_EQ(file.mode, dl::SharedTextMode::kClosed);
  }
  EXPECT_EQ(game_.ReadFile("ERROR.LOG"), before);
  AppendOneLine("ERROR.LOG", "X");  // nothing left open or held
  EXPECT_EQ(game_.ReadFile("ERROR.LOG"), before + "X\r\n");
}

// A read that fails is no end of the text: the lines before it are whole, the line it cuts is
// answered with the error, and so is every later read; a new open starts clean.
TEST_F(SharedTextTest, AReadThatFailsIsAnErrorNotTheEndOfTheText) {
  const std::string first(100, 'a');
  const std::string second(100, 'b');
  game_.WriteFile("MAIL/MAT3.DAT", first + "\r\n" + second + "\r\nlast\r\n");
  dl::SharedTextFile file;
  dl::AssignShared(file, "MAIL\\MAT3.DAT");
  std::string line;
  {
    testing_support::FailingReadsDos failing(game_.dos(), "MAIL\\MAT3.DAT", 1);
    pc::Machine machine = pc::TheMachine();
    machine.dos = &failing;
    pc::MachineScope scope(machine);
    ASSERT_EQ(dl::Reset(file), kOk);
    ASSERT_EQ(dl::ReadLn(file, line), kOk);
    EXPECT_EQ(line, first);
    EXPECT_EQ(dl::ReadLn(file, line), kAccessDenied);  // cut at the end of the first block
    EXPECT_TRUE(dl::Eof(file));
    EXPECT_EQ(dl::ReadLn(file, line), kAccessDenied);
    EXPECT_EQ(failing.reads(), 2);  // nothing read after the read that failed
    // closing a file only read
    (void)dl::Close(file);
  }
  ASSERT_EQ(dl::Reset(file), kOk);
  std::vector<std::string> lines;
  while (!dl::Eof(file)) {
    ASSERT_EQ(dl::ReadLn(file, line), kOk);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{first, second, "last"}));
  (void)dl::Close(file);
}

}  // namespace
