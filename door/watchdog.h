// The session watchdog: the ends of a run for inactivity and for a lost carrier, which the key
// wait calls. PLACEHOLDER: the bodies do nothing yet; the watchdog's owner fills them in.
#pragma once

namespace dl {

// The caller let three changes of the clock's minute pass during one key wait: tell them and end.
void EndForInactivity();
// The modem dropped the carrier: say so on the local screen only and end.
void EndForCarrierLoss();
// The minutes-left check that KeyWaiting makes on every call.
void CheckMinutesOnKeyWaiting();

}  // namespace dl
