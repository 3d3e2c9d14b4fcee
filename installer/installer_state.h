// The installer's memory: its own directory, the game directory and planet last chosen, and
// DOCKLOG.DAT, which keeps the last two from one run to the next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

constexpr std::string_view kInstallerProgramName = "DOCKCFG.EXE";
constexpr std::string_view kSettingsFileName = "DOCKLOG.DAT";
constexpr uint8_t kDefaultPlanet = 2;

struct InstallerState {
  std::string installer_directory;  // ends with a backslash; DOCKLOG.EXE lies here
  std::string game_directory;       // upper case, ending with a backslash, once entered
  uint8_t current_planet = kDefaultPlanet;
};

InstallerState& Installer();

// The installer's state as at load: Installer(), and console_io's insert mode (on) and the scan
// code an extended key still owed (none).
void ResetInstallerStateForTests();

// Line 1 the game directory (cut at 255), line 2 the planet. A planet line that is no number
// from 0 to 255 keeps the planet as it was; a missing line keeps its value too.
void ParseSettings(std::string_view bytes, InstallerState& state);
std::string SettingsText(const InstallerState& state);

// The start of a run: the installer's directory, then DOCKLOG.DAT when it is there. A file
// that is there but cannot be read ends the installer.
void StartInstaller();

// Writes DOCKLOG.DAT afresh; a failure ends the installer.
void SaveSettings();

std::string SettingsPath();

}  // namespace dl
