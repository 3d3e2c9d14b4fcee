// Fuzz target: any bytes as a player's mail file, read on a local session with the player
// answering every question with Enter. The file is always taken whole, and money that arrives
// never lifts the bank balance above the limit.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/ansi_colour.h"
#include "door/host_session.h"
#include "door/key_input.h"
#include "door/local_ansi.h"
#include "door/output.h"
#include "door/session_info.h"
#include "gamedata/game_files.h"
#include "gamedata/trader_file.h"
#include "mail/incoming_mail.h"
#include "platform/clock.h"
#include "platform/dos_real.h"
#include "platform/halt.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"
#include "tests/support/test_session.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kBankLimit = 1000000;

void WriteFile(const fs::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// One game directory and one machine for the whole run.
struct MailMachine {
  MailMachine() {
    char pattern[] = "/tmp/mail-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) __builtin_trap();
    dir = pattern;
    fs::current_path(dir);
    ::setenv("PC_PROGRAM_DIR", dir.c_str(), 1);
    fs::create_directory(dir / "MAIL");
    dl::TraderRecord player;
    player.SetName("Captain Vex");
    player.SetScienceOfficer("Zed");
    dl::TraderRecord other = player;
    other.SetName("Ann");
    std::string traders(reinterpret_cast<const char*>(player.bytes.data()), player.bytes.size());
    traders.append(reinterpret_cast<const char*>(other.bytes.data()), other.bytes.size());
    WriteFile(dir / "TRADER.DAT", traders.data(), traders.size());
    dos = new pc::RealDos("DOCKLOG.EXE");
    pc::Machine machine;
    machine.clock = &clock;
    machine.idle = &idle;
    machine.dos = dos;
    machine.screen = &screen;
    machine.keyboard = &keyboard;
    scope = new pc::MachineScope(machine);
    pc::SetHaltThrowsForTests(true);
    testing_support::StartTestSession({.local = true, .stacking = false});
    screen.SetWindow(pc::Window{1, 1, 80, 24});
    dl::ResetEcho();
    dl::PlayerNumber() = 1;
    dl::GameSettings().SetBankLimit(kBankLimit);
  }

  fs::path dir;
  pc::FakeClock clock{10, 0, 0};
  pc::FakeIdle idle{clock};
  pc::MemoryTextScreen screen;
  pc::FakeKeyboard keyboard;
  pc::RealDos* dos = nullptr;
  pc::MachineScope* scope = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MailMachine* machine = new MailMachine();
  WriteFile(machine->dir / "MAIL" / "MAIL1.DAT", data, size);
  fs::remove(machine->dir / "MAIL" / "MAB1.DAT");
  dl::CurrentTrader().SetBankBucks(5000);
  while (machine->keyboard.KeyWaiting()) machine->keyboard.ReadKey();
  // Enter answers yes to a reply and then ends it empty; a key for every pause.
  for (int i = 0; i < 1000; ++i) machine->keyboard.Push(pc::KeyEvent{'\r', 0});
  bool shown = false;
  try {
    shown = dl::CheckIncomingMail();
  } catch (const pc::Halted&) {
    return 0;  // the keys ran out and the watchdog ended the session
  }
  if (!shown) __builtin_trap();
  if (fs::exists(machine->dir / "MAIL" / "MAIL1.DAT")) __builtin_trap();
  if (fs::exists(machine->dir / "MAIL" / "MAT1.DAT")) __builtin_trap();
  if (fs::exists(machine->dir / "MAIL" / "TEMP1.QWT")) __builtin_trap();
  if (dl::CurrentTrader().BankBucks() > kBankLimit) __builtin_trap();
  return 0;
}
