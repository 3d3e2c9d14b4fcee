#include "gamedata/file_helpers.h"

#include "gamedata/share_mode.h"
#include "gamedata/shared_text.h"
#include "gamedata/sharing_retry.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace dl {

bool FileExists(std::string_view name) {
  SetShareMode(ReadDenyNone);
  pc::DosHandle handle = pc::kNoHandle;
  if (OpenWithShareMode(name, handle) != pc::dos_error::kOk) return false;
  // closing a file only opened to look: nothing to lose
  (void)pc::dos().Close(handle);
  return true;
}

bool ReadOnlyFile(std::string_view name) {
  uint8_t attributes = 0;
  return pc::dos().GetAttributes(name, attributes) == pc::dos_error::kOk &&
         (attributes & pc::attribute::kReadOnly) != 0;
}

void DeleteIfExists(std::string_view name) {
  // a failed delete is not reported (see the header)
  if (FileExists(name)) (void)pc::dos().Delete(name);
}

uint16_t AppendLine(std::string_view line, std::string_view file_name) {
  // Opening for appending creates a missing file itself. Choosing create when the file merely
  // looks missing would empty it whenever another node holds it open at that moment. A node
  // that is appending keeps the turn to write until its text is whole, and this write is
  // refused until then: the line is tried again, as any sharing refusal.
  if (ReadOnlyFile(file_name)) return pc::dos_error::kAccessDenied;  // no turn makes it writable
  return SharingRetry([&] {
    SharedTextFile file;
    AssignShared(file, file_name);
    if (const uint16_t opened = Append(file); opened != pc::dos_error::kOk) return opened;
    return CloseWhole(file, WriteLn(file, line));
  });
}

bool DirectoryUsable(std::string_view directory) {
  const std::string probe = std::string(directory) + "\\TEST.TST";
  SharedTextFile file;
  AssignShared(file, probe);
  if (Rewrite(file) != pc::dos_error::kOk) return false;
  // an empty probe file, deleted next: nothing to lose
  (void)Close(file);
  DeleteIfExists(probe);
  return true;
}

}  // namespace dl
