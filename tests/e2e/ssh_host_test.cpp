// OpenSSH as the host that hands a door its caller: sshd on a loopback port starts docklog on a
// stdio line for every login (ForceCommand), Debian's ssh client with a pty plays a session and
// then closes, and the door ends with the player saved.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/soak_caller.h"
#include "tests/support/terminal.h"

namespace e2e {
namespace {

using testing_support::FreeLocalPort;
using testing_support::Terminal;

// SetUp skips the test when any of these programs is missing.
const fs::path kSshd = "/usr/sbin/sshd";
const fs::path kSsh = "/usr/bin/ssh";
const fs::path kSshKeygen = "/usr/bin/ssh-keygen";
// How long the test waits after hanging up before it declares that the door still runs.
constexpr int kDoorEndBoundMs = 5000;  // a generous bound: the door normally ends far sooner

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A process that has ended, reaped or not.
bool Ended(pid_t pid) {
  // Signal 0 only probes the process; ESRCH means it is gone, and any other error counts as still
  // running. The door is a descendant of sshd rather than a child of this test, so waitpid cannot
  // reap it; a 'Z' state after the closing parenthesis of the command name marks it as ended.
  // rfind keeps command names that contain ')' from confusing the check.
  if (kill(pid, 0) != 0) return errno == ESRCH;
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

class SshHost : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const fs::path& program : {kSshd, kSsh, kSshKeygen}) {
      if (!fs::exists(program)) {
        GTEST_SKIP() << program << " missing: apt-get install openssh-server openssh-client";
      }
    }
    if (geteuid() != 0) GTEST_SKIP() << "sshd serves only its own user's logins: run as root";
    // mkdtemp fills in the X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/docklog-ssh-XXXXXX";
    dir_ = mkdtemp(pattern);
    for (const char* key : {"host_key", "client_key"}) {
      // Makes an unencrypted ed25519 key (-N '') with no prompts or output.
      const std::string command = kSshKeygen.string() + " -q -t ed25519 -N '' -f " +
                                  (dir_ / key).string() + " </dev/null >/dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Authorises the client's key as the only login key.
    fs::copy_file(dir_ / "client_key.pub", dir_ / "authorized_keys");
    // Where sshd separates its privileges; the Debian package makes it when the service starts.
    fs::create_directories("/run/sshd");
    chmod("/run/sshd", 0755);
    port_ = FreeLocalPort();
    WriteConfig();
    StartSshd();
  }
  // Sends SIGTERM, then polls for up to 200 × 10 ms; if sshd is still running after that, it is
  // killed and reaped. sshd_ is -1 when sshd never started or was already reaped.
  void TearDown() override {
    if (sshd_ > 0) {
      kill(sshd_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 200 && waitpid(sshd_, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (waitpid(sshd_, &status, WNOHANG) == 0) {
        kill(sshd_, SIGKILL);
        waitpid(sshd_, &status, 0);
      }
    }
    std::error_code ignored;
    // The error_code overload keeps TearDown from throwing on a partial directory.
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  void WriteConfig() {
    // echo $$ writes the shell's pid, and exec replaces the shell with docklog, so door.pid holds
    // the door's own pid. PC_COM1=stdio makes the door talk over the ssh channel.
    const std::string door = "cd " + game_.path() + " && echo $$ > " +
                             (dir_ / "door.pid").string() +
                             " && PC_COM1=stdio PC_PROGRAM_DIR=" + game_.path() + " exec " +
                             TEST_BUILD_DIR + "/docklog 1";
    std::ofstream config(dir_ / "sshd_config");
    // Listens on loopback only and allows only public-key logins. StrictModes no lets the keys sit
    // in the temp directory, and every login runs the door through ForceCommand.
    config << "ListenAddress 127.0.0.1\n"
           << "HostKey " << (dir_ / "host_key").string() << "\n"
           << "PidFile none\n"
           << "AuthorizedKeysFile " << (dir_ / "authorized_keys").string() << "\n"
           << "StrictModes no\nUsePAM no\nPermitRootLogin prohibit-password\n"
           << "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
           << "PermitTTY yes\nX11Forwarding no\nAllowTcpForwarding no\n"
           << "ForceCommand " << door << "\n";
  }

  void StartSshd() {
    const std::string log = (dir_ / "sshd.log").string();
    const std::string config = (dir_ / "sshd_config").string();
    const std::string port = std::to_string(port_);
    sshd_ = fork();
    if (sshd_ == 0) {
      const int null = open("/dev/null", O_RDONLY);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 0);
      dup2(out, 1);
      dup2(out, 2);
      // -D keeps sshd in the foreground, so sshd_ is the daemon itself, and -e sends its log to
      // sshd.log. Status 127 means exec failed.
      execl(kSshd.c_str(), kSshd.c_str(), "-D", "-e", "-f", config.c_str(), "-p", port.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Up once it answers on its port.
    for (int i = 0; i < 500; ++i) {
      Terminal probe;
      // Each probe tries for 20 ms; if sshd exits meanwhile, it is reaped and marked gone so
      // TearDown leaves it alone.
      if (probe.Connect(port_, 20)) return;
      int status = 0;
      if (waitpid(sshd_, &status, WNOHANG) == sshd_) {
        sshd_ = -1;
        GTEST_SKIP() << "sshd would not start:\n" << ReadFile(log);
      }
    }
    GTEST_SKIP() << "sshd never answered on port " << port_ << ":\n" << ReadFile(log);
  }

  std::unique_ptr<Terminal> Dial() {
    const passwd* me = getpwuid(geteuid());
    const std::string user = me != nullptr ? me->pw_name : "root";
    // -t forces a pty, and -F /dev/null ignores any user configuration. BatchMode prevents
    // prompts, and the two host-key options accept the freshly made host key without recording it.
    return std::make_unique<Terminal>(
        kSsh, dir_,
        std::vector<std::string>{"-t", "-F", "/dev/null", "-i", (dir_ / "client_key").string(),
                                 "-p", std::to_string(port_), "-o", "BatchMode=yes", "-o",
                                 "IdentitiesOnly=yes", "-o", "StrictHostKeyChecking=no", "-o",
                                 "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
                                 user + "@127.0.0.1"});
  }

  SampleGameDir game_{{.remote_nodes = 1, .space_bucks = 300'000}};
  fs::path dir_;
  int port_ = 0;
  pid_t sshd_ = -1;
};

TEST_F(SshHost, ClosedClientEndsTheDoorWithThePlayerSaved) {
  std::unique_ptr<Terminal> caller = Dial();
  if (!caller->WaitFor("Enter Your Choice:", 15000)) {
    const std::string screen = caller->Screen();
    if (screen.find("Permission denied") != std::string::npos ||
        screen.find("Connection closed") != std::string::npos) {
      // A refused login means the environment cannot run the test, so it skips; any other missing
      // menu is a failure.
      GTEST_SKIP() << "sshd refused the login:\n" << screen << ReadFile(dir_ / "sshd.log");
    }
    FAIL() << screen << ReadFile(dir_ / "sshd.log");
  }
  EXPECT_EQ(caller->RowOf("Docklog"), 1) << caller->Screen();
  // The first 'y' picks a new own name and the second answers the fee question.
  caller->Type("yy");
  ASSERT_TRUE(caller->WaitFor("Your Name:")) << caller->Screen();
  caller->Type("Ssh Caller\r");
  ASSERT_TRUE(caller->WaitFor("[MORE]")) << caller->Screen();
  caller->Type(" ");
  ASSERT_TRUE(caller->WaitFor("(Y)our Name               : Ssh Caller")) << caller->Screen();

  // The menu has appeared, so the shell has already written door.pid.
  const pid_t door = static_cast<pid_t>(std::atoi(ReadFile(dir_ / "door.pid").c_str()));
  ASSERT_GT(door, 0);
  ASSERT_FALSE(Ended(door));
  const auto closed = Clock::now();
  caller->HangUp();
  // Polls every 5 ms for up to kDoorEndBoundMs.
  while (!Ended(door) && Clock::now() - closed < std::chrono::milliseconds(kDoorEndBoundMs)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed).count();
  ASSERT_TRUE(Ended(door)) << "the door still runs " << ms << " ms after the client closed";
  RecordProperty("door_end_ms", static_cast<int>(ms));
  std::cout << "[ figure   ] the door ended " << ms << " ms after the ssh client closed\n";
  // The door saved the new name to trader 1 before it ended.
  EXPECT_EQ(NameAt(Record(game_.Traders(), 1), kNameField), "Ssh Caller");
}

}  // namespace
}  // namespace e2e
