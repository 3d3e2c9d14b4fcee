#include "gamedata/trader_file.h"

#include "gamedata/messages.h"
#include "gamedata/record_file.h"
#include "gamedata/share_mode.h"
#include "gamedata/sharing_retry.h"
#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/machine.h"

namespace dl {

namespace {

constexpr uint16_t kRecordSize = static_cast<uint16_t>(kTraderRecordSize);

TraderRecord current_trader;
TraderIndexTable trader_index;
int16_t trader_count = 0;

uint16_t OpenTraderFile(pc::DosHandle& handle) {
  return SharingRetry([&] { return OpenRecordFile(kTraderFileName, handle); });
}

// Only whole records already in the file are overwritten: the file never grows here.
uint16_t WriteHeldTrader(pc::DosHandle handle, int16_t n, const TraderRecord& record,
                         const BeforeTraderWrite& before) {
  const uint32_t records = RecordFileBytes(handle) / kTraderRecordSize;
  const bool in_file = n >= 1 && static_cast<uint32_t>(n) <= records;
  if (!in_file) return kDiskWriteError;
  if (before) {
    if (const uint16_t r = before(); r != pc::dos_error::kOk) return r;
  }
  return SharingRetry([&] {
    return WriteRecord(handle, static_cast<uint32_t>(n - 1), kRecordSize, record.bytes.data());
  });
}

[[noreturn]] void CloseAndHalt(pc::DosHandle handle, int code) {
  // ending anyway; the failure is told already
  (void)pc::dos().Close(handle);
  pc::Halt(code);
}

}  // namespace

TraderRecord& CurrentTrader() {
  return current_trader;
}
TraderIndexTable& TraderIndex() {
  return trader_index;
}
int16_t& TraderCount() {
  return trader_count;
}

void LoadTrader(int16_t n) {
  SetShareMode(ReadDenyWrite);
  pc::DosHandle handle = pc::kNoHandle;
  if (OpenTraderFile(handle) != pc::dos_error::kOk) {
    ShowLocalLine("TRADER.DAT not found!");
    ShowLocalLine("Halting!");
    pc::Halt(1);
  }
  // Read aside first: a record read half would otherwise be saved over the player on the way
  // out.
  TraderRecord record;
  const uint16_t result = n < 1 ? kDiskReadError : SharingRetry([&] {
    return ReadRecord(handle, static_cast<uint32_t>(n - 1), kRecordSize, record.bytes.data());
  });
  if (result != pc::dos_error::kOk) {
    ShowLocalLine("An error occurred reading TRADER.DAT!");
    ShowLocalLine("Halting!!!");
    CloseAndHalt(handle, 0);
  }
  current_trader = record;
  // closing a file only read: nothing to lose
  (void)pc::dos().Close(handle);
}

uint16_t ReadTraderAside(int16_t n, TraderRecord& record) {
  SetShareMode(ReadDenyNone);
  pc::DosHandle handle = pc::kNoHandle;
  if (const uint16_t opened = OpenTraderFile(handle); opened != pc::dos_error::kOk) return opened;
  const uint16_t result = n < 1 ? kDiskReadError : SharingRetry([&] {
    return ReadRecord(handle, static_cast<uint32_t>(n - 1), kRecordSize, record.bytes.data());
  });
  // closing a file only read: nothing to lose
  (void)pc::dos().Close(handle);
  return result;
}

uint16_t SaveTraderAfter(int16_t n, const TraderRecord& record, const BeforeTraderWrite& before) {
  SetShareMode(WriteDenyAll);
  pc::DosHandle handle = pc::kNoHandle;
  if (const uint16_t opened = OpenTraderFile(handle); opened != pc::dos_error::kOk) return opened;
  const uint16_t result = WriteHeldTrader(handle, n, record, before);
  // the record is written through (no buffer): the close adds nothing to lose
  (void)pc::dos().Close(handle);
  return result;
}

void SaveTrader(int16_t n) {
  SetShareMode(WriteDenyAll);
  pc::DosHandle handle = pc::kNoHandle;
  if (OpenTraderFile(handle) != pc::dos_error::kOk) {
    ShowCallerLine("TRADER.DAT not found!");
    ShowCallerLine("Halting!");
    pc::Halt(1);
  }
  const uint16_t result = WriteHeldTrader(handle, n, current_trader, nullptr);
  if (result != pc::dos_error::kOk) {
    ShowCallerLine("An error occurred writing TRADER.DAT!");
    ShowCallerLine("Halting!!!");
    CloseAndHalt(handle, 0);
  }
  // the record is written through (no buffer): the close adds nothing to lose
  (void)pc::dos().Close(handle);
}

void BuildTraderIndex(int16_t player_number) {
  if (player_number != 0) SaveTrader(player_number);
  SetShareMode(ReadDenyNone);
  pc::DosHandle handle = pc::kNoHandle;
  if (OpenTraderFile(handle) != pc::dos_error::kOk) {
    ShowCallerLine("TRADER.DAT not found!");
    ShowCallerLine("Halting!");
    pc::Halt(0);
  }
  const uint32_t file_bytes = RecordFileBytes(handle);
  // Only whole records are traders: bytes after the last one (a torn copy) are no record, and
  // they are left as they are.
  const uint32_t records = file_bytes / kTraderRecordSize;
  ReportPartialTail(kTraderFileName, file_bytes, kTraderRecordSize);
  trader_index = TraderIndexTable{};
  TraderRecord scan;
  int16_t n = 1;
  for (;;) {
    const uint16_t result = SharingRetry([&] {
      return ReadRecord(handle, static_cast<uint32_t>(n - 1), kRecordSize, scan.bytes.data());
    });
    if (result != pc::dos_error::kOk) {
      ShowCallerLine("An error occurred reading TRADER.DAT!");
      ShowCallerLine("Halting!!!");
      CloseAndHalt(handle, 0);
    }
    trader_index[n - 1] = TraderIndexEntry{scan.Name(), scan.Dead()};
    // The index has room for 200 traders; records after them are not read.
    if (n == kTraderIndexSize) break;
    if (uint32_t{static_cast<uint16_t>(n)} >= records) break;
    ++n;
  }
  // closing a file only read: nothing to lose
  (void)pc::dos().Close(handle);
  trader_count = n;
}

}  // namespace dl
