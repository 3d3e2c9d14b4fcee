/*
 * Writes, reads and extends the commit record of a taken mail file. Its first line holds six
 * numbers and an FNV-1a check over them, and any later lines are marks. IdentifyTaken sums the
 * taken file, so ReadMailCommit answers only with a record about that exact file. WriteMailCommit
 * makes the record anew, and MarkMailCommit appends marks after it. Marks are applied in file
 * order, so a later ARCHIVE or ARCHIVED line overrides an earlier one.
 */
#include "mail/mail_commit.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "gamedata/file_helpers.h"
#include "gamedata/share_mode.h"
#include "gamedata/shared_text.h"
#include "gamedata/sharing_retry.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace dl {

namespace {

// The 32-bit FNV-1a start value and prime. Every sum here, of a record line or of a taken file,
// begins at kFnvStart.
constexpr uint32_t kFnvStart = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
constexpr uint16_t kReadPiece = 4096;
// The blank-separated fields of a first line, the check included.
constexpr size_t kCommitFields = 7;  // size, sum, bank and cartel before and after, check

// The sum can be carried from call to call. Feeding a file piece by piece therefore gives the same
// result as one call over all its bytes.
uint32_t Fnv(uint32_t sum, std::string_view bytes) {
  for (const char c : bytes) {
    sum = (sum ^ static_cast<uint8_t>(c)) * kFnvPrime;
  }
  return sum;
}

// Six numbers with single blanks and no trailing blank. The check is taken over exactly this text.
std::string Fields(const MailCommit& commit) {
  return std::to_string(commit.taken.size) + " " + std::to_string(commit.taken.sum) + " " +
         std::to_string(commit.before.bank) + " " + std::to_string(commit.before.cartel) + " " +
         std::to_string(commit.after.bank) + " " + std::to_string(commit.after.cartel);
}

template <typename Number>
bool ParseField(std::string_view text, Number& value) {
  // The whole text must be the number. Leftover characters, empty text or a value outside the
  // type's range all fail.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

std::optional<MailCommit> ParseCommitLine(std::string_view line) {
  // The check is whatever follows the last blank, and it is compared with the sum of everything
  // before it. A line torn short loses or cuts its check and normally fails here.
  const size_t last_blank = line.rfind(' ');
  if (last_blank == std::string_view::npos) return std::nullopt;
  uint32_t check = 0;
  if (!ParseField(line.substr(last_blank + 1), check)) return std::nullopt;
  if (check != Fnv(kFnvStart, line.substr(0, last_blank))) return std::nullopt;
  std::vector<std::string_view> fields;
  // The loop runs up to size inclusive, so a trailing blank yields an empty last field. Doubled
  // blanks yield empty fields that ParseField rejects.
  for (size_t at = 0; at <= line.size();) {
    const size_t blank = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  if (fields.size() != kCommitFields) return std::nullopt;
  MailCommit commit;
  if (!ParseField(fields[0], commit.taken.size) || !ParseField(fields[1], commit.taken.sum) ||
      !ParseField(fields[2], commit.before.bank) || !ParseField(fields[3], commit.before.cartel) ||
      !ParseField(fields[4], commit.after.bank) || !ParseField(fields[5], commit.after.cartel)) {
    return std::nullopt;
  }
  return commit;
}

}  // namespace

std::string CommitLine(const MailCommit& commit) {
  const std::string fields = Fields(commit);
  return fields + " " + std::to_string(Fnv(kFnvStart, fields));
}

// Reads 4096 bytes at a time until a read returns 0. A failure partway through yields nothing
// rather than a partial identity.
std::optional<TakenIdentity> IdentifyTaken(std::string_view taken_name) {
  SetShareMode(ReadDenyNone);
  pc::DosHandle handle = pc::kNoHandle;
  if (SharingRetry([&] { return OpenWithShareMode(taken_name, handle); }) != pc::dos_error::kOk) {
    return std::nullopt;
  }
  // An empty file identifies as size 0 with sum kFnvStart.
  TakenIdentity identity{0, kFnvStart};
  std::array<char, kReadPiece> piece{};
  uint16_t result = pc::dos_error::kOk;
  for (;;) {
    uint16_t done = 0;
    result = pc::dos().Read(handle, piece.data(), kReadPiece, done);
    if (result != pc::dos_error::kOk || done == 0) break;
    identity.size += done;
    identity.sum = Fnv(identity.sum, std::string_view(piece.data(), done));
  }
  // closing a file only read: nothing to lose
  (void)pc::dos().Close(handle);
  if (result != pc::dos_error::kOk) return std::nullopt;
  return identity;
}

uint16_t ReadMailCommit(std::string_view name, const TakenIdentity& taken,
                        std::optional<MailCommit>& commit) {
  // Cleared first, so every early return leaves `commit` as nothing.
  commit.reset();
  // By its directory entry: a record that cannot be opened is not taken for none.
  uint8_t attributes = 0;
  const uint16_t found = pc::dos().GetAttributes(name, attributes);
  // Only a missing file or path means there is no record. Other failures are returned, so an
  // unreadable record is never treated as absent.
  if (found == pc::dos_error::kFileNotFound || found == pc::dos_error::kPathNotFound) {
    return pc::dos_error::kOk;
  }
  if (found != pc::dos_error::kOk) return found;
  SharedTextFile file;
  AssignShared(file, name);
  if (const uint16_t opened = SharingRetry([&] { return Reset(file); });
      opened != pc::dos_error::kOk) {
    // A file that vanished between the attribute check and the open counts as no record.
    return opened == pc::dos_error::kFileNotFound ? pc::dos_error::kOk : opened;
  }
  std::string line;
  uint16_t read = ReadLn(file, line);
  std::optional<MailCommit> found_commit = ParseCommitLine(line);
  // Marks are read only after a whole first line. A torn or foreign first line leaves found_commit
  // empty and stops the loop.
  while (read == pc::dos_error::kOk && found_commit && !Eof(file)) {
    read = ReadLn(file, line);
    if (line == kCommitDone) found_commit->done = true;
    if (line == kCommitTold) found_commit->told = true;
    // Order decides. "ARCHIVE 5" then "ARCHIVED" leaves nothing, while the reverse order leaves 5.
    // An ARCHIVE line with an unreadable number changes nothing.
    if (line == kCommitArchived) found_commit->archive_from.reset();
    uint32_t from = 0;
    if (line.starts_with(kCommitArchive) &&
        ParseField(std::string_view(line).substr(kCommitArchive.size()), from)) {
      found_commit->archive_from = from;
    }
  }
  if (read == pc::dos_error::kOk) read = ReadFailure(file);
  // the record file was only read
  (void)Close(file);
  if (read != pc::dos_error::kOk) return read;
  // A record about another file, for example an earlier one taken under the same name, is ignored.
  if (found_commit && found_commit->taken == taken) commit = found_commit;
  return pc::dos_error::kOk;
}

uint16_t WriteMailCommit(std::string_view name, const MailCommit& commit) {
  // Marks are always written in the order DONE, TOLD, ARCHIVE.
  std::string text = CommitLine(commit) + "\r\n";
  if (commit.done) text += std::string(kCommitDone) + "\r\n";
  if (commit.told) text += std::string(kCommitTold) + "\r\n";
  if (commit.archive_from) {
    text += std::string(kCommitArchive) + std::to_string(*commit.archive_from) + "\r\n";
  }
  SharedTextFile file;
  AssignShared(file, name);
  if (const uint16_t made = SharingRetry([&] { return Rewrite(file); });
      made != pc::dos_error::kOk) {
    return made;
  }
  // Short enough for one write at the close; a record that fails is cut back to nothing.
  return CloseWhole(file, Write(file, text));
}

// The mark goes after the lines already in the record, so it overrides earlier marks when read.
uint16_t MarkMailCommit(std::string_view name, std::string_view mark) {
  return AppendLine(mark, name);
}

}  // namespace dl
