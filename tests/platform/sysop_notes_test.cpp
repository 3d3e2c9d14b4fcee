// What the sysop is told when the system refuses a file, and when: which file, which operation
// and why, once; on standard error at once when the console does not draw there, else after the
// console has been given back. Each case runs in a child process of its own, with standard error
// on a pipe (and, for EACCES, as a user without rights: root is refused nothing).
#include "platform/sysop_notes.h"

#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_real.h"
#include "platform/serial_device_use.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs body in a child whose standard error is a pipe; answers what it wrote there.
std::string StderrOfChild(const std::function<void()>& body) {
  int pipe_fds[2] = {-1, -1};
  if (pipe(pipe_fds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    dup2(pipe_fds[1], STDERR_FILENO);
    pc::ClearSysopNotesForTests();
    body();
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string text;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  close(pipe_fds[0]);
  waitpid(child, nullptr, 0);
  return text;
}

class FileRefusal : public ::testing::Test {
 protected:
  FileRefusal() { chmod(dir_.path().c_str(), 0755); }
  std::string Path(const char* name) const { return dir_.path() + "/" + name; }
  // The DOS name of a file in the directory.
  std::string Dos(const char* name) { return pc::RealDos("T.EXE").drives().ToDos(Path(name)); }

  testing_support::TempDir dir_{"refusal"};
};

TEST_F(FileRefusal, EachRefusalNamesFileOperationAndReasonOnceAndOtherFailuresNothing) {
  fs::create_directory(Path("TRADER.DAT"));
  std::ofstream(Path("GAME.DAT")) << "game";
  chmod(Path("GAME.DAT").c_str(), 0444);
  std::ofstream(Path("SHIP.DAT")) << "ship";
  chmod(Path("SHIP.DAT").c_str(), 0600);

  struct Case {
    const char* what;
    std::function<void(pc::RealDos&)> act;
    std::string said;  // on standard error, whole
  };
  const auto open = [this](const char* name, uint8_t mode) {
    return [this, name, mode](pc::RealDos& dos) {
      pc::DosHandle handle = pc::kNoHandle;
      // Twice: a retry of the same open is not said again.
      for (int i = 0; i < 2; ++i) {
        // only the note of the open is judged
        if (dos.Open(Dos(name), mode, handle) == pc::dos_error::kOk) (void)dos.Close(handle);
      }
    };
  };
  const std::string program = "test_platform: cannot ";
  const std::vector<Case> cases = {
      {"a directory in the file's place", open("TRADER.DAT", pc::open_mode::kReadWrite),
       program + "open " + Path("TRADER.DAT") + " for reading and writing: is a directory\n"},
      {"a file its owner may not write", open("GAME.DAT", pc::open_mode::kWrite),
       program + "open " + Path("GAME.DAT") +
           " for writing: the file is read-only (its owner may not write it)\n"},
      {"a missing file is the programs' own business", open("MERIDUN.DAT", pc::open_mode::kRead),
       ""},
      {"a file of another user, without rights",
       [&](pc::RealDos& dos) {
         // nobody, or a user of our own when we are not root
         if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0) return;
         if (geteuid() != 0) chmod(Path("SHIP.DAT").c_str(), 0);
         open("SHIP.DAT", pc::open_mode::kRead)(dos);
       },
       ""},
  };
  for (const Case& c : cases) {
    const std::string said = StderrOfChild([&] {
      pc::RealDos dos("T.EXE");
      c.act(dos);
    });
    if (std::string(c.what).find("another user") != std::string::npos) {
      EXPECT_EQ(said.rfind(program + "open " + Path("SHIP.DAT") +
                               " for reading: permission denied (running as ",
                           0),
                0u)
          << said;
      EXPECT_EQ(said.find('\n'), said.size() - 1) << "once: " << said;
      continue;
    }
    EXPECT_EQ(said, c.said) << c.what;
  }
}

TEST_F(FileRefusal, AReadOnlyFilesystemIsSaidAsSuch) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a read-only filesystem needs root";
  const std::string said = StderrOfChild([&] {
    // The mount lives in a namespace of the child's own and goes with it.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) {
      std::fputs("no read-only mount\n", stderr);
      return;
    }
    pc::RealDos dos("T.EXE");
    pc::DosHandle handle = pc::kNoHandle;
    // only the note of the refusal is judged
    (void)dos.Create(Dos("ERROR.LOG"), 0, handle);
  });
  if (said == "no read-only mount\n") GTEST_SKIP() << said;
  EXPECT_EQ(said,
            "test_platform: cannot create " + Path("ERROR.LOG") + ": read-only file system\n");
}

TEST(SysopNotes, OnTheConsolesOwnTerminalTheyWaitUntilTheConsoleIsGivenBack) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string seen_elsewhere = StderrOfChild([&] {
    const int pipe_err = dup(STDERR_FILENO);
    dup2(slave, STDERR_FILENO);
    pc::TellSysop("said before the console came");
    pc::SetSysopConsoleFd(slave);
    pc::TellSysop("said while the console draws");
    pc::TellSysop("said while the console draws");
    // Nothing of the second note on the terminal yet.
    dprintf(pipe_err, "before the end: ");
    pc::RepeatSysopNotes();
    pc::RepeatSysopNotes();
  });
  close(slave);
  std::string on_terminal;
  char buffer[512];
  ssize_t n = 0;
  fcntl(master, F_SETFL, O_NONBLOCK);
  while ((n = read(master, buffer, sizeof buffer)) > 0) on_terminal.append(buffer, n);
  close(master);
  EXPECT_EQ(seen_elsewhere, "before the end: ");
  // The first note was said at once, then covered by the console's screen: said again after.
  EXPECT_EQ(on_terminal,
            "said before the console came\r\n"
            "said before the console came\r\n"
            "said while the console draws\r\n");
}

TEST(SysopNotes, NothingIsSaidOnTheCallersLine) {
  // inetd's way: one socket (here a pipe) for standard output and error, the caller's line on
  // stdio.
  EXPECT_EQ(StderrOfChild([] {
              setenv("PC_COM1", "stdio,telnet", 1);
              dup2(STDERR_FILENO, STDOUT_FILENO);
              pc::TellSysop("not for the caller");
              pc::RepeatSysopNotes();
            }),
            "");
  // The same standard error apart from the caller's line is the sysop's.
  EXPECT_EQ(StderrOfChild([] {
              setenv("PC_COM1", "stdio,telnet", 1);
              pc::TellSysop("for the sysop");
            }),
            "for the sysop\n");
}

TEST(SerialDeviceUse, TheKernelsConsoleAndALoginsTerminalAreTheSystemsOwn) {
  testing_support::TempDir proc{"proc"};
  // /dev/null stands for the serial device: character device 1:3.
  const auto write = [&](const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(proc.path() + "/" + name).parent_path());
    std::ofstream(proc.path() + "/" + name) << text;
  };
  EXPECT_EQ(pc::SystemUseOfDevice("/dev/null", proc.path()), "");
  write("1/stat", "1 (init) S 0 1 1 0 -1 4194560\n");
  write("412/stat", "412 (agetty) S 1 412 412 1024 412 4194560\n");  // tty 4:0
  EXPECT_EQ(pc::SystemUseOfDevice("/dev/null", proc.path()), "");
  // 1:3 encoded as the kernel encodes a controlling terminal: minor | major << 8.
  write("413/stat", "413 (a (strange) name) S 1 413 413 259 413 4194560\n");
  write("413/comm", "agetty\n");
  EXPECT_EQ(pc::SystemUseOfDevice("/dev/null", proc.path()),
            "the terminal of a login (agetty, process 413)");
  write("consoles", "tty0                 -WU (E  p  )    4:1\nttyS0  -W- (EC p a)    1:3\n");
  EXPECT_EQ(pc::SystemUseOfDevice("/dev/null", proc.path()), "the system console");
  EXPECT_EQ(pc::SystemUseOfDevice("/dev/no-such-device", proc.path()), "");
}

}  // namespace
