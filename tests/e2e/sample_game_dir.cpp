/*
 * Runs the mkgame tool into a fresh temporary directory, then changes the game there before a door
 * starts. The constructor may copy the built docklog in, then sets the Space Bucks of the first
 * remote_nodes traders in TRADER.DAT, then writes each node's NODE and INFO files. Text files are
 * written with CR LF line ends, and Lines splits such text back into lines.
 */
#include "tests/e2e/sample_game_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Splits on CR LF and keeps a last piece that has no CR LF: "a\r\nb" gives {"a", "b"}, while
// "a\r\n" gives only {"a"}, with no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

}  // namespace

SampleGameDir::SampleGameDir(const SampleGameOptions& options)
    : TempDir("docklog-game", options.parent), parent_(fs::path(path()).parent_path()) {
  const std::string command = std::string(TEST_BUILD_DIR) + "/mkgame " + path() + " " +
                              options.mkgame_options + " >/dev/null";
  // EXPECT rather than ASSERT: a failing mkgame is reported, but the constructor still goes on
  // with the later steps.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  if (options.with_program) fs::copy_file(fs::path(TEST_BUILD_DIR) / "docklog", file("docklog"));
  if (options.space_bucks) SetSpaceBucks(options.remote_nodes, *options.space_bucks);
  AddRemoteNodes(options.remote_nodes);
}

fs::path SampleGameDir::relative() const {
  return fs::path(path()).lexically_relative(parent_);
}

void SampleGameDir::WriteLines(std::string_view name, const std::vector<std::string>& lines) const {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteFile(name, text);
}

void SampleGameDir::AppendLine(std::string_view name, std::string_view line) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::app);
  out << line << "\r\n";
}

void SampleGameDir::SetSpaceBucks(int traders, int32_t space_bucks) const {
  Bytes file = Traders();
  // The bound n * kTraderSize <= size stops at the last whole record, so asking for more traders
  // than the file holds sets only those present.
  for (size_t n = 1; n <= static_cast<size_t>(traders) && n * kTraderSize <= file.size(); ++n) {
    PutInt32At(file, (n - 1) * kTraderSize + kSpaceBucksField, space_bucks);
  }
  WriteBytes(this->file("TRADER.DAT"), file);
}

// Every node gets node 1's configuration; its session file keeps mkgame's lines 1-16, the host
// game's own, and puts player n on COM1 at 38400 with 60 minutes and an ANSI terminal.
void SampleGameDir::AddRemoteNodes(int nodes) const {
  // A missing NODE1.DAT or INFO.1 reads as empty; with nodes at 0 the loop writes nothing.
  const std::string node_config = ReadFile("NODE1.DAT").value_or("");
  const std::vector<std::string> info = Lines(ReadFile("INFO.1").value_or(""));
  for (int n = 1; n <= nodes; ++n) {
    WriteFile("NODE" + std::to_string(n) + ".DAT", node_config);
    // std::min keeps an INFO.1 of fewer than 16 lines from being read past its end.
    std::vector<std::string> session(info.begin(),
                                     info.begin() + std::min<size_t>(16, info.size()));
    for (const std::string& value : {std::to_string(n), std::string("1"), std::string("38400"),
                                     std::string("60"), std::string("3")}) {
      session.push_back(value);
    }
    WriteLines("INFO." + std::to_string(n), session);
  }
}

}  // namespace e2e
