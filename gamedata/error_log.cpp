/*
 * Gives DOS and run-time error codes their texts and tells the sysop of failures on the local
 * screen and in ERROR.LOG. It also holds the retry guard, which a caller starts with limit 0 and
 * then calls after each failed try until the try succeeds or the time runs out. The guard's start
 * time is shared module state, so each new retry loop must start the guard again first.
 */
#include "gamedata/error_log.h"

#include <set>

#include "gamedata/file_helpers.h"
#include "gamedata/messages.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/machine.h"
#include "util/clock_time.h"
#include "util/colour_text.h"
#include "util/numbers.h"
#include "util/runtime_errors.h"

namespace dl {

namespace {

// When the guard's clock started, in monotonic milliseconds: a change of the time of day does
// not cut the guard's wait short or make it last for ever.
uint64_t guard_start_ms = 0;
constexpr uint64_t kMsPerHundredth = 10;

struct ErrorText {
  uint16_t code;
  const char* text;
};

// Looked up by a linear scan, so the first entry with a given code wins.
constexpr ErrorText kErrorTexts[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {kDiskReadError, "Disk read error"},
    {kDiskWriteError, "Disk write error"},
    {kFileNotAssigned, "File not assigned"},
    {kFileNotOpen, "File not open"},
    {kFileNotOpenForInput, "File not open for input"},
    {kFileNotOpenForOutput, "File not open for output"},
    {kInvalidNumericFormat, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Bad drive request struct length"},
    {152, "Drive not ready"},
    {154, "CRC error in data"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector Not Found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {163, "Strange Ass Error?! (unknown)"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General Protection fault"},
    {255, "Control Break Exit"},
};

}  // namespace

std::string DosErrorText(uint16_t code) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.code == code) return e.text;
  }
  return "Unknown Error";
}

std::string ErrorLogMessage(int32_t code, std::string_view file_name) {
  // Codes outside 0 to 65535 are not cut down to 16 bits. Otherwise 65538 would wrap to 2 and be
  // shown as "File not found".
  const std::string text =
      code >= 0 && code <= 0xFFFF ? DosErrorText(static_cast<uint16_t>(code)) : "Unknown Error";
  return "  `bERROR`8 `%" + NumberText(code) + " `9with file `!" + std::string(file_name) + " `9" +
         text;
}

void ReportToSysop(std::string_view line) {
  ShowLocalLine(line);
  // the log is the last place to tell: nowhere to report its own failure
  (void)AppendLine(StripCodes(TimeStamp()) + " " + StripCodes(line), kErrorLogName);
}

namespace {
// The transparent comparator lets the lookup take the string_view as it is, without building a
// std::string. The set lasts for the whole run unless the test reset clears it.
std::set<std::string, std::less<>> told_sysop;
}  // namespace

void ReportToSysopOnce(std::string_view line) {
  if (told_sysop.contains(line)) return;
  told_sysop.emplace(line);
  ReportToSysop(line);
}

void ForgetSysopReportsForTests() {
  told_sysop.clear();
}

bool WriteErrorLog(int32_t limit_cs, int32_t code, std::string_view file_name) {
  if (limit_cs == 0) {
    // This resets the clock shared with every later call. A caller that skips it measures from an
    // earlier guard's start.
    guard_start_ms = pc::clock().MonotonicMs();
    return false;
  }
  if (code == 0) return true;
  // For example, with limit_cs 300, tries keep answering false for 3 seconds (300 hundredths)
  // after the start. The first failure after that ends the program.
  const uint64_t passed_cs = (pc::clock().MonotonicMs() - guard_start_ms) / kMsPerHundredth;
  // A negative limit fails this test, so the first nonzero code is reported and ends the run at
  // once.
  if (limit_cs > 0 && passed_cs <= static_cast<uint64_t>(limit_cs)) return false;
  const std::string message = ErrorLogMessage(code, file_name);
  // The blank line goes before the message so it stands apart from earlier output. The same text
  // goes to ERROR.LOG with its colour codes taken out.
  ShowCallerLine("");
  ShowCallerLine(message);
  // the log is the last place to tell: nowhere to report its own failure
  (void)AppendLine(StripCodes(TimeStamp()) + " " + StripCodes(message), kErrorLogName);
  pc::Halt(0);
}

}  // namespace dl
