/*
 * Splits an IGM list's bytes into lines with end flags, joins lines back with CR LF, and builds
 * the entry text and the list file names.
 */
#include "installer/igm_list.h"

#include "gamedata/shared_text.h"
#include "util/numbers.h"

namespace dl {

IgmListText SplitIgmList(std::string_view bytes) {
  IgmListText list;
  // With no Ctrl-Z, npos makes substr take the whole file.
  const size_t marker = bytes.find(kCtrlZ);
  const std::string_view text = bytes.substr(0, marker);
  list.text_size = text.size();
  if (marker != std::string_view::npos && !bytes.empty()) {
    // The start of the last block: with 128-byte blocks, a 300-byte file's last block starts at
    // 299/128*128 = 256.
    const size_t last_block = (bytes.size() - 1) / kSharedTextBufferSize * kSharedTextBufferSize;
    list.ends_before_last_block = marker < last_block;
  }
  size_t at = 0;
  // The do-while makes an empty text still give one empty line, and a final line end adds no empty
  // line after it.
  do {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    list.lines.emplace_back(text.substr(at, end - at));
    at = end;
    if (at < text.size()) {
      // CR LF is consumed as a single line end.
      if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      ++at;
    }
  } while (at < text.size());
  list.ends_with_line_end = text.empty() || text.back() == '\r' || text.back() == '\n';
  return list;
}

std::string JoinIgmLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

bool IsThisIgm(std::string_view line) {
  return line.find(kIgmTitle) != std::string_view::npos;
}

std::string IgmEntry(std::string_view installer_directory) {
  // The directory is used as given, so it must already end with a backslash.
  return std::string(kIgmTitle) + "|" + std::string(installer_directory) +
         std::string(kIgmProgramName) + " *";
}

std::string IgmListName(std::string_view game_directory, int32_t planet,
                        std::string_view extension) {
  return std::string(game_directory) + "MAIL\\IGM" + NumberText(planet) + std::string(extension);
}

}  // namespace dl
