// Debian's telnet client (netkit) in a terminal of its own, calling a door on a telnet line: Enter
// as the client sends it (CR in its default mode, CR LF with binary off and crlf on) is one key,
// Backspace (DEL) erases, and the screens start where they should.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/soak_caller.h"
#include "tests/support/terminal.h"

namespace e2e {
namespace {

using testing_support::FreeLocalPort;
using testing_support::Terminal;

const fs::path kTelnet = "/usr/bin/telnet";

class TelnetClient : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTelnet)) GTEST_SKIP() << "no telnet client: apt-get install telnet";
    const std::string port = std::to_string(FreeLocalPort());
    address_ = "127.0.0.1:" + port;
    sysop_ = std::make_unique<Terminal>(
        fs::path(TEST_BUILD_DIR) / "docklog", game_.path(), std::vector<std::string>{"1"},
        std::vector<std::string>{"PC_COM1=listen:" + address_ + ",telnet",
                                 "PC_PROGRAM_DIR=" + game_.path()});
    ASSERT_TRUE(sysop_->WaitFor("waiting for a caller on " + address_)) << sysop_->Screen();
    caller_ = std::make_unique<Terminal>(kTelnet, game_.path(),
                                         std::vector<std::string>{"127.0.0.1", port});
  }

  // A new name for the menu's key, typed and ended with Enter as the client sends it.
  void Rename(char key, const std::string& prompt, const std::string& name,
              const std::string& menu_label) {
    caller_->Type(std::string(1, key) + "y");
    ASSERT_TRUE(caller_->WaitFor(prompt)) << caller_->Screen();
    // A slip erased with Backspace, which the terminal sends as DEL.
    caller_->Type(name + "!\x7f\r");
    ASSERT_TRUE(caller_->WaitFor("[MORE]")) << caller_->Screen();
    // The pause waits for a key of its own: the rest of the client's newline is not one.
    caller_->Pump(1500);
    EXPECT_GT(caller_->RowOf("[MORE]"), 0) << caller_->Screen();
    EXPECT_GT(caller_->RowOf(prompt + name), 0) << caller_->Screen();
    caller_->Type(" ");
    ASSERT_TRUE(caller_->WaitFor(menu_label + name)) << caller_->Screen();
  }

  SampleGameDir game_{{.remote_nodes = 1, .space_bucks = 300'000}};
  std::string address_;
  std::unique_ptr<Terminal> sysop_;
  std::unique_ptr<Terminal> caller_;
};

TEST_F(TelnetClient, EnterIsOneKeyBackspaceErasesAndTheReportStandsOnRows3To13) {
  ASSERT_TRUE(caller_->WaitFor("Enter Your Choice:", 10000)) << caller_->Screen();
  EXPECT_EQ(caller_->RowOf("Docklog"), 1) << "the menu starts at the top: " << caller_->Screen();
  EXPECT_TRUE(sysop_->WaitFor("Enter Your Choice:")) << sysop_->Screen();
  EXPECT_EQ(sysop_->RowOf("waiting for a caller"), 0) << "the note goes once the caller is in\n"
                                                      << sysop_->Screen();

  Rename('y', "Your Name: ", "Tel Netter", "(Y)our Name               : ");

  // Answering the door's binary offer, the client sends a bare CR; without binary and with its
  // crlf setting it sends CR LF, as other clients do. Set so at its command prompt.
  for (const char* command : {"toggle outbinary\r", "toggle crlf\r"}) {
    caller_->Type("\x1d");
    ASSERT_TRUE(caller_->WaitFor("telnet>")) << caller_->Screen();
    caller_->Type(command);
    caller_->Pump(300);
  }
  Rename('n', "Ship Name: ", "Crlf Runner", "(N)ame of your Ship       : ");

  caller_->Type("v");
  ASSERT_TRUE(caller_->WaitFor("[MORE]")) << caller_->Screen();
  caller_->Pump(300);
  EXPECT_NE(caller_->Row(3).find(" Tel Netter's Statistics & Info "), std::string::npos)
      << caller_->Screen();
  const char* left[] = {"Experience",    "Space Bucks on hand",   "Fighter Drone Escort",
                        "Reactor Units", "Hyper Jump Power Left", "Ship Tactical Rating",
                        "Organization"};
  const char* right[] = {"Ship Shield Power",  "Space Bucks in Bank", "Ship Name",
                         "Science Officer",    "Weapons Engineer",    "Ship Model",
                         "Torpedo Bays Loaded"};
  for (int i = 0; i < 7; ++i) {
    const std::string row = caller_->Row(5 + i);
    EXPECT_EQ(row.rfind(left[i], 0), 0u) << row;
    EXPECT_EQ(row.find(right[i]), 39u) << row;
  }
  for (int row : {1, 2, 4, 12}) {
    EXPECT_EQ(caller_->Row(row), std::string(80, ' ')) << "row " << row << caller_->Screen();
  }
  EXPECT_EQ(caller_->RowOf("[MORE]"), 13) << caller_->Screen();

  caller_->Type(" q");
  ASSERT_TRUE(caller_->WaitFor("[MORE]")) << caller_->Screen();
  caller_->Type(" ");
  EXPECT_EQ(sysop_->WaitExit(10000), 0);
  EXPECT_EQ(NameAt(Record(game_.Traders(), 1), kNameField), "Tel Netter");
  EXPECT_EQ(NameAt(Record(game_.Traders(), 1), kShipField), "Crlf Runner");
}

}  // namespace
}  // namespace e2e
