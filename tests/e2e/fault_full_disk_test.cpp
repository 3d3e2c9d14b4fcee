// A full disk under a running door: the recipient's mail file and TRADER.DAT live on a tmpfs of
// a few pages that the test fills. A reply that does not fit is not called sent and leaves no
// part of itself behind; a save that does not fit goes the error path. Mounting needs root; the
// tests are skipped without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/e2e/soak_caller.h"

namespace e2e {
namespace {

constexpr int32_t kBucks = 1'000'000;
constexpr size_t kPage = 4096;

// A tmpfs of the given size at a fresh directory, unmounted and removed afterwards.
class SmallDisk {
 public:
  explicit SmallDisk(size_t bytes) {
    char pattern[] = "/tmp/docklog-disk-XXXXXX";
    path_ = mkdtemp(pattern);
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("docklog-test", path_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  fs::path file(const std::string& name) const { return path_ / name; }
  // Takes every page still free: what is written next needs a page it cannot have.
  void Fill() const {
    const int fd = open(file("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const std::string page(kPage, 'x');
    while (write(fd, page.data(), page.size()) > 0) {
    }
    close(fd);
  }

 private:
  fs::path path_;
  bool mounted_ = false;
  std::string error_;
};

// Puts a game file on the small disk, a link to it where the game looks for it.
fs::path MoveToDisk(const SampleGameDir& game, const std::string& name, const SmallDisk& disk) {
  const fs::path moved = disk.file(fs::path(name).filename());
  fs::copy_file(game.file(name), moved);
  fs::remove(game.file(name));
  fs::create_symlink(moved, game.file(name));
  return moved;
}

#define SKIP_WITHOUT_MOUNT(disk) \
  if (!(disk).mounted())         \
  GTEST_SKIP() << "mounting a small tmpfs needs root (CAP_SYS_ADMIN): " << (disk).error()

TEST(FaultFullDisk, AReplyThatDoesNotFitIsNotSentAndLeavesNoTornMessage) {
  SmallDisk disk(4 * kPage);
  SKIP_WITHOUT_MOUNT(disk);
  SampleGameDir game({.remote_nodes = 2, .space_bucks = kBucks});
  // Without GAME.DAT the door reads its mail at the pauses of the screen that says so.
  fs::remove(game.file("GAME.DAT"));
  fs::create_directories(game.file("MAIL"));
  const std::string incoming = "@MESSAGE Ann\r\n  `9Meet me at the dock\r\n@DONE\r\n@REPLY 2\r\n";
  WriteBytes(game.file("MAIL/MAIL1.DAT"), Bytes(incoming.begin(), incoming.end()));
  // Ann's mail file ends a few bytes short of its page: the reply begins to fit, then does not.
  std::string earlier;
  while (earlier.size() + 20 < kPage) earlier += "  `9An older line.\r\n";
  const Bytes mailbox(earlier.begin(), earlier.end());
  WriteBytes(game.file("MAIL/MAIL2.DAT"), mailbox);
  const fs::path anns_mail = MoveToDisk(game, "MAIL/MAIL2.DAT", disk);
  disk.Fill();

  RemoteDoor door(game.path(), 1);
  ASSERT_TRUE(door.WaitFor("[MORE]", 30000)) << door.Plain();
  door.Send(" ");
  ASSERT_TRUE(door.WaitFor("Reply to ")) << door.Plain();
  door.Send("y");
  ASSERT_TRUE(door.WaitFor(">")) << door.Plain();
  door.Type("Sailing at dawn, with a cargo of spice for the outer rim.\r\r", 2);
  const int outcome = door.WaitForAny({"Mail sent", "could not be delivered"});
  EXPECT_EQ(outcome, 1) << door.Plain();
  for (int i = 0; i < 5 && door.WaitExit(500) < 0; ++i) door.Send(" ");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_TRUE(ReadBytes(anns_mail) == mailbox) << "Ann's mail file holds a torn message";
}

TEST(FaultFullDisk, ASaveThatDoesNotFitGoesTheErrorPath) {
  SmallDisk disk(64 * kPage);
  SKIP_WITHOUT_MOUNT(disk);
  SampleGameDir game({.mkgame_options = "--traders 8", .remote_nodes = 1, .space_bucks = kBucks});
  const fs::path traders_file = MoveToDisk(game, "TRADER.DAT", disk);
  RemoteDoor door(game.path(), 1);
  ASSERT_TRUE(door.WaitFor("Enter Your Choice:", 30000)) << door.Plain();
  ASSERT_TRUE(RenameShip(door, "Lantern"));
  // The player's page of TRADER.DAT is given back (a sparse file), so the save needs a new
  // page, and the disk has none.
  const int fd = open(traders_file.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, kPage), 0);
  close(fd);
  disk.Fill();
  door.Send("v");  // the report saves the player first
  EXPECT_TRUE(door.WaitFor("An error occurred writing TRADER.DAT!")) << door.Plain();
  EXPECT_EQ(door.WaitExit(), 0);
  const Bytes traders = ReadBytes(traders_file);
  ASSERT_GE(traders.size(), kTraderSize);
  EXPECT_EQ(NameAt(traders, kShipField), "") << "a save on a full disk wrote something";
}

}  // namespace
}  // namespace e2e
