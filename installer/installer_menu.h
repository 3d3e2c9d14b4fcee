// The installer's menu and its two actions: putting the IGM on a planet's IGM list in the
// game's MAIL directory, and taking it off again.
#pragma once

#include <cstdint>

namespace dl {

// Results of AddToPlanetList.
constexpr int kIgmAdded = 0;
constexpr int kListFull = 1;
constexpr int kAlreadyInstalled = 2;

// The whole run: DOCKLOG.DAT read, the menu until Quit, the underline cursor put back.
void RunInstaller();

// One pass of the menu: the title bar, the three choices and the action picked. False on Quit.
bool InstallerMenu();

void AskGameDirectory();
void AskPlanet();
int AddToPlanetList(int32_t planet);
void InstallIgm();
void UninstallIgm();

}  // namespace dl
