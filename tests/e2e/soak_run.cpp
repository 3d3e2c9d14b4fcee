/*
 * Runs a multi-node soak against one game directory and then checks that nothing was lost. RunSoak
 * forks a mailer child and starts one thread per node, each running PlayNode in a loop until a
 * shared deadline. The mailer appends numbered messages to every node's mail file, and each thread
 * keeps a NodeResult whose expected record it updates as its caller acts. After the threads join,
 * closing the stop pipe ends the mailer, which sends back how many rounds it finished. The test
 * then compares each trader record with the expected bytes and each mail file with the messages
 * rebuilt for that count.
 */
#include "tests/e2e/soak_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_real.h"

namespace e2e {
namespace {

// Stake typed for each BONES game; the expected record gains or loses exactly this much, or
// nothing on the third outcome.
constexpr int32_t kStake = 250;

// An unset, non-numeric, zero or negative SOAK_SECONDS gives 20, because atoi returns 0 for "abc";
// "90" gives 90.
int SoakSeconds() {
  const char* text = std::getenv("SOAK_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 20;
}

// Messages differ only in k, so RunSoak can rebuild a file's exact expected contents by
// concatenating k = 0 up to rounds - 1.
std::string MailMessage(int k) {
  return "@MESSAGE Harbour Master\r\n  `9Berth notice " + std::to_string(k) + "\r\n@DONE\r\n";
}

// Appends messages to MAIL<1..nodes>.DAT in turn through DOS opens in compatibility mode, as the
// host game's nodes do, until the stop pipe closes; writes how many rounds it finished.
[[noreturn]] void RunMailer(const fs::path& game, int stop_fd, int count_fd) {
  pc::RealDos dos("MAILER.EXE");
  // For example, /g/MAIL becomes C:\g\MAIL.
  std::string dir = "C:" + (game / "MAIL").string();
  for (char& c : dir) c = c == '/' ? '\\' : c;
  int32_t rounds = 0;
  while (true) {
    pollfd p{stop_fd, POLLIN, 0};
    // A zero-timeout poll of the stop pipe; it becomes readable when the parent closes the write
    // end. The check happens only between rounds, so every file receives the same number of
    // messages.
    if (poll(&p, 1, 0) > 0) break;
    for (int n = 1; n <= kNodes; ++n) {
      const std::string name = dir + "\\MAIL" + std::to_string(n) + ".DAT";
      const std::string message = MailMessage(rounds);
      pc::DosHandle handle = pc::kNoHandle;
      uint16_t result = 0;
      // Retries only while Open returns 5, waiting 50 ms each time for up to 200 tries (about 10
      // s). Any other nonzero result ends the child with status 3, which the parent reports.
      for (int tries = 0; tries < 200; ++tries) {
        result = dos.Open(name, pc::open_mode::kReadWrite | pc::open_mode::kCompat, handle);
        if (result != 5) break;
        poll(nullptr, 0, 50);
      }
      if (result != 0) _exit(3);
      uint32_t end = 0;
      uint16_t done = 0;
      // Appends at the end of the file; a failed seek or write, or a short write, gives status 4.
      if (dos.Seek(handle, 0, pc::SeekOrigin::kEnd, end) != 0 ||
          dos.Write(handle, message.data(), static_cast<uint16_t>(message.size()), done) != 0 ||
          done != message.size()) {
        _exit(4);
      }
      // the message is written; the reader checks it
      (void)dos.Close(handle);
    }
    ++rounds;
    poll(nullptr, 0, 20);
  }
  // _exit skips the atexit handlers and static destructors of this forked copy of the test
  // process.
  if (write(count_fd, &rounds, sizeof rounds) != sizeof rounds) _exit(5);
  _exit(0);
}

// Written by one caller thread and read by RunSoak only after join. exit_code stays -1 and failure
// stays non-empty when the session stops early.
struct NodeResult {
  Bytes expected;  // the player's record as the caller's actions leave it
  int passes = 0;
  int exit_code = -1;
  std::string failure;
  bool halted = false;
};

// One caller's session: rounds of renaming, viewing, bribing and BONES until the deadline.
void PlayNode(const fs::path& game, int node, const std::vector<std::string>& names,
              Clock::time_point deadline, NodeResult& result) {
  RemoteDoor door(game, node);
  // Records the node, the step and the door's plain transcript; each caller does return fail(...),
  // so the thread stops at the first failure.
  auto fail = [&](const std::string& where) {
    result.failure = "node " + std::to_string(node) + ": " + where + "\n" + door.Plain();
  };
  if (!door.WaitFor("Enter Your Choice:", 30000)) return fail("no menu");
  // The searches look for traders nobody plays, so new player names never match them.
  const size_t fields[] = {kNameField, kShipField, kScienceField, kWeaponsField};
  const char keys[] = {'y', 'n', 's', 'w'};
  const char* prompts[] = {
      "Your Name: ", "Ship Name: ", "Science Officer's Name: ", "Weapons Engineer's Name: "};
  auto bucks = [&] { return Int32At(result.expected, kSpaceBucksField); };
  while (Clock::now() < deadline) {
    const int pass = result.passes;
    // A new name: the player's own, the ship's or a crew member's, in turn.
    const int field = pass % 4;
    door.Send(std::string(1, keys[field]));
    if (!door.WaitFor("Pay (Y/N): ")) return fail("no fee question");
    door.Send("y");
    if (!door.WaitFor(prompts[field])) return fail("no name prompt");
    // Unique per node and pass, for example "N3 pass 5", and never equal to an unplayed trader's
    // name.
    const std::string name = "N" + std::to_string(node) + " pass " + std::to_string(pass);
    door.Type(name + "\r", 2);
    PutNameAt(result.expected, fields[field], name);
    // Each rename costs 1000 bucks in the expected record.
    PutInt32At(result.expected, kSpaceBucksField, bucks() - 1000);
    if (!door.WaitFor("[MORE]")) return fail("no pause after the name");
    door.Send(" ");
    if (!door.WaitFor("Enter Your Choice:")) return fail("no menu after the name");

    // The own report, which also saves the record.
    door.Send("v");
    if (!door.WaitFor("Statistics & Info") || !door.WaitFor("[MORE]")) return fail("no report");
    door.Send(" ");
    if (!door.WaitFor("Enter Your Choice:")) return fail("no menu after the report");

    // A bribe for the report of a trader nobody plays.
    door.Send("b");
    if (!door.WaitFor("Pay (Y/N): ")) return fail("no bribe question");
    door.Send("y");
    if (!door.WaitFor("NAME : ")) return fail("no name search");
    // Picks traders kNodes + 1 to kNodes + 4, which no node plays; with 8 nodes, pass 6 gives
    // index 10, which is trader 11. RunSoak asserts that the file holds that many traders.
    door.Type(names[static_cast<size_t>(kNodes + pass % 4)] + "\r", 2);
    const int offer = door.WaitForAny({"?  [Y] : ", "Trader not found."});
    if (offer != 0) return fail("the other trader was not offered");
    door.Send("y");
    // A bribe costs 100000. From 50,000,000, one pass gives 49,899,000 before BONES, then
    // 49,898,750 after a lost game.
    PutInt32At(result.expected, kSpaceBucksField, bucks() - 100000);
    if (!door.WaitFor("Statistics & Info") || !door.WaitFor("[MORE]")) {
      return fail("no report of the other trader");
    }
    door.Send(" ");
    if (!door.WaitFor("Enter Your Choice:")) return fail("no menu after the bribe");

    // One game of BONES.
    door.Send("p");
    if (!door.WaitFor("How much ye bet Matey: ")) return fail("no stake prompt");
    door.Type(std::to_string(kStake) + "\r", 2);
    if (!door.WaitFor("Play again")) return fail("no end of the game");
    const std::string& game_text = door.Last();
    if (game_text.find("Har matey, hand over me money!") != std::string::npos) {
      PutInt32At(result.expected, kSpaceBucksField, bucks() - kStake);
    } else if (game_text.find("But he hands over the Space Bucks anyway...") != std::string::npos) {
      PutInt32At(result.expected, kSpaceBucksField, bucks() + kStake);
    } else if (game_text.find("What luck.. scratched er up matey...") == std::string::npos) {
      return fail("no outcome of the game");
    }
    door.Send("n");
    if (!door.WaitFor("[MORE]")) return fail("no pause after the game");
    door.Send(" ");
    if (!door.WaitFor("Enter Your Choice:")) return fail("no menu after the game");
    // The deadline is checked only at the top of the loop, so a pass that has started always
    // finishes before the caller quits.
    ++result.passes;
  }
  door.Send("q");
  if (!door.WaitFor("[MORE]")) return fail("no pause after Q");
  door.Send(" ");
  if (!door.WaitFor("Goodbye, my friend.")) return fail("no goodbye");
  result.exit_code = door.WaitExit();
  result.halted = door.Plain().find("Halting") != std::string::npos;
}

}  // namespace

void RunSoak(const SampleGameDir& game, const std::vector<fs::path>& node_dirs,
             const fs::path& mailer_dir, const char* label) {
  ASSERT_EQ(node_dirs.size(), static_cast<size_t>(kNodes));

  const Bytes before = game.Traders();
  // Needs kNodes played traders plus the four that the bribes search for.
  ASSERT_GE(before.size(), (kNodes + 4) * kTraderSize);
  std::vector<std::string> names;
  for (size_t n = 1; n * kTraderSize <= before.size(); ++n)
    names.push_back(NameAt(before, (n - 1) * kTraderSize));
  // Starting the files empty means their final contents must be exactly the mailer's messages.
  for (int n = 1; n <= kNodes; ++n)
    WriteBytes(game.file("MAIL/MAIL" + std::to_string(n) + ".DAT"), {});

  int stop[2];
  int count[2];
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(pipe(count), 0);
  // Forked before any caller thread exists, so the child copies only the main thread.
  const pid_t mailer = fork();
  if (mailer == 0) {
    // With its copy of the write end closed, only the parent's close at the end makes the stop
    // pipe readable.
    close(stop[1]);
    RunMailer(mailer_dir, stop[0], count[1]);
  }
  close(stop[0]);
  close(count[1]);

  std::vector<NodeResult> results(kNodes);
  const auto deadline = Clock::now() + std::chrono::seconds(SoakSeconds());
  std::vector<std::thread> callers;
  for (int n = 1; n <= kNodes; ++n) {
    NodeResult& result = results[static_cast<size_t>(n - 1)];
    // Each node's expected record starts as its trader's record before the run.
    result.expected = Record(before, n);
    callers.emplace_back(PlayNode, node_dirs[static_cast<size_t>(n - 1)], n, std::cref(names),
                         deadline, std::ref(result));
  }
  for (std::thread& caller : callers) caller.join();

  // Stops the mailer; it finishes its current round and then writes its count.
  close(stop[1]);
  int32_t rounds = 0;
  // Blocks until the mailer has written its count.
  ASSERT_EQ(read(count[0], &rounds, sizeof rounds), static_cast<ssize_t>(sizeof rounds));
  int status = 0;
  waitpid(mailer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the mailer failed: " << status;
  close(count[0]);

  const Bytes after = game.Traders();
  ASSERT_EQ(after.size(), before.size());
  int passes = 0;
  for (int n = 1; n <= kNodes; ++n) {
    const NodeResult& result = results[static_cast<size_t>(n - 1)];
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.exit_code, 0) << "node " << n;
    EXPECT_FALSE(result.halted) << "node " << n << " gave up on a shared file";
    EXPECT_GE(result.passes, 1) << "node " << n;
    EXPECT_TRUE(Record(after, n) == result.expected) << "the record of trader " << n;
    passes += result.passes;
  }
  // Unplayed traders are only read by the bribes, so their bytes must not change.
  for (size_t n = kNodes + 1; n * kTraderSize <= before.size(); ++n) {
    EXPECT_TRUE(Record(after, static_cast<int>(n)) == Record(before, static_cast<int>(n)))
        << "trader " << n << " was played by nobody";
  }
  std::string mail;
  for (int32_t k = 0; k < rounds; ++k) mail += MailMessage(k);
  for (int n = 1; n <= kNodes; ++n) {
    const Bytes file = ReadBytes(game.file("MAIL/MAIL" + std::to_string(n) + ".DAT"));
    EXPECT_EQ(std::string(file.begin(), file.end()), mail) << "MAIL" << n << ".DAT";
  }
  std::printf("%s: %d s, %d nodes, %d passes, %d mail rounds\n", label, SoakSeconds(), kNodes,
              passes, static_cast<int>(rounds));
}

}  // namespace e2e
