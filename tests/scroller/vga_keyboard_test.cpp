/*
 * Checks VgaKeyboard reading keys from a pipe end. KeyWaiting only peeks, and a closed writer
 * counts as a key. ReadKey consumes one byte per key.
 */
#include "platform/vga/vga_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/scroller/scroller_machine.h"

namespace dl {
namespace {

TEST(VgaKeyboard, AskingLeavesTheTerminalsBytesForWhoeverReadsNext) {
  ScrollerMachine pc;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pc::VgaKeyboard keyboard(fds[0], nullptr);
  EXPECT_FALSE(keyboard.KeyWaiting());
  ASSERT_EQ(write(fds[1], "qz", 2), 2);
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_TRUE(keyboard.KeyWaiting());
  char left[2] = {0, 0};
  // The bytes KeyWaiting saw are still in the pipe for a plain read, so asking consumed nothing.
  ASSERT_EQ(read(fds[0], left, 2), 2);
  EXPECT_EQ(std::string(left, 2), "qz");
  EXPECT_FALSE(keyboard.KeyWaiting());
  // The other end gone: nothing more can come, so that is a key too.
  close(fds[1]);
  EXPECT_TRUE(keyboard.KeyWaiting());
  close(fds[0]);
}

TEST(VgaKeyboard, ReadKeyTakesOneByteAsTheCharacter) {
  ScrollerMachine pc;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pc::VgaKeyboard keyboard(fds[0], nullptr);
  ASSERT_EQ(write(fds[1], "ab", 2), 2);
  // Each ReadKey takes exactly one byte, so two bytes give two keys and leave none waiting.
  EXPECT_EQ(keyboard.ReadKey().ch, 'a');
  EXPECT_EQ(keyboard.ReadKey().ch, 'b');
  EXPECT_FALSE(keyboard.KeyWaiting());
  close(fds[1]);
  close(fds[0]);
}

}  // namespace
}  // namespace dl
