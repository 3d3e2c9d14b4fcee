// A planet's IGM list as the installer sees it: the lines of its text, the entry that names
// this IGM, and the list's file names in the game's MAIL directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

// The IGM's title as the host game shows it; a line holding it is this IGM's entry.
constexpr std::string_view kIgmTitle = "`%D`9o`1ck`%l`9o`1g";
constexpr std::string_view kIgmProgramName = "DOCKLOG.EXE";
// A planet takes this many IGMs.
constexpr int kMaxIgmsPerPlanet = 5;

struct IgmListText {
  // Every line of the text, whole: CR LF, a lone CR or a lone LF ends one, a Ctrl-Z ends the
  // text. Never empty: an empty text is one empty line, as the host game counts it.
  std::vector<std::string> lines;
  // Bytes of text, up to the first Ctrl-Z or the end of the file.
  size_t text_size = 0;
  // The last line has its line end (or there is no text at all).
  bool ends_with_line_end = true;
  // A Ctrl-Z ends the text before the file's last 128-byte block, where an appender does not
  // look for it: what is appended would lie beyond the end of the text.
  bool ends_before_last_block = false;
};

IgmListText SplitIgmList(std::string_view bytes);

// The lines again, each ended by CR LF.
std::string JoinIgmLines(const std::vector<std::string>& lines);

bool IsThisIgm(std::string_view line);

// The entry naming the IGM program in the installer's directory (ending with a backslash).
std::string IgmEntry(std::string_view installer_directory);

// GameDirectory + "MAIL\IGM<planet>" + extension (".DAT" or ".BAK").
std::string IgmListName(std::string_view game_directory, int32_t planet,
                        std::string_view extension);

}  // namespace dl
