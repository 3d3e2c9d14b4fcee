// mkgame <dir> [--traders N] [--planets N] [--ships N] [--bank-limit N] [--remote]
// Writes a sample host-game directory; the same options always write the same bytes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/mkgame/sample_game.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: mkgame <dir> [--traders N] [--planets N] [--ships N] [--bank-limit N] "
               "[--remote]\n");
  return 2;
}

// Accepts text only when strtol reads it to its end as a decimal inside low..high; empty text
// fails because end stays at text. For example, "12x" fails, and "-3" fails with low 0.
bool ReadCount(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  mkgame::SampleOptions options;
  std::string directory;
  // Options and the one directory may come in any order; a second non-option argument is a usage
  // error.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    long value = 0;
    if (arg == "--remote") {
      options.remote = true;
    } else if (arg.starts_with("--")) {
      // Every option but --remote takes a value, so an option at the end without one is a usage
      // error.
      if (i + 1 >= argc) return Usage();
      const char* text = argv[++i];
      if (arg == "--traders" && ReadCount(text, 1, 1000, value)) {
        options.traders = static_cast<int>(value);
      } else if (arg == "--planets" && ReadCount(text, 0, 1000, value)) {
        options.planets = static_cast<int>(value);
      } else if (arg == "--ships" && ReadCount(text, 0, 1000, value)) {
        options.ships = static_cast<int>(value);
      } else if (arg == "--bank-limit" && ReadCount(text, -2147483647L - 1, 2147483647L, value)) {
        options.bank_limit = static_cast<int32_t>(value);
      } else {
        // An unknown option and a value that is out of range or not a number both end here.
        return Usage();
      }
    } else if (directory.empty()) {
      directory = arg;
    } else {
      return Usage();
    }
  }
  if (directory.empty()) return Usage();
  std::string error;
  if (!mkgame::WriteSampleGame(directory, options, error)) {
    std::fprintf(stderr, "mkgame: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
