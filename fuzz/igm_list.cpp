// Fuzz target: any bytes as a planet's IGM list and as DOCKLOG.DAT, split into lines the way
// the installer reads them, counted, searched for the entry and written back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "installer/igm_list.h"
#include "installer/installer_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const dl::IgmListText list = dl::SplitIgmList(bytes);
  if (list.lines.empty()) __builtin_trap();
  if (list.text_size > size) __builtin_trap();
  size_t characters = 0;
  for (const std::string& line : list.lines) {
    if (line.find_first_of("\r\n\x1a") != std::string::npos) __builtin_trap();
    characters += line.size();
  }
  // No byte of the text is lost: what is not a line end belongs to a line.
  if (characters > list.text_size || list.text_size - characters > 2 * list.lines.size()) {
    __builtin_trap();
  }
  // Written back and read again, the lines are the same, and the entry is still found.
  const std::string written = dl::JoinIgmLines(list.lines);
  const dl::IgmListText again = dl::SplitIgmList(written);
  if (again.lines != list.lines && !(list.lines.size() == 1 && list.lines[0].empty())) {
    __builtin_trap();
  }
  if (!again.ends_with_line_end) __builtin_trap();
  bool found = false;
  for (const std::string& line : list.lines) found = found || dl::IsThisIgm(line);
  bool found_again = false;
  for (const std::string& line : again.lines) found_again = found_again || dl::IsThisIgm(line);
  if (found != found_again) __builtin_trap();

  dl::InstallerState state;
  dl::ParseSettings(bytes, state);
  if (state.game_directory.size() > 255) __builtin_trap();
  return 0;
}
