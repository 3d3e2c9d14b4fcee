// The machine's DOS with reads of one file that fail, as on a disk going bad: once a number of
// reads of that file have been made, every later one fails. Everything else goes through.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace testing_support {

// Every call goes to `real_` unchanged except Read on a watched handle. A handle is watched when a
// successful Create, Open or CreateNew named this file. The read count is one for all watched
// handles together and is never reset by Close, so reopening the file does not bring good reads
// back.
class FailingReadsDos final : public pc::Dos {
 public:
  // `name` is the file's DOS name as the program opens it, in any case ("MAIL\MAT1.DAT").
  FailingReadsDos(pc::Dos& real, std::string_view name, int good_reads,
                  uint16_t error = pc::dos_error::kAccessDenied)
      : real_(real), name_(Upper(name)), good_reads_(good_reads), error_(error) {}

  // The reads of the file made so far, failed ones included.
  int reads() const { return reads_; }

  uint16_t Create(std::string_view path, uint8_t attributes, pc::DosHandle& handle) override {
    const uint16_t result = real_.Create(path, attributes, handle);
    return Opened(path, result, handle);
  }
  uint16_t Open(std::string_view path, uint8_t mode, pc::DosHandle& handle) override {
    const uint16_t result = real_.Open(path, mode, handle);
    return Opened(path, result, handle);
  }
  // The handle leaves the watch before the real close, so a handle number DOS reuses for another
  // file is not counted.
  uint16_t Close(pc::DosHandle handle) override {
    watched_.erase(handle);
    return real_.Close(handle);
  }
  uint16_t Read(pc::DosHandle handle, void* buffer, uint16_t count, uint16_t& done) override {
    // The post-increment counts the failing read too. With good_reads 2, reads 0 and 1 pass
    // (reads_ goes to 1, then 2), and the third sees 2 >= 2 and fails, as does every read after
    // it.
    if (watched_.contains(handle) && reads_++ >= good_reads_) {
      // `real_.Read` is not called, so nothing is transferred and the file position stays where it
      // was.
      done = 0;
      return error_;
    }
    return real_.Read(handle, buffer, count, done);
  }
  uint16_t Write(pc::DosHandle handle, const void* buffer, uint16_t count,
                 uint16_t& done) override {
    return real_.Write(handle, buffer, count, done);
  }
  uint16_t Seek(pc::DosHandle handle, int32_t offset, pc::SeekOrigin origin,
                uint32_t& position) override {
    return real_.Seek(handle, offset, origin, position);
  }
  uint16_t Delete(std::string_view path) override { return real_.Delete(path); }
  uint16_t Rename(std::string_view from, std::string_view to) override {
    return real_.Rename(from, to);
  }
  uint16_t GetAttributes(std::string_view path, uint8_t& attributes) override {
    return real_.GetAttributes(path, attributes);
  }
  uint16_t MakeDir(std::string_view path) override { return real_.MakeDir(path); }
  uint16_t ChangeDir(std::string_view path) override { return real_.ChangeDir(path); }
  uint16_t GetCurrentDir(uint8_t drive, std::string& path) override {
    return real_.GetCurrentDir(drive, path);
  }
  uint8_t CurrentDrive() override { return real_.CurrentDrive(); }
  uint16_t SetCurrentDrive(uint8_t drive) override { return real_.SetCurrentDrive(drive); }
  pc::DosVersion Version() override { return real_.Version(); }
  std::string ProgramPath() override { return real_.ProgramPath(); }
  bool RefusalStands() override { return real_.RefusalStands(); }
  void StopWaiting() override { real_.StopWaiting(); }
  uint32_t LongestReleaseLookMs() override { return real_.LongestReleaseLookMs(); }
  uint16_t CreateNew(std::string_view path, uint8_t attributes, pc::DosHandle& handle) override {
    const uint16_t result = real_.CreateNew(path, attributes, handle);
    return Opened(path, result, handle);
  }

 private:
  // Each byte goes through `unsigned char` before toupper, because a negative `char` is outside
  // the range toupper accepts.
  static std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
  }
  uint16_t Opened(std::string_view path, uint16_t result, pc::DosHandle handle) {
    // The comparison is of the whole path as given, only case aside. A name written another way,
    // with a drive or a directory prefix for example, is not watched.
    if (result == pc::dos_error::kOk && Upper(path) == name_) watched_.insert(handle);
    return result;
  }

  pc::Dos& real_;
  std::string name_;
  int good_reads_;
  uint16_t error_;
  int reads_ = 0;
  // Only handles that are open now on the named file.
  std::set<pc::DosHandle> watched_;
};

}  // namespace testing_support
