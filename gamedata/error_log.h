// The error-log guard around a file operation retried while it fails, and the texts of the
// DOS and run-time error codes that it shows and writes to ERROR.LOG.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

constexpr const char* kErrorLogName = "ERROR.LOG";

// limit_cs 0: starts the guard's clock and answers false. code 0: answers true. Otherwise
// answers false until more than limit_cs hundredths have passed since the start; after that
// the error is shown, written to ERROR.LOG with the time stamp, and the program ends (code 0).
bool WriteErrorLog(int32_t limit_cs, int32_t code, std::string_view file_name);

// Tells the sysop of a failure that the program lives with: the line on the local screen only,
// and in ERROR.LOG with the time stamp. Colour codes are left out of the log.
void ReportToSysop(std::string_view line);

// ReportToSysop, once for each line in a run of the program: a failure met at every pause is
// told at the first.
void ReportToSysopOnce(std::string_view line);
void ForgetSysopReportsForTests();

// The screen form of the guard's message, with colour codes.
std::string ErrorLogMessage(int32_t code, std::string_view file_name);

// The text of a DOS or run-time error code; "Unknown Error" for a code not in the table.
std::string DosErrorText(uint16_t code);

}  // namespace dl
