// Every line goes through ScreenWrite, which carries out the colour codes on the local screen.
#include "door/sysop_info.h"

#include <cstdint>
#include <string_view>

#include "door/box_characters.h"
#include "door/local_ansi.h"
#include "door/local_screen.h"
#include "door/node_config.h"
#include "door/session_info.h"
#include "door/setup_error.h"
#include "door/status_line.h"
#include "door/text_colour.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "util/colour_text.h"
#include "util/numbers.h"

namespace dl {

namespace {

using namespace box;
constexpr int kBoxInside = 41;
constexpr int16_t kTitleWidth = 40;
constexpr uint8_t kPromptColour = 2;
constexpr char kNodeDigitBase = '0';

// This is null until the program calls SetPlayerNameSource, and PlayerName then answers an empty
// string.
PlayerNameSource player_name_source = nullptr;

std::string PlayerName() {
  return player_name_source != nullptr ? player_name_source() : std::string();
}

// The drop file's name for this node: every x becomes the node's digit.
std::string NodeDropFile() {
  // Each x in the BBS type's drop-file name becomes the node's digit. For node 3, a name such as
  // ABCx.DAT becomes ABC3.DAT.
  std::string name(DropFileName(Session().BbsType));
  const char digit = static_cast<char>(kNodeDigitBase + Session().NodeNumber);
  for (char& c : name) {
    if (c == 'x') c = digit;
  }
  return name;
}

}  // namespace

void SetPlayerNameSource(PlayerNameSource source) {
  player_name_source = source;
}

std::vector<std::string> SystemInfoLines() {
  const SessionInfo& s = Session();
  const std::string user = s.UserFirstName.str() + " " + s.UserLastName.str();
  // Each line is colour-coded text: the label in one code, the colon in another and the value in a
  // third. ScreenWriteLine carries the codes out when the lines are shown.
  return {
      "     `9Baud rate`%: `!" + NumberText(s.BaudRate),
      "         `9Local`%: `!" + std::string(s.Local ? "TRUE" : "FALSE"),
      "      `9Graphics`%: `!" + NumberText(s.Graphics),
      "     `9Time left`%: `!" + NumberText(s.TimeLeft),
      "      `9Com Port`%: `!" + NumberText(s.ComPort),
      "          `9User`%: `!" + user,
      "     `9VESK Name`%: `!" + PlayerName(),
      "  `9Access level`%: `!" + NumberText(s.AccessLevel),
      "   `9Node number`%: `!" + NumberText(s.NodeNumber),
      "   `9Locked Baud`%: `!" +
          (s.LockedBaud == 0 ? std::string("Not Locked") : NumberText(s.LockedBaud)),
      "",
      "  `9Software    `%: `!" + std::string(BbsSoftwareName(s.BbsType)),
      "  `9Drop file   `%: `!" + NodeDropFile(),
      "  `9Drop Path   `%:`! " + s.DropPath.str(),
      "",
  };
}

void SystemInfoWindow() {
  SaveScreen();
  pc::screen().ClrScr();
  const std::string rule(kBoxInside, kLine);
  ScreenWriteLine("");
  ScreenWriteLine(std::string("`9") + kTopLeft + rule + kTopRight);
  ScreenWriteLine(std::string(1, kSide) + "`%  " + CenterText(DoorTitle().view(), kTitleWidth) +
                  "`9" + kSide);
  ScreenWriteLine(std::string(1, kBottomLeft) + rule + kBottomRight);
  ScreenWriteLine("");
  // The lines are written in the order SystemInfoLines gives them. The prompt then holds the
  // screen until a local key is pressed, and the saved screen comes back.
  for (const std::string& line : SystemInfoLines()) ScreenWriteLine(line);
  LocalMorePrompt();
  RestoreScreen();
}

void LocalMorePrompt() {
  // This sets the starting colour; the codes inside the prompt then change it as it is written.
  TextColour(kPromptColour);
  const std::string_view prompt = "  `![`9MORE`!]";
  ScreenWrite(prompt);
  // The wipe length counts only the visible characters, because the codes are stripped first. For
  // "  [MORE]", n is 8: eight backspaces, eight blanks and eight backspaces erase the prompt and
  // leave the cursor where it began.
  const size_t n = StripCodes(prompt).size();
  // The key is read from the local keyboard, so only the sysop can dismiss the prompt.
  pc::keyboard().ReadKey();
  ScreenWrite(std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b'));
}

}  // namespace dl
