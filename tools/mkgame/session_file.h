// The host game's session file INFO.<node> of the sample: lines 1 to 16 are the host game's own;
// 17 to 21 are player, port, speed, minutes, terminal (ANSI).
#pragma once

#include <string>
#include <vector>

namespace mkgame {

// A local session (COM0), or a caller on COM1 at 38400 bps.
inline std::vector<std::string> SessionFileLines(long trader, bool remote) {
  return {"The Sample Dock",
          "Sample",
          "Sysop",
          remote ? "COM1" : "COM0",
          remote ? "38400 BAUD,N,8,1" : "0 BAUD,N,8,1",
          "0",
          "MARK",
          "TRADER",
          "Sample City",
          "3",
          "100",
          "60",
          "0",
          "1",
          "0",
          "0",
          std::to_string(trader),
          remote ? "1" : "0",
          remote ? "38400" : "0",
          "60",
          "3"};
}

}  // namespace mkgame
