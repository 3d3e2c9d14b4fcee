#include "installer/installer_menu.h"

#include <string>
#include <vector>

#include "gamedata/file_helpers.h"
#include "gamedata/share_mode.h"
#include "gamedata/shared_text.h"
#include "installer/console_io.h"
#include "installer/field_editor.h"
#include "installer/igm_list.h"
#include "installer/installer_failure.h"
#include "installer/installer_state.h"
#include "installer/whole_file.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "util/colour_text.h"
#include "util/dos_paths.h"
#include "util/error_sound.h"
#include "util/numbers.h"
#include "util/text.h"

namespace dl {

namespace {

constexpr int16_t kDirectoryWidth = 60;
constexpr int16_t kPlanetWidth = 2;
constexpr int16_t kFieldBackground = 1;
constexpr int16_t kFieldColour = 15;
constexpr int16_t kTitleWidth = 78;
constexpr const char* kGameProgram = "MERIDUN.EXE";
constexpr const char* kListLeftAlone = "The IGM list was left as it was.";

// Back to the installer's own directory (and drive) after MakePath has moved elsewhere.
void ChangeToInstallerDirectory() {
  const std::string& dir = Installer().installer_directory;
  if (StartsWithDrive(dir) && DriveNumber(dir) >= 0) {
    // the drive and directory the installer started in: still there
    (void)pc::dos().SetCurrentDrive(static_cast<uint8_t>(DriveNumber(dir)));
  }
  (void)pc::dos().ChangeDir(WithoutTrailingBackslash(dir));
}

// The shared text device keeps 64 characters of a name: a longer one would land elsewhere.
bool FitsTextDevice(std::string_view name) {
  return name.size() <= kSharedTextNameLength;
}

std::string ReadListOrEnd(const std::string& list) {
  std::string bytes;
  if (const uint16_t result = ReadWholeFile(list, bytes); result != pc::dos_error::kOk) {
    InstallerFailure("read", list, result, kListLeftAlone);
  }
  return bytes;
}

std::string MovedToBackup(const std::string& list, const std::string& backup) {
  return "The planet's IGM list is now in " + backup + "; rename it to " + list + ".";
}

// An installer stopped between taking the old list away and giving the backup its name left
// the whole new list in the backup: it becomes the list again before anything reads the list.
void RestoreListFromBackup(const std::string& list, const std::string& backup) {
  if (FileExists(list) || !FileExists(backup)) return;
  if (const uint16_t r = pc::dos().Rename(backup, list); r != pc::dos_error::kOk) {
    InstallerFailure("rename", backup, r, MovedToBackup(list, backup));
  }
}

// The list's new lines go to the backup first; only a backup completely written replaces the
// list. Without lines left, neither file stays, and no empty backup is made that could come
// back as the list.
void ReplaceList(const std::string& list, const std::string& backup,
                 const std::vector<std::string>& lines) {
  if (lines.empty()) {
    // a backup left from an earlier run: the list goes next, and its failure is reported
    (void)pc::dos().Delete(backup);
    if (const uint16_t r = pc::dos().Delete(list); r != pc::dos_error::kOk) {
      InstallerFailure("delete", list, r, kListLeftAlone);
    }
    return;
  }
  if (const uint16_t r = WriteWholeFile(backup, JoinIgmLines(lines)); r != pc::dos_error::kOk) {
    // clearing up before the failure that is reported next
    (void)pc::dos().Delete(backup);
    InstallerFailure("write", backup, r, kListLeftAlone);
  }
  if (const uint16_t r = pc::dos().Delete(list); r != pc::dos_error::kOk) {
    // clearing up before the failure that is reported next
    (void)pc::dos().Delete(backup);
    InstallerFailure("delete", list, r, kListLeftAlone);
  }
  if (const uint16_t r = pc::dos().Rename(backup, list); r != pc::dos_error::kOk) {
    InstallerFailure("rename", backup, r, MovedToBackup(list, backup));
  }
}

// Appends the entry the sharing-aware way and reads the list back to see that it is there.
void AppendEntry(const std::string& list, const std::string& backup, const IgmListText* existing,
                 const std::string& entry) {
  if (!FitsTextDevice(list)) {
    InstallerFailure("open", list, pc::dos_error::kPathNotFound,
                     "The path is too long for DOS; nothing was written.");
  }
  if (existing != nullptr && existing->ends_before_last_block) {
    // An end marker this early would hide an appended entry from every reader.
    std::vector<std::string> lines;
    if (existing->text_size > 0) lines = existing->lines;
    lines.push_back(entry);
    ReplaceList(list, backup, lines);
    return;
  }
  // A last line without its line end gets one, or the entry would join it.
  const bool needs_line_end = existing != nullptr && !existing->ends_with_line_end;
  SetLastDosError(pc::dos_error::kOk);
  // the list is read back next: that tells whether the entry is there
  (void)AppendLine(needs_line_end ? "\r\n" + entry : entry, list);
  std::string bytes;
  uint16_t result = ReadWholeFile(list, bytes);
  if (result == pc::dos_error::kOk && SplitIgmList(bytes).lines.back() == entry) return;
  if (result == pc::dos_error::kOk) result = LastDosError();
  if (result == pc::dos_error::kOk) result = pc::dos_error::kWriteFault;
  InstallerFailure("add the IGM to", list, result, "");
}

// The list's entry runs the IGM program in the installer's directory: it is put there when it is
// not there yet (a link to docklog on Linux), and the sysop is told what the entry runs.
void ProvideIgmProgram() {
  const std::string program = Installer().installer_directory + std::string(kIgmProgramName);
  std::string linux_path;
  std::string target;
  const uint16_t result = pc::dos().ProvideProgram(program, linux_path, target);
  if (result == pc::dos_error::kOk) {
    ConsolePrintLn("  `9The entry runs `!" + program + "`9:");
    ConsolePrintLn("  `9" + linux_path);
    if (target != linux_path) ConsolePrintLn("  `9-> " + target);
    return;
  }
  if (result == pc::dos_error::kInvalidFunction) return;  // a machine that needs nothing put
  ConsolePrintLn("  `4" + program + " could not be put there (error " + NumberText(result) +
                 "); the host game cannot start the IGM until it is.");
}

}  // namespace

void AskGameDirectory() {
  InstallerState& state = Installer();
  ConsolePrintLn("`\\`\\  `9Please specify which directory `!MERIDUN.EXE`9 is in.");
  ConsolePrint("  Directory : `%");
  const std::string answer =
      EditField(0, 0, kDirectoryWidth, kFieldBackground, kFieldColour, state.game_directory);
  state.game_directory = std::string(CutText(WithTrailingBackslash(UpperCase(answer))));
  ConsolePrintLn("`\\");
  if (!FileExists(state.game_directory + kGameProgram)) {
    ConsolePrintLn("  `%** `bCANNOT LOCATE `!MERIDUN.EXE `bIN THAT DIR `%**`\\");
    ErrorSound();
    ConsoleMorePrompt();
    return;
  }
  ConsolePrintLn("  `%** `!DIR IS GOOD `%**");
  const std::string mail = state.game_directory + "MAIL";
  // A probe name too long for the text device is left to the list's own check.
  if (FitsTextDevice(mail + "\\TEST.TST") && !DirectoryUsable(mail)) {
    ConsolePrintLn("`\\  `2Creating MAIL dir.");
    MakePath(mail);
    ChangeToInstallerDirectory();
  }
}

void AskPlanet() {
  InstallerState& state = Installer();
  ConsolePrint("`\\  `9Which planet `!#`9 my friend? (`!0 to abort`9) : `%");
  const int32_t planet =
      EditNumber(0, 0, kPlanetWidth, kFieldBackground, kFieldColour, state.current_planet);
  if (planet >= 0 && planet <= 255) state.current_planet = static_cast<uint8_t>(planet);
  ConsolePrintLn("");
}

int AddToPlanetList(int32_t planet) {
  const std::string list = IgmListName(Installer().game_directory, planet, ".DAT");
  const std::string backup = IgmListName(Installer().game_directory, planet, ".BAK");
  RestoreListFromBackup(list, backup);
  IgmListText existing;
  const bool exists = FileExists(list);
  if (exists) {
    existing = SplitIgmList(ReadListOrEnd(list));
    for (const std::string& line : existing.lines) {
      if (IsThisIgm(line)) {
        ConsolePrintLn(
            "`\\  `bERROR`%: An IGM with this name is already installed on this planet.`\\");
        ConsoleMorePrompt();
        return kAlreadyInstalled;
      }
    }
    if (existing.lines.size() >= static_cast<size_t>(kMaxIgmsPerPlanet)) {
      ConsolePrintLn("`\\  `4One small problem.  `9You already have five IGM's on");
      ConsolePrintLn("  this planet.  You'll have to pick another.`\\");
      ConsoleMorePrompt();
      return kListFull;
    }
  }
  AppendEntry(list, backup, exists ? &existing : nullptr,
              IgmEntry(Installer().installer_directory));
  return kIgmAdded;
}

void InstallIgm() {
  InstallerState& state = Installer();
  AskGameDirectory();
  ConsolePrintLn("`\\  `9Is it ok to install this IGM to planet #`%" +
                 CommaNumber(state.current_planet) + "`9?");
  ConsolePrintLn("`\\  `9(`!Y`9)es!`\\  (`!D`9)ifferent Planet!");
  ConsolePrint("`\\  `9Your choice.  [`!Y`9] `%: ");
  char choice = ConsoleChoice("YD");
  ConsolePrintLn("");
  while (true) {
    if (choice == 'D') AskPlanet();
    if (state.current_planet == 0) return;
    const int result = AddToPlanetList(state.current_planet);
    if (result == kListFull) {
      choice = 'D';
      continue;
    }
    if (result == kAlreadyInstalled) return;
    break;
  }
  SaveSettings();
  ConsolePrintLn("`\\  `%WORLD INSTALLED.");
  ProvideIgmProgram();
  ConsolePrintLn("`\\  `9To try this IGM, play Meridun: VESK and go to planet #`%" +
                 CommaNumber(state.current_planet) + "`9.`\\  You should see a new option.`\\");
  ConsoleMorePrompt();
}

void UninstallIgm() {
  InstallerState& state = Installer();
  ConsolePrint("`4Uninstalling this IGM.");
  AskGameDirectory();
  ConsolePrintLn("`\\  `9Which planet do you want to take this IGM off of?  Hit ENTER for");
  ConsolePrintLn("  the planet you installed it on.");
  AskPlanet();
  const std::string list = IgmListName(state.game_directory, state.current_planet, ".DAT");
  const std::string backup = IgmListName(state.game_directory, state.current_planet, ".BAK");
  ConsolePrintLn("");
  RestoreListFromBackup(list, backup);
  if (!FileExists(list)) {
    ConsolePrintLn("  `bERROR: `%There are no IGM's installed on that planet.`\\");
    ConsoleMorePrompt();
    return;
  }
  const IgmListText text = SplitIgmList(ReadListOrEnd(list));
  std::vector<std::string> kept;
  int removed = 0;
  for (const std::string& line : text.lines) {
    if (IsThisIgm(line)) {
      ConsolePrintLn("  `%** `9Found a copy and removed it `%**");
      ++removed;
    } else {
      kept.push_back(line);
    }
  }
  // A list without the entry stays exactly as it is.
  if (removed > 0) ReplaceList(list, backup, kept);
  if (removed == 0) {
    ConsolePrintLn("`\\  `bERROR `%: `9Sorry bud, that IGM is not installed on this planet.");
  }
  ConsolePrintLn("");
  ConsoleMorePrompt();
}

bool InstallerMenu() {
  ConsolePrintLn("`r0`c`r1" + CenterText(" `%Docklog  Installer & Such  ", kTitleWidth) + "`r0`\\");
  ConsolePrintLn("  `9(`!I`9)install `%D`9o`1ck`%l`9o`1g");
  ConsolePrintLn("  `9(`!U`9)ninstall `%D`9o`1ck`%l`9o`1g");
  ConsolePrintLn("  `9(`!Q`9)uit`\\");
  ConsolePrint("  Yes master? [`!I`9] : `%");
  switch (ConsoleChoice("IUQ")) {
    case 'I':
      InstallIgm();
      return true;
    case 'U':
      UninstallIgm();
      return true;
    default:
      return false;
  }
}

void RunInstaller() {
  StartInstaller();
  while (InstallerMenu()) {
  }
  ConsolePrintLn("`\\`\\  `9Buh-bye.");
  ConsolePrintLn("");
  UnderlineCursorShape();
}

}  // namespace dl
