// The internal driver against the UART and controller models.
#include "comm/uart_driver.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "serial_test_machine.h"

namespace dl {
namespace {

using pc::uart_reg::kIntEnable;
using pc::uart_reg::kLineControl;
using pc::uart_reg::kModemControl;

// The master controller's vectors start at 0x08, so IRQ 4 is vector 0x0C.
constexpr uint8_t kCom1Vector = 0x0C;  // IRQ 4

void OldHandler() {}

class UartDriver : public ::testing::Test, public SerialTestMachine {
 protected:
  // Opens COM1 with 2048-byte rings at 9600 bps, eight data bits, no parity and one stop bit.
  void OpenCom1() {
    ASSERT_TRUE(UartOpen(1, 2048, 2048));
    UartSetLine(1, 9600, 8, 'N', 1);
  }
  std::string ReadAll(int port) {
    std::string got;
    while (UartHasInput(port)) got.push_back(static_cast<char>(UartRead(port)));
    return got;
  }
};

TEST_F(UartDriver, OpenHooksTheVectorUnmasksTheLineAndRaisesDtrRtsOut2) {
  pc::setvect(kCom1Vector, OldHandler);
  // IER is set to 0x05 before the open, so the test can see the driver add to it (0x0D) and
  // restore it exactly on close.
  board_.uart(1).write(kIntEnable, 0x05);
  OpenCom1();
  EXPECT_EQ(pc::getvect(kCom1Vector), UartInterrupt);
  EXPECT_EQ(board_.master().mask() & 0x10, 0);
  // 0x0B is DTR, RTS and OUT2; on PC serial cards OUT2 gates the UART's interrupt onto the bus.
  EXPECT_EQ(board_.uart(1).modem_control(), 0x0B);
  EXPECT_EQ(board_.uart(1).peek(kIntEnable), 0x0D);
  EXPECT_TRUE(board_.interrupts_on());

  UartClose(1);
  EXPECT_EQ(pc::getvect(kCom1Vector), OldHandler);
  EXPECT_EQ(board_.uart(1).peek(kIntEnable), 0x05);
  // DTR stays up after close: the caller remains connected.
  EXPECT_EQ(board_.uart(1).modem_control(), 0x0B);
  EXPECT_FALSE(UartPortState(1).open);
}

TEST_F(UartDriver, OpenRefusesBadPortsAndChangesNothing) {
  pc::setvect(kCom1Vector, OldHandler);
  // An entry with an address of 0, or with an IRQ of 0, is refused by the open.
  UartPortTable()[1] = UartPortEntry{0, 3};      // COM2 without an address
  UartPortTable()[2] = UartPortEntry{0x3E8, 0};  // COM3 without a line
  EXPECT_FALSE(UartOpen(0, 2048, 2048));
  EXPECT_FALSE(UartOpen(5, 2048, 2048));
  EXPECT_FALSE(UartOpen(2, 2048, 2048));
  EXPECT_FALSE(UartOpen(3, 2048, 2048));
  EXPECT_EQ(board_.uart(3).modem_control(), 0);
  EXPECT_EQ(board_.master().mask(), 0xB8);
  OpenCom1();
  EXPECT_FALSE(UartOpen(1, 2048, 2048));  // already open
  UartClose(1);
  EXPECT_EQ(pc::getvect(kCom1Vector), OldHandler);
}

TEST_F(UartDriver, ReceiveRingHolds2048BytesAndDropsThe2049th) {
  OpenCom1();
  std::string burst;
  for (int i = 0; i < 2049; ++i) burst.push_back(static_cast<char>('a' + i % 26));
  com1_.Feed(burst);
  // 2049 bytes reach a ring of 2048: the last one, burst[2048], is dropped and the full flag is
  // set.
  ArriveAll(com1_);
  EXPECT_EQ(com1_.pending_input(), 0u);
  EXPECT_EQ(UartPortState(1).flags & port_flag::kReceiveFull, port_flag::kReceiveFull);
  EXPECT_EQ(UartRead(1), 'a');
  // Reading one byte frees one place, so the next byte fed lands at the end of the ring.
  com1_.Feed("!");  // room for one again
  ArriveAll(com1_);
  const std::string rest = ReadAll(1);
  ASSERT_EQ(rest.size(), 2048u);
  EXPECT_EQ(rest.substr(0, 2047), burst.substr(1, 2047));
  EXPECT_EQ(rest.back(), '!');
  EXPECT_EQ(UartRead(1), 0);
}

TEST_F(UartDriver, ReadAndWriteOfAPortNotOpenAreHarmless) {
  // Ports 0, 5 and 255 are out of range, and port 2 is in range but never opened; each write does
  // nothing and each read gives 0.
  for (int port : {0, 2, 5, 255}) {
    UartWrite(port, 'x');
    EXPECT_EQ(UartRead(port), 0) << port;
  }
  OpenCom1();
  UartClose(1);
  UartWrite(1, 'y');
  EXPECT_EQ(UartRead(1), 0);
  EXPECT_EQ(com1_.sent(), "");
}

TEST_F(UartDriver, FlushOfInputEmptiesTheReceiveRing) {
  OpenCom1();
  com1_.Feed("abc");
  board_.Poll();
  ASSERT_TRUE(UartHasInput(1));
  UartFlush(1, 'i');
  EXPECT_FALSE(UartHasInput(1));
  EXPECT_EQ(UartRead(1), 0);
}

TEST_F(UartDriver, SpeedProgramsTheRoundedDivisorClampedTo300And115200) {
  struct Case {
    int32_t bps;
    uint16_t divisor;
  };
  // The divisor is 115200 / bps rounded, so 16800 gives 6.86, rounded to 7; 110 is raised to 300
  // (384), and 230400 is lowered to 115200 (1).
  const Case cases[] = {{110, 384}, {300, 384}, {2400, 48},  {9600, 12},
                        {16800, 7}, {19200, 6}, {115200, 1}, {230400, 1}};
  OpenCom1();
  for (const Case& c : cases) {
    UartSetLine(1, c.bps, 8, 'N', 1);
    EXPECT_EQ(board_.uart(1).divisor(), c.divisor) << c.bps;
    EXPECT_EQ(board_.uart(1).line_control(), 0x03) << c.bps;  // DLAB off again
  }
}

TEST_F(UartDriver, LineFormatFromParityLetterStopAndDataBits) {
  struct Case {
    char parity;
    int stop;
    int data;
    uint8_t lcr;
  };
  // In line control, bits 0-1 are data bits minus 5, bit 2 is two stop bits, bit 3 parity on, bit
  // 4 even and bit 5 stick; 'E', 1, 7 gives 0x02 | 0x08 | 0x10 = 0x1A, and 'M', 1, 5 gives 0x00 |
  // 0x08 | 0x20 = 0x28.
  const Case cases[] = {
      {'N', 1, 8, 0x03}, {'e', 1, 8, 0x1B}, {'E', 1, 7, 0x1A}, {'o', 2, 8, 0x0F},
      {'M', 1, 5, 0x28}, {'s', 1, 6, 0x39}, {'x', 3, 9, 0x03},  // unknowns give 8N1
  };
  OpenCom1();
  for (const Case& c : cases) {
    UartSetLine(1, 9600, c.data, c.parity, c.stop);
    EXPECT_EQ(board_.uart(1).line_control(), c.lcr) << c.parity << c.stop << c.data;
  }
}

TEST_F(UartDriver, WrittenBytesReachTheLineInOrderAndDrainEnds) {
  OpenCom1();
  // 3000 bytes exceed the 2048-byte send ring, so the writes have to wait for room rather than
  // drop bytes, as the full text is expected on the line.
  const std::string text(3000, 'w');  // more than the send ring holds
  for (char c : text) UartWrite(1, static_cast<uint8_t>(c));
  UartDrain(1);
  EXPECT_EQ(com1_.sent(), text);
  EXPECT_EQ(UartPortState(1).flags & port_flag::kSendEmpty, port_flag::kSendEmpty);
  EXPECT_EQ(board_.uart(1).peek(kIntEnable) & pc::ier::kTransmitEmpty, 0);
}

TEST_F(UartDriver, TwoPortsOnOneLineAreBothServedBeforeOneEndOfInterrupt) {
  OpenCom1();
  ASSERT_TRUE(UartOpen(3, 2048, 2048));
  // Interrupts are held off while both lines receive, so the shared IRQ 4 line rises once, and the
  // single interrupt at sti has to serve both UARTs.
  pc::cli();
  com1_.Feed("1");
  com3_.Feed("3");
  board_.Poll();  // both UARTs now hold a byte; the shared line rose once
  const uint64_t before = board_.interrupts_delivered();
  pc::sti();
  EXPECT_EQ(board_.interrupts_delivered() - before, 1u);
  EXPECT_EQ(ReadAll(1), "1");
  EXPECT_EQ(ReadAll(3), "3");
  // Nothing left in service means the handler sent its end of interrupt after serving both ports.
  EXPECT_EQ(board_.master().in_service(), 0);
  // Closing one keeps the vector hooked for the other.
  UartClose(1);
  EXPECT_EQ(pc::getvect(kCom1Vector), UartInterrupt);
}

TEST_F(UartDriver, FifoLeftOnByAnEarlierProgramIsSwitchedOff) {
  // The FIFO control register shares its address with interrupt identification, so this write
  // turns the FIFO on before the open.
  board_.uart(1).write(pc::uart_reg::kIntIdent, pc::fcr::kEnable);
  OpenCom1();
  EXPECT_FALSE(board_.uart(1).fifo_enabled());
  com1_.Feed("ok");
  ArriveAll(com1_);
  EXPECT_EQ(ReadAll(1), "ok");
}

TEST_F(UartDriver, HighIrqHooksTheSlaveVectorAndUnmasksTheCascade) {
  UartPortTable()[0] = UartPortEntry{0x3F8, 10};
  ASSERT_TRUE(UartOpen(1, 64, 64));
  EXPECT_EQ(pc::getvect(0x72), UartInterrupt);
  EXPECT_EQ(board_.master().mask() & 0x04, 0);
  EXPECT_EQ(board_.slave().mask() & 0x04, 0);
  UartClose(1);
  EXPECT_EQ(pc::getvect(0x72), nullptr);
}

// COM1 jumpered to IRQ 10, behind the slave controller.
constexpr std::array<pc::ComCard, pc::kComPorts> kCom1OnIrq10{
    {{0x3F8, 10}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}}};

class UartDriverOnTheSlave : public ::testing::Test, public SerialTestMachine {
 protected:
  // The board itself wires COM1 to IRQ 10 here, to match the table entry the test writes.
  UartDriverOnTheSlave() : SerialTestMachine(kCom1OnIrq10) {}
};

// Each interrupt is acknowledged at both controllers: the slave's too, or it would hold back
// every interrupt after the first.
TEST_F(UartDriverOnTheSlave, EveryInterruptOfAPortOnIrq10IsDelivered) {
  UartPortTable()[0] = UartPortEntry{0x3F8, 10};
  ASSERT_TRUE(UartOpen(1, 64, 64));
  UartSetLine(1, 9600, 8, 'N', 1);
  const uint64_t before = board_.interrupts_delivered();
  std::string got;
  for (const char* key : {"a", "b", "c"}) {
    com1_.Feed(key);
    ArriveAll(com1_);
    while (UartHasInput(1)) got.push_back(static_cast<char>(UartRead(1)));
  }
  EXPECT_EQ(got, "abc");
  EXPECT_EQ(board_.interrupts_delivered() - before, 3u);
  EXPECT_EQ(board_.slave().in_service(), 0);
  EXPECT_EQ(board_.master().in_service(), 0);
  UartClose(1);
}

TEST_F(UartDriver, ModemLinesAreReadFromMsrAndLsr) {
  OpenCom1();
  board_.Poll();
  EXPECT_TRUE(UartCarrier(1));
  EXPECT_FALSE(UartCtsLow(1));
  EXPECT_FALSE(UartTransmitterBusy(1));
  com1_.set_cts(false);
  com1_.Hangup();
  board_.Poll();
  EXPECT_FALSE(UartCarrier(1));
  EXPECT_TRUE(UartCtsLow(1));
  // Outside 1-4 these answer false without looking.
  EXPECT_FALSE(UartCarrier(0));
  EXPECT_FALSE(UartCtsLow(5));
}

}  // namespace
}  // namespace dl
