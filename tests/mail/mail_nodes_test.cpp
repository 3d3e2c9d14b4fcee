// Two nodes at once: another process appends messages to the player's mail file while this
// one reads it; every line arrives once, in order.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/compose_mail.h"
#include "mail/incoming_mail.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "tests/mail/mail_fixture.h"

namespace dl {
namespace {

using MailNodesTest = MailTest;

constexpr int kMessages = 150;

std::vector<std::string> Sent(int i) {
  const std::string n = std::to_string(i);
  return {"@MESSAGE Ann", "  `9message " + n + " begins", "  `9message " + n + " ends", "@DONE"};
}

TEST_F(MailNodesTest, ALineAppendedWhileMailIsReadIsReadOnce) {
  // Both nodes wait on the real clock while the other holds the file.
  pc::RealClock clock;
  pc::RealIdle idle;
  pc::Machine machine = pc::TheMachine();
  machine.clock = &clock;
  machine.idle = &idle;
  const pc::MachineScope scope(machine);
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

}  // namespace
}  // namespace dl
