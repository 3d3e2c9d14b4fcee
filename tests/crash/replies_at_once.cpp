/*
 * Builds one sample game directory with a second local node, gives traders 1 and 2 each a message
 * from trader 4 that offers a reply, and fills trader 4's mail file with one earlier message. Node
 * 1 then runs under strace, its first write into that mail file delayed, while node 2 reaches the
 * same directory through the second parent and replies meanwhile. Afterwards the mail file must
 * still begin with the earlier message and must have gained exactly the replies whose screens said
 * "Mail sent to", in either order when both did.
 */
#include "tests/crash/replies_at_once.h"

#include "tests/crash/crash_session.h"
#include "tests/crash/strace_faults.h"
#include "tests/e2e/sample_game_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal.h"

namespace crash {

namespace fs = std::filesystem;
using testing_support::Terminal;

namespace {

constexpr int kRecipient = 4;  // alive in the sample game
constexpr const char* kRecipientMail = "MAIL/MAIL4.DAT";
const std::string kEarlierMail = "@MESSAGE Host\r\n  `9Earlier news\r\n@DONE\r\n";

// Node n's files: node 1's configuration, and its session file playing trader n.
void AddLocalNode(const e2e::SampleGameDir& game, int n) {
  game.WriteFile("NODE" + std::to_string(n) + ".DAT", game.ReadFile("NODE1.DAT").value_or(""));
  std::string info = game.ReadFile("INFO.1").value_or("");
  std::vector<std::string> lines;
  // Splits on CRLF; the last piece runs to the end when no CRLF follows it, and a trailing CRLF
  // adds no empty line because `at` then equals the size.
  for (size_t at = 0; at < info.size();) {
    const size_t end = info.find("\r\n", at);
    lines.push_back(info.substr(at, end - at));
    at = end == std::string::npos ? info.size() : end + 2;
  }
  // A file shorter than 17 lines is written back unchanged.
  if (lines.size() >= 17) lines[16] = std::to_string(n);
  game.WriteLines("INFO." + std::to_string(n), lines);
}

// What node n's reply puts into the mail file.
std::string ReplyOf(const std::string& name, int n) {
  // E.g. ReplyOf("Ann", 2) is the message header, the quoted line, a blank line, the typed "From
  // node 2", @DONE and "@REPLY 2".
  return "@MESSAGE " + name + "\r\n `!>`3Hello there\r\n\r\n  `9From node " + std::to_string(n) +
         "\r\n@DONE\r\n@REPLY " + std::to_string(n) + "\r\n";
}

// Leaves the caller in the composer with its line typed; the Enter that sends it comes later, so
// the test can choose when each node sends.
void Reply(Terminal& terminal, int n) {
  PlaySteps(terminal, {{{"EXCUSE ME!"}, " "},
                       {{"? [Y] :"}, "y"},
                       {{"COMPOSING YOUR MASTERPIECE"}, "From node " + std::to_string(n) + "\r"}});
}

void Finish(Terminal& terminal) {
  terminal.Type("\r");
  PlaySteps(terminal, {{{"Mail sent to", "could not be delivered"}, " "}, {{"Thats life."}, " "}});
  // A program still running after 15 seconds is hung up on, then given 5 more seconds.
  if (terminal.WaitExit(15000) == -1) terminal.HangUp();
  terminal.WaitExit(5000);
}

}  // namespace

RepliesAtOnce ReplyFromTwoNodesAtOnce(const fs::path& parent_a, const fs::path& parent_b,
                                      int stall_ms) {
  RepliesAtOnce result;
  const e2e::SampleGameDir game({.parent = parent_a, .with_program = true});
  const fs::path dir_a = game.path();
  const fs::path dir_b = parent_b / game.relative();
  fs::remove(game.file("GAME.DAT"));
  AddLocalNode(game, 2);
  const e2e::Bytes traders = game.Traders();
  std::vector<std::string> names;
  // Trader n's name lies at (n - 1) * kTraderSize + kNameField in the trader records, so names[0]
  // belongs to node 1 and names[3] to the recipient.
  for (int n = 1; n <= kRecipient; ++n) {
    names.push_back(e2e::NameAt(traders, (n - 1) * e2e::kTraderSize + e2e::kNameField));
  }
  for (int n = 1; n <= 2; ++n) {
    game.WriteLines("MAIL/MAIL" + std::to_string(n) + ".DAT",
                    {"@MESSAGE " + names[kRecipient - 1], "  `9Hello there", "@DONE",
                     "@REPLY " + std::to_string(kRecipient)});
  }
  game.WriteFile(kRecipientMail, kEarlierMail);

  // Node 1's writes into the recipient's mail file wait as they start: the node holds the file
  // meanwhile.
  const testing_support::TempDir logs("crash-log");
  // delay_enter is in microseconds (stall_ms 3000 gives 3000000), when=1 delays only the first
  // write, and -P limits it to writes into the recipient's mail file.
  const std::vector<std::string> stall = {
      "-f", "-qq",
      "-o", (fs::path(logs.path()) / "strace.log").string(),
      "-e", "trace=write",
      "-e", "inject=write:delay_enter=" + std::to_string(stall_ms * 1000) + ":when=1",
      "-P", (dir_a / kRecipientMail).string(),
      "--", (dir_a / "docklog").string(),
      "1",  "/L"};
  Terminal node1(StracePath(), dir_a, stall, {"PC_PROGRAM_DIR=" + dir_a.string()});
  Terminal node2(dir_b / "docklog", dir_b, {"2", "/L"}, {"PC_PROGRAM_DIR=" + dir_b.string()});
  Reply(node1, 1);
  Reply(node2, 2);
  // Node 1 sends first and stalls inside its append; node 2 sends meanwhile.
  node1.Type("\r");
  // Gives node 1 time to reach its delayed write before node 2 sends, so node 2 meets the file
  // while node 1 holds it.
  node1.Pump(300);
  Finish(node2);
  Finish(node1);
  result.screens = node1.Screen() + "\n----\n" + node2.Screen();
  result.mail = game.ReadFile(kRecipientMail).value_or("");

  const std::string& mail = result.mail;
  // Without the earlier message at the front nothing else is checked.
  if (mail.compare(0, kEarlierMail.size(), kEarlierMail) != 0) {
    result.broken.push_back("the mail file lost what it held");
    return result;
  }
  const std::string added = mail.substr(kEarlierMail.size());
  const std::string one = ReplyOf(names[0], 1);
  const std::string two = ReplyOf(names[1], 2);
  const bool sent1 = node1.Screen().find("Mail sent to") != std::string::npos;
  const bool sent2 = node2.Screen().find("Mail sent to") != std::string::npos;
  // A node whose screen shows neither outcome never reached the send, and the mail check below
  // would tell nothing about it.
  for (const Terminal* node : {&node1, &node2}) {
    const std::string screen = node->Screen();
    if (screen.find("Mail sent to") == std::string::npos &&
        screen.find("could not be delivered") == std::string::npos) {
      result.broken.push_back("a node never came to send its reply:\n" + screen);
    }
  }
  // One list of acceptable additions per outcome, e.g. both sent gives {one + two, two + one},
  // none sent gives {""}.
  std::vector<std::string> whole;
  if (sent1 && sent2) whole = {one + two, two + one};
  if (sent1 && !sent2) whole = {one};
  if (!sent1 && sent2) whole = {two};
  if (!sent1 && !sent2) whole = {""};
  if (std::find(whole.begin(), whole.end(), added) == whole.end()) {
    result.broken.push_back(std::string("node 1 ") +
                            (sent1 ? "was told sent" : "was not told sent") + ", node 2 " +
                            (sent2 ? "was told sent" : "was not told sent") +
                            ", and the mail file gained \"" + added + "\"");
  }
  return result;
}

}  // namespace crash
