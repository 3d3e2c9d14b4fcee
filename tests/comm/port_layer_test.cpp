// The port layer over both drivers: forwarding, the FOSSIL open sequence, the preset FOSSIL,
// shutdown, and the door-level send and receive.
#include "comm/port_layer.h"

#include <gtest/gtest.h>

#include <string>

#include "comm/fossil.h"
#include "comm/uart_driver.h"
#include "serial_test_machine.h"
#include "tests/support/halt_code.h"

namespace dl {
namespace {

using Calls = std::vector<std::pair<uint8_t, uint16_t>>;

class PortLayerTest : public ::testing::Test, public SerialTestMachine {};

TEST_F(PortLayerTest, LoadStateIsTheInternalDriverOnCom1With2048ByteRings) {
  EXPECT_EQ(PortLayer().driver, &UartSerialDriver());
  EXPECT_EQ(PortLayer().current_port, 1);
  EXPECT_EQ(PortLayer().receive_size, 2048);
  EXPECT_EQ(PortLayer().send_size, 2048);
  EXPECT_FALSE(PortLayer().open_result);
}

TEST_F(PortLayerTest, DefaultPortsReplaceTheSessionTableAndReachTheDriver) {
  // COM1 is given another address and IRQ first, so the checks show GetDefaultPorts overwriting
  // them: COM1 becomes 0x3F8 on IRQ 4, and COM4 0x2E8 on IRQ 3.
  settings_->PortBase = {0x2E8, 0, 0, 0};
  settings_->PortIrq = {5, 0, 0, 0};
  GetDefaultPorts();
  EXPECT_EQ(settings_->PortBase[0], 0x3F8);
  EXPECT_EQ(settings_->PortIrq[0], 4);
  EXPECT_EQ(settings_->PortBase[3], 0x2E8);
  EXPECT_EQ(settings_->PortIrq[3], 3);
  settings_->PortBase[1] = 0x1234;
  // Pushes the session table into the UART driver's table; both are indexed from 0, so entry 1 is
  // COM2.
  SetDriverPorts();
  EXPECT_EQ(UartPortTable()[1].base, 0x1234);
  EXPECT_EQ(UartPortTable()[2].irq, 4);
}

TEST_F(PortLayerTest, InternalDriverCarriesTheSessionBothWays) {
  settings_->ComPort = 1;
  ASSERT_TRUE(OpenPort(1));
  SetPortSpeed(19200);
  // At 19200 bps the divisor is 115200 / 19200 = 6, and line control 0x03 is eight data bits, no
  // parity and one stop bit.
  EXPECT_EQ(board_.uart(1).divisor(), 6);
  EXPECT_EQ(board_.uart(1).line_control(), 0x03);
  settings_->PortOpened = true;
  SendRemote("Welcome aboard");
  com1_.Feed("Q");
  board_.Poll();
  uint8_t key = 0;
  ASSERT_TRUE(RemoteKey(key));
  EXPECT_EQ(key, 'Q');
  EXPECT_FALSE(RemoteKey(key));
  EXPECT_TRUE(CarrierPresent());
  ShutdownPort();
  EXPECT_EQ(com1_.sent(), "Welcome aboard");
  EXPECT_FALSE(UartPortState(1).open);
  EXPECT_FALSE(settings_->PortOpened);
  // Modem control stays 0x0B after shutdown: DTR, RTS and OUT2 are left raised.
  EXPECT_EQ(board_.uart(1).modem_control(), 0x0B);
}

TEST_F(PortLayerTest, OpeningThroughTheInternalDriverClosesEveryOtherPortFirst) {
  // COM3 is opened straight through the driver, with 16-byte rings and outside the port layer.
  ASSERT_TRUE(UartOpen(3, 16, 16));
  ASSERT_TRUE(OpenPort(1));
  EXPECT_FALSE(UartPortState(3).open);
  EXPECT_TRUE(UartPortState(1).open);
  // The port layer opens with its own 2048-byte ring sizes.
  EXPECT_EQ(UartPortState(1).receive.size, 2048);
}

TEST_F(PortLayerTest, EmptyOrLocalTextTouchesNoDriver) {
  SelectFossil();
  SendRemote("");
  settings_->Local = true;
  SendRemote("hidden");
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(com1_.sent(), "");
}

TEST_F(PortLayerTest, FirstFossilOpenReleasesPortZeroThenInitialisesTheNewPort) {
  SelectFossil();
  EXPECT_TRUE(OpenPort(2));
  SetPortSpeed(38400);
  // The calls are deinit (05h) of FOSSIL port 0, init (04h) of port 1, then set speed (00h); DX is
  // 0-based, so OpenPort(2) gives 1.
  EXPECT_EQ(FossilCalls(), (Calls{{0x05, 0}, {0x04, 1}, {0x00, 1}}));
  EXPECT_EQ(calls_.back().al(), 0x23);
  EXPECT_EQ(FossilPortIndex(), 1);
  calls_.clear();
  OpenPort(3);  // a second open releases the port of the first
  EXPECT_EQ(FossilCalls(), (Calls{{0x05, 1}, {0x04, 2}}));
}

TEST_F(PortLayerTest, FossilThatDoesNotAnswerLeavesTheOpenResultFalse) {
  pc::SerialLines lines;
  pc::FossilService absent(lines, false);
  // Starts from the test machine's parts and swaps in a FOSSIL built with false, so the FOSSIL is
  // the only part that differs.
  pc::Machine machine = pc::TheMachine();
  machine.fossil = &absent;
  pc::MachineScope scope(machine);
  SelectFossil();
  EXPECT_FALSE(OpenPort(1));
  EXPECT_FALSE(PortLayer().open_result);
}

TEST_F(PortLayerTest, PresetFossilIsOnlyDrainedAtShutdown) {
  settings_->FossilPreset = true;
  settings_->ComPort = 1;
  SelectFossil();
  EXPECT_TRUE(OpenPort(1));
  SetPortSpeed(9600);
  settings_->PortOpened = true;
  ShutdownPort();
  // With FossilPreset set, the open and the speed make no FOSSIL calls; only the 08h drain reaches
  // it, at shutdown.
  EXPECT_EQ(FossilCalls(), (Calls{{0x08, 0}}));
}

TEST_F(PortLayerTest, ShutdownOfAPortNeverOpenedStillReleasesIt) {
  settings_->ComPort = 1;
  SelectFossil();
  ShutdownPort();
  EXPECT_EQ(FossilCalls(), (Calls{{0x05, 0}}));
  SelectInternal();
  ASSERT_TRUE(UartOpen(1, 2048, 2048));
  ShutdownPort();
  EXPECT_FALSE(UartPortState(1).open);
}

TEST_F(PortLayerTest, FossilStatusGivesCarrierAndByteWaiting) {
  SelectFossil();
  EXPECT_TRUE(CarrierPresent());
  EXPECT_FALSE(ByteWaiting());
  com1_.Feed("z");
  EXPECT_TRUE(ByteWaiting());
  EXPECT_EQ(ReceiveByte(), 'z');
  EXPECT_EQ(ReceiveByte(), 0);
  com1_.Hangup();
  EXPECT_FALSE(CarrierPresent());
}

TEST_F(PortLayerTest, FullReceiveRingStillReportsAByteWaiting) {
  ASSERT_TRUE(OpenPort(1));
  com1_.Feed(std::string(2048, 'f'));
  // ArriveAll lets the fake clock run until COM1 has passed on all 2048 bytes, which fills the
  // ring exactly.
  ArriveAll(com1_);
  ASSERT_EQ(UartPortState(1).flags & port_flag::kReceiveFull, port_flag::kReceiveFull);
  EXPECT_TRUE(ByteWaiting());
}

TEST_F(PortLayerTest, CarrierLostWhileWaitingToSendEndsTheProgramWithCodeZero) {
  ASSERT_TRUE(OpenPort(1));
  // CTS is dropped and polled in before the hangup, so SendByte cannot send; the carrier loss then
  // ends the program with code 0, and nothing reaches the line.
  com1_.set_cts(false);
  board_.Poll();
  com1_.Hangup();
  EXPECT_EQ(testing_support::HaltCode([] { SendByte('x'); }), 0) << "SendByte returned";
  EXPECT_EQ(com1_.sent(), "");
}

}  // namespace
}  // namespace dl
