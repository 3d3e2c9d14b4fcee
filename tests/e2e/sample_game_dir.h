// A game directory written by tools/mkgame for the tests of the real programs, in a fresh
// directory that goes afterwards, with the changes a test makes before a door starts there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/trader_bytes.h"
#include "tests/support/temp_dir.h"

namespace e2e {

struct SampleGameOptions {
  std::string mkgame_options{};  // "--traders 8"
  // Where the directory is made; the system's temporary directory when empty.
  std::filesystem::path parent{};
  // docklog copied in beside the game files, as a sysop installs it.
  bool with_program = false;
  // Nodes 1 to n are remote sessions on COM1 at 38400, node n playing trader n.
  int remote_nodes = 0;
  // The Space Bucks of the remote nodes' traders; mkgame's own when not given.
  std::optional<int32_t> space_bucks{};
};

class SampleGameDir : public testing_support::TempDir {
 public:
  explicit SampleGameDir(const SampleGameOptions& options = {});

  std::filesystem::path file(std::string_view name) const { return PathOf(name); }
  // The directory's path below the parent it was made in.
  std::filesystem::path relative() const;
  Bytes Traders() const { return ReadBytes(file("TRADER.DAT")); }

  // A text file of lines, each ended with CR LF; AppendLine adds one at the end.
  void WriteLines(std::string_view name, const std::vector<std::string>& lines) const;
  void AppendLine(std::string_view name, std::string_view line) const;

 private:
  void SetSpaceBucks(int traders, int32_t space_bucks) const;
  void AddRemoteNodes(int nodes) const;

  std::filesystem::path parent_;
};

}  // namespace e2e
