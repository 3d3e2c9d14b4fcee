// hostgame <game dir> <planet> [--node N] [--trader T] [--entry K]
// The host game's step that starts an IGM, for trying a planet's list and for the tests: in the
// game directory it reads MAIL\IGM<planet>.DAT, writes the session file INFO.<node> (a local
// session of trader T), and runs entry K of the list (the first by default) as the host game
// does: its program, a DOS path, through the drive map, with the node number for every "*".
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "installer/igm_list.h"
#include "platform/dos_real.h"
#include "tools/mkgame/session_file.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: hostgame <game dir> <planet> [--node N] [--trader T] [--entry K]\n");
  return 2;
}

bool ReadNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

// The session file of a local session of the trader.
bool WriteSessionFile(long node, long trader) {
  std::ofstream out("INFO." + std::to_string(node), std::ios::binary);
  for (const std::string& line : mkgame::SessionFileLines(trader, false)) out << line << "\r\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  long planet = 0;
  long node = 1;
  long trader = 1;
  long entry = 1;
  if (!ReadNumber(argv[2], 1, 255, planet)) return Usage();
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    long* value = option == "--node"     ? &node
                  : option == "--trader" ? &trader
                  : option == "--entry"  ? &entry
                                         : nullptr;
    if (value == nullptr || !ReadNumber(argv[i + 1], 1, 255, *value)) return Usage();
  }
  if ((argc - 3) % 2 != 0) return Usage();
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "hostgame: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  pc::RealDos dos("MERIDUN.EXE");
  const std::string list = "MAIL\\IGM" + std::to_string(planet) + ".DAT";
  std::string list_path;
  if (dos.LinuxPath(list, list_path) != pc::dos_error::kOk) {
    std::fprintf(stderr, "hostgame: planet %ld has no IGM list (%s)\n", planet, list.c_str());
    return 1;
  }
  std::ifstream in(list_path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::vector<std::string> entries;
  for (const std::string& line : dl::SplitIgmList(bytes.str()).lines) {
    if (!line.empty()) entries.push_back(line);
  }
  if (entry > static_cast<long>(entries.size())) {
    std::fprintf(stderr, "hostgame: %s has no entry %ld\n", list.c_str(), entry);
    return 1;
  }
  // "title|program arguments"
  const std::string& line = entries[static_cast<size_t>(entry - 1)];
  const size_t bar = line.find('|');
  std::istringstream words(bar == std::string::npos ? std::string() : line.substr(bar + 1));
  std::string program;
  words >> program;
  std::vector<std::string> args;
  for (std::string word; words >> word;) args.push_back(word == "*" ? std::to_string(node) : word);
  std::string program_path;
  if (program.empty() || dos.LinuxPath(program, program_path) != pc::dos_error::kOk) {
    std::fprintf(stderr, "hostgame: the entry's program %s is not there\n", program.c_str());
    return 1;
  }
  if (!WriteSessionFile(node, trader)) {
    std::fprintf(stderr, "hostgame: INFO.%ld cannot be written\n", node);
    return 1;
  }
  std::string shown = program;
  for (const std::string& arg : args) shown += " " + arg;
  std::fprintf(stderr, "hostgame: planet %ld, node %ld: %s (%s)\n", planet, node, shown.c_str(),
               program_path.c_str());
  std::vector<char*> argv_out{program_path.data()};
  for (std::string& arg : args) argv_out.push_back(arg.data());
  argv_out.push_back(nullptr);
  execv(program_path.c_str(), argv_out.data());
  std::fprintf(stderr, "hostgame: %s cannot be run: %s\n", program_path.c_str(),
               std::strerror(errno));
  return 1;
}
