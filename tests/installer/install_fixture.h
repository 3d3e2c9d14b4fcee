// Install and uninstall on real files: a temporary installer directory holding a game
// directory GAME with its MERIDUN.EXE, the console of scripted keys, halts that throw.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "installer/igm_list.h"
#include "installer/installer_state.h"
#include "platform/halt.h"
#include "tests/installer/installer_console.h"
#include "tests/support/temp_game_dir.h"
#include "util/text.h"

namespace dl {

// A game directory GAME inside the installer's own directory, on real files.
class Install : public ::testing::Test {
 protected:
  Install() : dir_(console_.Pieces(), "DOCKCFG.EXE") {
    pc::ClearExitProcsForTests();
    ResetInstallerStateForTests();
    dir_.WriteFile("GAME/MERIDUN.EXE", "MZ");
    StartInstaller();
  }

  // The DOS form of a directory inside the temporary one, ending with a backslash.
  std::string Dos(std::string_view name = "") const {
    std::string path = "C:" + dir_.path() + "/" + std::string(name);
    for (char& c : path) c = c == '/' ? '\\' : c;
    path = UpperCase(path);
    if (path.back() != '\\') path += '\\';
    return path;
  }
  std::string Game() const { return Dos("GAME"); }
  std::string Entry() const { return IgmEntry(Installer().installer_directory); }
  // A list's text with each # standing for the entry.
  std::string WithEntry(std::string text) const {
    for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at)) {
      text.replace(at, 1, Entry());
      at += Entry().size();
    }
    return text;
  }
  std::optional<std::string> List(int planet = 2, const char* ext = "DAT") const {
    return dir_.ReadFile("GAME/MAIL/IGM" + std::to_string(planet) + "." + ext);
  }
  void PutList(std::string_view bytes, int planet = 2) const {
    dir_.WriteFile("GAME/MAIL/IGM" + std::to_string(planet) + ".DAT", bytes);
  }
  // The keys of the directory question: the game directory typed in lower case.
  ScriptedKeyboard& TypeGame() { return console_.keys.Type(dl_lower(Game()) + "\r"); }
  static std::string dl_lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  InstallerConsole console_;
  pc::TempGameDir dir_;
};

}  // namespace dl
