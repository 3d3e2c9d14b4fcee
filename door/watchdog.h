// The session watchdog: the time used since start-up, the minutes left, and the ends of a run for
// the time limit, for inactivity and for a lost carrier, which the key wait and the status line
// call.
#pragma once

#include <cstdint>

namespace dl {

struct WatchdogState {
  // The run ends when fewer minutes than this are left. Start-up sets 2; until then no limit is
  // watched.
  int16_t MinimumMinutes = 0;
};

WatchdogState& Watchdog();

struct Elapsed {
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
};

// The time since the session's start (StartTime, counted from StartSecondMs); a run that
// crossed midnight counts on past 24:00.
Elapsed ElapsedTime();
// TimeLeft + ExtraMinutes less the whole minutes used. Worked out in 32 bits, so a session file
// that gives the caller 32766 minutes or more gives a lot of time, not a negative one.
int32_t MinutesLeft();

// Ends the run (exit code 0) when fewer than MinimumMinutes are left. The status line calls it.
void CheckTimeLimit();
// The caller let three changes of the clock's minute pass during one key wait: tell them and end.
[[noreturn]] void EndForInactivity();
// The modem dropped the carrier: say so on the local screen only and end.
[[noreturn]] void EndForCarrierLoss();
// The minutes-left check that KeyWaiting makes on every call.
void CheckMinutesOnKeyWaiting();

}  // namespace dl
