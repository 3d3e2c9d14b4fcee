#include "gamedata/game_files.h"

#include "gamedata/error_log.h"
#include "gamedata/file_helpers.h"
#include "gamedata/messages.h"
#include "gamedata/record_file.h"
#include "gamedata/share_mode.h"
#include "gamedata/sharing_retry.h"
#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace dl {

namespace {

GameRecord game_settings;
bool game_settings_loaded = false;

[[noreturn]] void CloseAndHalt(pc::DosHandle handle, int code) {
  // ending anyway; the file was only read
  (void)pc::dos().Close(handle);
  pc::Halt(code);
}

// One SHIP.DAT step under the guard: tried again at once until it works; the guard ends the
// program once it has failed for too long.
template <typename Step>
void GuardedStep(Step step) {
  WriteErrorLog(0, 0, kShipFileTitle);
  while (!WriteErrorLog(kShipCheckLimitCs, step(), kShipFileTitle)) pc::idle().Pause();
}

}  // namespace

GameRecord& GameSettings() {
  return game_settings;
}

bool GameSettingsLoaded() {
  return game_settings_loaded;
}

void SetGameSettingsLoaded(bool loaded) {
  game_settings_loaded = loaded;
}

GameLoad LoadGameSettings() {
  if (!FileExists(kGameFileName)) return GameLoad::kMissing;
  SetShareMode(ReadDenyWrite);
  pc::DosHandle handle = pc::kNoHandle;
  if (SharingRetryAnyError([&] { return OpenRecordFile(kGameFileName, handle); }) !=
      pc::dos_error::kOk) {
    // It was there a moment ago; without its record the game cannot go on.
    ShowCallerLine("An error occurred opening GAME.DAT!");
    ShowCallerLine("Halting!");
    pc::Halt(0);
  }
  GameRecord record;
  if (SharingRetryAnyError([&] {
        return ReadRecord(handle, 0, kGameRecordSize, record.bytes.data());
      }) != pc::dos_error::kOk) {
    ShowCallerLine("An error occurred reading GAME.DAT!");
    ShowCallerLine("Halting!!!");
    CloseAndHalt(handle, 0);
  }
  // closing a file only read: nothing to lose
  (void)pc::dos().Close(handle);
  game_settings = record;
  game_settings_loaded = true;
  return GameLoad::kLoaded;
}

void LoadShipFile() {
  SetShareMode(ReadDenyWrite);
  pc::DosHandle handle = pc::kNoHandle;
  GuardedStep([&] { return OpenRecordFile(kShipFileName, handle); });
  uint32_t position = 0;
  GuardedStep([&] { return pc::dos().Seek(handle, 0, pc::SeekOrigin::kEnd, position); });
  GuardedStep([&] { return pc::dos().Seek(handle, 0, pc::SeekOrigin::kEnd, position); });
  // closing a file only read: nothing to lose
  (void)pc::dos().Close(handle);
}

void ScanPlanetFile() {
  SetShareMode(ReadDenyWrite);
  pc::DosHandle handle = pc::kNoHandle;
  if (SharingRetry([&] { return OpenRecordFile(kPlanetFileName, handle); }) != pc::dos_error::kOk) {
    ShowCallerLine("MERIDUN.DAT not found!");
    ShowCallerLine("Halting!");
    pc::Halt(0);
  }
  const uint32_t file_bytes = RecordFileBytes(handle);
  const uint32_t records = file_bytes / kPlanetRecordSize;
  ReportPartialTail(kPlanetFileName, file_bytes, kPlanetRecordSize);
  std::array<uint8_t, kPlanetRecordSize> planet{};
  // An empty file still gets one read, which fails: the file must hold at least one planet.
  // Bytes after the last whole planet are no planet and are not read.
  for (uint32_t n = 1;; ++n) {
    if (SharingRetry([&] { return ReadRecord(handle, n - 1, kPlanetRecordSize, planet.data()); }) !=
        pc::dos_error::kOk) {
      ShowCallerLine("An error occurred reading MERIDUN.DAT!");
      ShowCallerLine("Halting!!!");
      CloseAndHalt(handle, 0);
    }
    if (n >= records) break;
  }
  // closing a file only read: nothing to lose
  (void)pc::dos().Close(handle);
}

}  // namespace dl
