// PLACEHOLDER bodies: the key wait already calls these where the ends belong.
#include "door/watchdog.h"

namespace dl {

void EndForInactivity() {}
void EndForCarrierLoss() {}
void CheckMinutesOnKeyWaiting() {}

}  // namespace dl
