// Prints what the sharing-aware DOS file layer costs: an open and close of a record file, one
// 689-byte record read inside the sharing retry, and one appended line of the shared text
// device, each timed over many rounds in a temporary directory.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gamedata/share_mode.h"
#include "gamedata/shared_text.h"
#include "gamedata/sharing_retry.h"
#include "platform/clock.h"
#include "platform/dos_real.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace {

template <typename Step>
void Measure(const char* what, int rounds, Step step) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) step();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-44s %8.2f us  (%d rounds)\n", what, seconds * 1e6 / rounds, rounds);
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "dosbench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  fs::current_path(dir);
  {
    pc::RealClock clock;
    pc::RealIdle idle;
    pc::RealDos dos("BENCH.EXE");
    pc::Machine machine;
    machine.clock = &clock;
    machine.idle = &idle;
    machine.dos = &dos;
    pc::MachineScope scope(machine);

    pc::DosHandle handle = pc::kNoHandle;
    // timing only, in a scratch directory this run just made
    (void)dos.Create("TRADER.DAT", 0, handle);
    const std::string records(689 * 100, 'r');
    uint16_t done = 0;
    for (size_t at = 0; at < records.size(); at += 689)
      (void)dos.Write(handle, records.data() + at, 689, done);
    (void)dos.Close(handle);

    Measure("open + close, ReadDenyWrite", 20000, [&] {
      dl::SetShareMode(dl::ReadDenyWrite);
      dl::OpenWithShareMode("trader.dat", handle);
      // timing only, in a scratch directory this run just made
      (void)dos.Close(handle);
    });
    dl::SetShareMode(dl::ReadDenyNone);
    dl::OpenWithShareMode("TRADER.DAT", handle);
    uint8_t record[689] = {};
    int index = 0;
    Measure("record read inside SharingRetry", 20000, [&] {
      dl::SharingRetry([&] {
        uint32_t position = 0;
        // timing only, in a scratch directory this run just made
        (void)dos.Seek(handle, (index++ % 100) * 689, pc::SeekOrigin::kStart, position);
        return dos.Read(handle, record, sizeof record, done);
      });
    });
    (void)dos.Close(handle);
    Measure("appended line (open, write, close)", 5000, [&] {
      dl::SharedTextFile file;
      dl::AssignShared(file, "ERROR.LOG");
      // timing only, in a scratch directory this run just made
      (void)dl::Append(file);
      (void)dl::WriteLn(file, "12/12/26 14:00:00 SHIP.DAT: access denied");
      (void)dl::Close(file);
    });
    std::printf("%-44s %8ju bytes\n", "error log after the appends",
                static_cast<uintmax_t>(fs::file_size("ERROR.LOG")));
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return 0;
}
