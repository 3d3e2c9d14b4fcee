// Fuzz target: any bytes as a node configuration file, read line by line and applied to a
// session record, as start-up reads NODE<n>.DAT.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/node_config.h"
#include "door/session_start_text.h"
#include "fuzz/bytes_as_text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dl::StartupTextFile file = TextFileOfBytes(data, size);
  dl::SessionInfo session;
  std::string line;
  std::string error;
  while (!file.Eof() && file.ReadLine(line)) {
    if (line.size() > 255) __builtin_trap();
    for (int n = 1; n <= 3; ++n) {
      if (dl::ConfigWord(line, n).find(' ') != std::string::npos) __builtin_trap();
    }
    if (dl::ConfigWordCount(line) > 3) __builtin_trap();
    if (!dl::ApplyNodeConfigLine(line, session, error)) break;
  }
  if (session.DropPath.size() > 255) __builtin_trap();
  return 0;
}
