/*
 * Keeps one InstallerState for the whole run and moves its game directory and planet to and from
 * DOCKLOG.DAT in the installer's own directory. StartInstaller must come first: it fills
 * installer_directory, which SettingsPath builds on, sets the defaults, then lays the file's
 * values over them when the file is there. SaveSettings writes the two values back as two
 * CRLF-ended lines.
 */
#include "installer/installer_state.h"

#include "gamedata/file_helpers.h"
#include "installer/console_io.h"
#include "installer/igm_list.h"
#include "installer/installer_failure.h"
#include "installer/whole_file.h"
#include "util/dos_paths.h"
#include "util/numbers.h"
#include "util/text.h"

namespace dl {

namespace {

InstallerState state;

// A planet number: digits only, blanks around them allowed, 0 to 255.
bool PlanetValue(std::string_view line, uint8_t& planet) {
  // Blanks on both sides are dropped, and more than three characters is refused before the loop,
  // so value stays small: " 042 " becomes "042" and then 42.
  const std::string text = TrimLeft(TrimTrailing(line));
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 255) return false;
  planet = static_cast<uint8_t>(value);
  return true;
}

}  // namespace

InstallerState& Installer() {
  return state;
}

void ResetInstallerStateForTests() {
  state = InstallerState{};
  InsertMode() = true;
  ForgetPendingScan();
}

void ParseSettings(std::string_view bytes, InstallerState& settings) {
  const IgmListText text = SplitIgmList(bytes);
  settings.game_directory = std::string(CutText(text.lines[0]));
  // The result is ignored, so a bad or out-of-range planet line leaves current_planet as it was.
  if (text.lines.size() > 1) PlanetValue(text.lines[1], settings.current_planet);
}

std::string SettingsText(const InstallerState& settings) {
  return settings.game_directory + "\r\n" + NumberText(settings.current_planet) + "\r\n";
}

std::string SettingsPath() {
  return state.installer_directory + std::string(kSettingsFileName);
}

void StartInstaller() {
  state.installer_directory = ProgramDirectory(kInstallerProgramName);
  state.game_directory = state.installer_directory;
  state.current_planet = kDefaultPlanet;
  InsertMode() = true;
  ForgetPendingScan();
  // A missing file is no error: the defaults set above stand.
  if (!FileExists(SettingsPath())) return;
  std::string bytes;
  if (const uint16_t result = ReadWholeFile(SettingsPath(), bytes); result != 0) {
    InstallerFailure("read", SettingsPath(), result, "");
  }
  ParseSettings(bytes, state);
}

void SaveSettings() {
  if (const uint16_t result = WriteWholeFile(SettingsPath(), SettingsText(state)); result != 0) {
    InstallerFailure("write", SettingsPath(), result,
                     "The IGM is on the planet's list; only the defaults for the next run were "
                     "not kept.");
  }
}

}  // namespace dl
