/*
 * Returns the port layer, the FOSSIL port index and the internal UART driver to their state at
 * load.
 */
#include "comm/comm_state.h"

#include "comm/fossil.h"
#include "comm/port_layer.h"
#include "comm/uart_driver.h"

namespace dl {

void ResetCommStateForTests() {
  ResetPortLayerForTests();
  FossilPortIndex() = 0;
  UartResetForTests();
}

}  // namespace dl
