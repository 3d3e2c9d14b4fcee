// The built scroller program, run without a terminal or a display: its stdin is a pipe, and a
// newline on it ends the scrolling.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scroller/advert_texts.h"

namespace dl {
namespace {

struct ProgramRun {
  int exit_code = -1;
  std::string out;
};

ProgramRun RunProgram(const std::string& snapshot) {
  const std::string program = std::string(TEST_BUILD_DIR) + "/scroller";
  ProgramRun run;
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[1]);
    close(out[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("PC_VGA_SNAPSHOT", snapshot.c_str(), 1);
    setenv("PC_VGA_SNAPSHOT_FRAME", "20", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // The key comes once the snapshot frame has been drawn (after the 1.3 s fade), or after 30 s.
  for (int waited_ms = 0; waited_ms < 30000 && access(snapshot.c_str(), F_OK) != 0;
       waited_ms += 50) {
    usleep(50 * 1000);
  }
  const ssize_t wrote = write(in[1], "\n", 1);
  close(in[1]);
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, buffer + n);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (wrote == 1 && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

TEST(ScrollerProgram, ScrollsUntilAKeyThenShowsTheCreditAndEndsWithZero) {
  const std::string program = std::string(TEST_BUILD_DIR) + "/scroller";
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "scroller is not built";
  const std::string snapshot =
      std::string(::testing::TempDir()) + "scroller" + std::to_string(getpid()) + ".png";
  const ProgramRun run = RunProgram(snapshot);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, std::string(kCreditLine) + "\n");
  // Frame 20 of the scrolling: the two lines have come in from the right.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, snapshot.c_str()), 0);
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr), 0);
  std::remove(snapshot.c_str());
  int lit_right = 0;
  int lit_left = 0;
  for (size_t i = 0; i < grey.size(); ++i) {
    if (grey[i] == 0) continue;
    (i % 320 >= 240 ? lit_right : lit_left) += 1;
  }
  EXPECT_GT(lit_right, 20);
  EXPECT_EQ(lit_left, 0);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// As from a script over ssh: standard input at its end from the start and a DISPLAY left over
// from another session, which SDL cannot open.
TEST(ScrollerProgram, AnEndOfInputWaitsForTheSnapshotAndANamedDisplayWithoutAWindowIsSaidOnce) {
  const std::string program = std::string(TEST_BUILD_DIR) + "/scroller";
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "scroller is not built";
  const std::string base = std::string(::testing::TempDir()) + "stale" + std::to_string(getpid());
  // Under LeakSanitizer, what libdbus keeps after SDL2 tried the display is no leak of ours.
  const std::string leaks = std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") +
                            TEST_SOURCE_DIR + "/tests/scroller/sdl_leaks.supp ";
  const std::string command = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:97 " + leaks +
                              std::string("PC_VGA_SNAPSHOT=") + base + ".png " +
                              "PC_VGA_SNAPSHOT_FRAME=12 timeout 60 " + program + " </dev/null >" +
                              base + ".out 2>" + base + ".err";
  const int status = std::system(command.c_str());
  const std::string out = ReadFile(base + ".out");
  const std::string err = ReadFile(base + ".err");
  const bool snapshot_taken = access((base + ".png").c_str(), F_OK) == 0;
  for (const char* ending : {".png", ".out", ".err"}) std::remove((base + ending).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;
  EXPECT_EQ(out, std::string(kCreditLine) + "\n");
  EXPECT_TRUE(snapshot_taken) << err;
  const std::string said =
      "scroller: no window opens on DISPLAY=:97; the picture was shown nowhere\n";
  const size_t at = err.find(said);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find(said, at + 1), std::string::npos) << err;
  EXPECT_EQ(err.find("snapshot"), std::string::npos) << err;
}

}  // namespace
}  // namespace dl
