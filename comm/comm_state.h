// Where the comm room keeps its state, and the one call that puts all of it back as at load.
//
//   PortLayer()          port_layer.h    the driver chosen, the port opened, the settings in use
//   FossilPortIndex()    fossil.h        the FOSSIL port every INT 14h call names
//   UartPortTable() ...  uart_driver.h   the internal driver's port table, rings and vectors
//
// The FOSSIL and UART SerialDrivers themselves keep nothing.
#pragma once

namespace dl {

// Every part above as at load, the door's settings taken back.
void ResetCommStateForTests();

}  // namespace dl
