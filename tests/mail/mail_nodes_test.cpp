// Several nodes at once: other processes append messages to the player's mail file while it is
// read; every line arrives, in order, and readers that die lose nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gamedata/trader_file.h"
#include "mail/compose_mail.h"
#include "mail/incoming_mail.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "tests/mail/mail_fixture.h"
#include "tests/support/test_seed.h"

namespace dl {
namespace {

// The nodes wait on the real clock while another holds a file.
class MailNodesTest : public MailTest {
 private:
  pc::RealClock clock_;
  pc::RealIdle idle_;
  const pc::MachineScope scope_{[this] {
    pc::Machine real_time = pc::TheMachine();
    real_time.clock = &clock_;
    real_time.idle = &idle_;
    return real_time;
  }()};
};

constexpr int kMessages = 150;

std::vector<std::string> Sent(int i) {
  const std::string n = std::to_string(i);
  return {"@MESSAGE Ann", "  `9message " + n + " begins", "  `9message " + n + " ends", "@DONE"};
}

TEST_F(MailNodesTest, ALineAppendedWhileMailIsReadIsReadOnce) {
  const pid_t sender = ::fork();
  ASSERT_GE(sender, 0);
  if (sender == 0) {
    int code = 0;
    try {
      for (int i = 0; i < kMessages && code == 0; ++i) {
        Put("MAIL/TEM2.TMP", MailText(Sent(i)));
        if (!DeliverMail(1, "MAIL\\TEM2.TMP")) code = 1;
        if (i % 3 == 0) ::usleep(300);
      }
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  int status = 0;
  for (;;) {
    CheckIncomingMail();
    if (::waitpid(sender, &status, WNOHANG) == sender) break;
  }
  CheckIncomingMail();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::string> expected;
  for (int i = 0; i < kMessages; ++i) {
    for (const std::string& line : Sent(i)) expected.push_back(line);
  }
  const std::vector<std::string> archive = Lines("MAIL/MAB1.DAT");
  EXPECT_EQ(archive, expected);
  for (size_t i = 0; i < archive.size() && i < expected.size(); ++i) {
    if (archive[i] != expected[i]) {
      ADD_FAILURE() << "line " << i << ": " << archive[i] << " for " << expected[i] << " of "
                    << archive.size();
      break;
    }
  }
  EXPECT_FALSE(Exists("MAIL/MAIL1.DAT"));
  EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
}

// Readers killed at random while other processes append: a reading cut short leaves the taken
// file, and the next reading shows it before the newer mail. Every message is shown whole at
// least once, and no message is glued onto another's line.
constexpr int kSenders = 2;
constexpr int kMessagesEach = 260;

std::string SenderName(int sender, int i) {
  return "S" + std::to_string(sender) + "-" + std::to_string(i);
}

// What the screen shows of one message, line by line.
std::vector<std::string> ShownMessage(int sender, int i) {
  const std::string rule = " " + std::string(78, '\xC4');
  const std::string name = SenderName(sender, i);
  return {"  \"Incoming transmission from " + name + ",\" informs Zed.",
          "",
          rule,
          "  body " + name + " one",
          "  body " + name + " two",
          rule};
}

TEST_F(MailNodesTest, ReadersKilledAtRandomLoseNoMessage) {
  const unsigned seed = testing_support::TestSeed();
  SCOPED_TRACE(testing_support::SeedTrace(seed));
  std::mt19937 random(seed);
  // Each reader adds the lines it shows to one file, a line per write.
  const std::string shown_path = dir_.PathOf("shown.txt");
  const int shown = ::open(shown_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(shown, 0);
  screen_.SetLineSink([shown](const std::string& line) {
    const std::string out = line + "\n";
    if (::write(shown, out.data(), out.size()) != static_cast<ssize_t>(out.size())) ::_exit(3);
  });

  std::vector<pid_t> senders;
  for (int s = 0; s < kSenders; ++s) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int code = 0;
      try {
        const std::string compose = "MAIL\\TEM" + std::to_string(10 + s) + ".TMP";
        for (int i = 0; i < kMessagesEach && code == 0; ++i) {
          const std::string name = SenderName(s, i);
          Put("MAIL/TEM" + std::to_string(10 + s) + ".TMP",
              MailText({"@MESSAGE " + name, "  `9body " + name + " one",
                        "  `9body " + name + " two", "@DONE", "@MONEY 1"}));
          if (!DeliverMail(1, compose)) code = 1;
          ::usleep(2000);
        }
      } catch (...) {
        code = 2;
      }
      ::_exit(code);
    }
    senders.push_back(pid);
  }

  std::uniform_int_distribution<int> lifetime_us(0, 20000);
  int kills = 0;
  int running = kSenders;
  // Bounded: the senders end within seconds; the loop gives up after two minutes.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (running > 0 && std::chrono::steady_clock::now() < give_up) {
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
      try {
        LoadTrader(1);  // a new session
        for (;;) {
          CheckIncomingMail();
          ::usleep(200);
        }
      } catch (...) {
      }
      ::_exit(4);
    }
    ::usleep(static_cast<useconds_t>(lifetime_us(random)));
    ::kill(reader, SIGKILL);
    int status = 0;
    ::waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "a reader ended by itself";
    ++kills;
    for (pid_t& pid : senders) {
      if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a sender failed";
        pid = 0;
        --running;
      }
    }
  }
  ASSERT_EQ(running, 0) << "the senders did not finish";
  // The last reading is not cut short: it shows what the killed readers left.
  LoadTrader(1);
  for (int i = 0; i < 10 && CheckIncomingMail(); ++i) {
  }
  // Every message's money once, however many readers were killed on the way.
  LoadTrader(1);
  EXPECT_EQ(CurrentTrader().BankBucks(), 5000 + kSenders * kMessagesEach);
  ::close(shown);
  EXPECT_FALSE(Exists("MAIL/MAIL1.DAT"));
  EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));

  std::vector<std::string> lines;
  {
    std::ifstream in(shown_path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find('@'), std::string::npos) << "a command glued onto a line: " << line;
  }
  int missing = 0;
  int again = 0;  // shown once more by the reading after a kill
  for (int s = 0; s < kSenders; ++s) {
    for (int i = 0; i < kMessagesEach; ++i) {
      const std::vector<std::string> whole = ShownMessage(s, i);
      const auto first = std::search(lines.begin(), lines.end(), whole.begin(), whole.end());
      if (first == lines.end()) {
        if (++missing <= 5) ADD_FAILURE() << SenderName(s, i) << " was never shown whole";
      } else if (std::find(first + 1, lines.end(), whole[0]) != lines.end()) {
        ++again;
      }
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_GT(kills, 0);
  std::printf("[ figures  ] %d messages appended, %d readers killed, %d messages shown again\n",
              kSenders * kMessagesEach, kills, again);
}

}  // namespace
}  // namespace dl
