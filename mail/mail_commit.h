// The commit record of a taken mail file, MAIL\MAT<n>.CMT: which file it speaks of, what its
// money and cartel commands make of the trader's record, and how far they have come. It is how
// a reading that was cut short, or a taken file that cannot be deleted, is carried out once.
//
// The record is written while TRADER.DAT is held for the write of the trader, just before it:
// a record without DONE is the only one that leaves doubt, and TRADER.DAT itself answers it
// (the values before or after). The mail files keep their format; the record lives beside them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dl {

// A taken file's size and the FNV-1a sum of its bytes: what ties a record to one file.
struct TakenIdentity {
  uint32_t size = 0;
  uint32_t sum = 0;
  bool operator==(const TakenIdentity&) const = default;
};

// The values a commit puts into the trader's record.
struct CommittedValues {
  int32_t bank = 0;
  int16_t cartel = 0;
  bool operator==(const CommittedValues&) const = default;
};

struct MailCommit {
  TakenIdentity taken;
  CommittedValues before;
  CommittedValues after;
  bool done = false;  // TRADER.DAT holds the values after
  bool told = false;  // the sysop has been told that the taken file cannot be deleted
  // The first line of the taken file not yet in the archive (counted from 0, commands
  // included): the file is kept until the archive has the rest.
  std::optional<uint32_t> archive_from;
};

constexpr std::string_view kCommitDone = "DONE";
constexpr std::string_view kCommitTold = "TOLD";
// "ARCHIVE <n>": the archive lacks the lines from n on; the last such mark counts. A mark torn
// short names an earlier line, so a torn one can only have lines archived again, never lost.
constexpr std::string_view kCommitArchive = "ARCHIVE ";
constexpr std::string_view kCommitArchived = "ARCHIVED";  // the archive has every line

// Reads the taken file whole; nothing when it cannot be opened or read.
std::optional<TakenIdentity> IdentifyTaken(std::string_view taken_name);

// The record in the file when its first line is whole and it speaks of `taken`; nothing for a
// missing, torn or foreign record. Answers 0, or what kept a record that is there from being
// opened or read to its end: then nothing is known of it, and `commit` is nothing.
[[nodiscard]] uint16_t ReadMailCommit(std::string_view name, const TakenIdentity& taken,
                                      std::optional<MailCommit>& commit);

// Makes the record file anew with the commit (its DONE and TOLD marks included) in one write.
// Answers 0 or what failed.
uint16_t WriteMailCommit(std::string_view name, const MailCommit& commit);

// Adds a mark (kCommitDone, kCommitTold, kCommitArchived, or kCommitArchive and a number) to
// the record. Answers 0 or what failed.
uint16_t MarkMailCommit(std::string_view name, std::string_view mark);

// The first line of a record, with the check sum that tells a torn one (exposed for tests).
std::string CommitLine(const MailCommit& commit);

}  // namespace dl
