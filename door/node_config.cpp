// Words are split at the space character only: a tab belongs to the word it stands in, as the
// host game's configuration program writes and reads these files.
#include "door/node_config.h"

#include <array>

#include "door/command_line.h"
#include "door/session_start_text.h"
#include "door/setup_error.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "util/dos_paths.h"
#include "util/numbers.h"
#include "util/text.h"

namespace dl {

namespace {

// Every word is cut to this length before it is compared or stored.
constexpr size_t kWordCapacity = 80;

// One row per BBS type code, indexed by the code.
struct BbsType {
  std::string_view software;
  std::string_view drop_file;
};

constexpr std::array<BbsType, kBbsTypeCount> kBbsTypes = {{
    {"Maint", "n/a"},
    {"Local", "n/a"},
    {"Sysop", "n/a"},
    {"QBBS", "DORINFOx.DEF"},
    {"PCBoard 12", "PCBOARD.SYS"},
    {"WWIV", "CHAIN.TXT"},
    {"PCBoard 15", "PCBOARD.SYS"},
    {"RBBS 16+", "DORINFOx.DEF"},
    {"Phoenix", "INFO.BBS"},
    {"Wildcat", "CALLINFO.BBS"},
    {"PCBoard 14", "PCBOARD.SYS"},
    {"DOORSYS", "DOOR.SYS"},
    {"Spitfire", "SFDOORS.DAT"},
    {"2am-bbs", "JUMPER.DAT"},
    {"TriBBS", "TRIBBS.SYS"},
}};

// The values BBSTYPE accepts; codes 0 and 2 cannot be chosen.
struct BbsTypeWord {
  std::string_view word;
  uint8_t code;
};
// "WC30" and "DOORSYS" both give 11, so the 14 words name 12 codes.
constexpr std::array<BbsTypeWord, 14> kBbsTypeWords = {{
    {"LOCAL", 1},
    {"QBBS", 3},
    {"PCBOARD12", 4},
    {"WWIV", 5},
    {"PCBOARD15", 6},
    {"RBBS16+", 7},
    {"PHOENIX", 8},
    {"WILDCAT", 9},
    {"PCBOARD14", 10},
    {"WC30", 11},
    {"DOORSYS", 11},
    {"SPITFIRE", 12},
    {"2AM-BBS", 13},
    {"TRIBBS", 14},
}};

std::string_view SkipBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // A line of blanks only gives an empty view.
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Drops the characters up to the first blank, then the blanks after it.
std::string_view SkipWord(std::string_view text) {
  const size_t blank = text.find(' ');
  // A word with no blank after it is the last one, so nothing remains.
  return blank == std::string_view::npos ? std::string_view() : SkipBlanks(text.substr(blank));
}

std::string Cut(std::string text) {
  if (text.size() > kWordCapacity) text.resize(kWordCapacity);
  return text;
}

int32_t NumberOrZero(std::string_view text) {
  int32_t value = 0;
  // Value starts at 0 and the conversion's own answer is ignored.
  IntegerTextValue(text, value);
  return value;
}

std::string WithBackslash(std::string path) {
  // An empty path becomes a lone backslash.
  if (path.empty() || path.back() != '\\') path.push_back('\\');
  return path;
}

}  // namespace

std::string_view BbsSoftwareName(uint8_t code) {
  // A code at or past kBbsTypeCount gives an empty view instead of indexing past the table.
  return code < kBbsTypeCount ? kBbsTypes[code].software : std::string_view();
}

std::string_view DropFileName(uint8_t code) {
  return code < kBbsTypeCount ? kBbsTypes[code].drop_file : std::string_view();
}

std::string ConfigWord(std::string_view line, int n) {
  std::string_view rest = SkipBlanks(line);
  // Example: ConfigWord("  comport 2", 2) skips the leading blanks, drops "comport" and its blank,
  // and answers "2".
  for (int i = 1; i < n; ++i) rest = SkipWord(rest);
  // When no blank follows, find gives npos and substr keeps the rest whole.
  return UpperCase(rest.substr(0, rest.find(' ')));
}

std::string ConfigRest(std::string_view line) {
  // Example: " BBSNAME My Board  " gives "My Board" with its case kept.
  std::string_view rest = SkipWord(SkipBlanks(line));
  const size_t last = rest.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view()
                                                    : rest.substr(0, last + 1));
}

int ConfigWordCount(std::string_view line) {
  // A ";" first or second, as in " ;note", marks a comment. Only words 1 to 3 are counted, so a
  // longer line still counts 3.
  if (line.empty() || line[0] == ';' || (line.size() > 1 && line[1] == ';')) return 0;
  int count = 0;
  for (int n = 1; n <= 3; ++n) {
    if (!ConfigWord(line, n).empty()) ++count;
  }
  return count;
}

bool ApplyNodeConfigLine(std::string_view line, SessionInfo& session, std::string& error_text) {
  // Blank and comment lines are accepted and change nothing.
  if (ConfigWordCount(line) == 0) return true;
  const std::string keyword = Cut(ConfigWord(line, 1));
  const std::string v2 = Cut(ConfigWord(line, 2));
  const std::string v3 = Cut(ConfigWord(line, 3));

  if (keyword == "COLOR") {
    session.ColourOn = true;
  } else if (keyword == "MONO") {
    session.ColourOn = false;
  } else if (keyword == "BBSTYPE") {
    for (const BbsTypeWord& type : kBbsTypeWords) {
      // The first matching word sets the code and ends the line at once.
      if (type.word == v2) {
        session.BbsType = type.code;
        return true;
      }
    }
    // The error text carries the value as compared: upper-cased and cut to 80 characters.
    error_text = "Invalid parameter :" + v2;
    return false;
  } else if (keyword == "STATUS") {
    if (v2 != "ON" && v2 != "OFF") {
      error_text = "Invalid parameter :" + v2;
      return false;
    }
    session.StatusLineOn = v2 == "ON";
  } else if (keyword == "BBSDROP") {
    // An empty BBSDROP value stores a lone backslash.
    session.DropPath.Assign(WithBackslash(v2));
  } else if (keyword == "FOSSIL") {
    session.UseFossil = true;
  } else if (keyword == "XFOSSIL") {
    session.UseFossil = true;
    session.FossilPreset = true;
  } else if (keyword == "NORESET") {
    session.KeepDriverPorts = true;
  } else if (keyword == "NOOPEN") {
    session.KeepPortSettings = true;
  } else if (keyword == "STATFORE") {
    session.StatusFore = static_cast<uint8_t>(NumberOrZero(v2));
  } else if (keyword == "STATBACK") {
    session.StatusBack = static_cast<uint8_t>(NumberOrZero(v2));
  } else if (keyword == "COMPORT") {
    session.ComPort = static_cast<uint8_t>(NumberOrZero(v2));
  } else if (keyword == "LOCKBAUD") {
    session.LockedBaud = NumberOrZero(v2);
  } else if (keyword.size() == 5 && keyword.starts_with("PORT") && keyword[4] >= '1' &&
             keyword[4] <= '4') {
    // Only PORT1 to PORT4 reach here; the digit minus '1' gives index 0 to 3.
    const size_t port = static_cast<size_t>(keyword[4] - '1');
    // The base address is converted with "$" put in front of it; the IRQ in v3 is converted as it
    // stands.
    session.PortBase[port] = static_cast<uint16_t>(NumberOrZero("$" + v2));
    session.PortIrq[port] = static_cast<uint8_t>(NumberOrZero(v3));
  }
  // SYSOPFIRST, SYSOPLAST, BBSNAME, PAUSECODE, MAXTIME, ALLNODES, COLOR1 and every unknown
  // keyword are taken without effect: the session learns nothing from them.
  return true;
}

std::string NodeConfigFileName() {
  return ProgramDirectory(ProgramName().view()) + "NODE" + NumberText(Session().NodeNumber) +
         ".DAT";
}

void ReadNodeConfig() {
  SessionInfo& session = Session();
  // The defaults come first, then the command line, then the file, so each later source overrides
  // the earlier ones.
  session.LockedBaud = 0;
  session.ColourOn = true;
  session.BbsType = 1;
  session.StatusLineOn = false;
  session.UseFossil = false;

  ParseCommandLine();

  // Node 0 means no node was given, and no file is read.
  if (session.NodeNumber != 0) {
    const std::string name = NodeConfigFileName();
    pc::DosHandle handle = pc::kNoHandle;
    if (pc::dos().Open(name, pc::open_mode::kRead | pc::open_mode::kCompat, handle) != 0) {
      // SetupError ends the program, so everything below runs only with an open handle.
      SetupError("Configuration file, " + name + ", is missing!");
    }
    StartupTextFile file([handle](char* buffer, uint16_t count, uint16_t& done) {
      return pc::dos().Read(handle, buffer, count, done);
    });
    std::string line;
    std::string error_text;
    bool applied = true;
    // Reading stops at the first rejected line; the lines after it are not applied.
    while (applied && !file.Eof()) {
      if (!file.ReadLine(line)) {
        // ending anyway; the file was only read
        (void)pc::dos().Close(handle);
        RuntimeError(kDiskReadError);
      }
      applied = ApplyNodeConfigLine(line, session, error_text);
    }
    // An error left after the loop ends the program just as a failed ReadLine does.
    if (file.LastError() != 0) {
      // ending anyway; the file was only read
      (void)pc::dos().Close(handle);
      RuntimeError(kDiskReadError);
    }
    // closing a file only read: nothing to lose
    (void)pc::dos().Close(handle);
    // The bad value is reported only once the handle is closed.
    if (!applied) SetupError(error_text);
  }

  // /L is applied after the file, so a local switch wins over whatever the file set.
  if (LocalSwitchPending()) session.Local = true;
}

}  // namespace dl
