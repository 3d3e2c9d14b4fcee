// The board: ports mapped at the COM addresses, the 8259 pair with its cascade, and interrupts
// reaching their handler only when the flag is set again, at port access or at the idle call.
#include "platform/serial_board.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/line_fake.h"
#include "platform/line_filters.h"
#include "platform/machine.h"

namespace pc {
namespace {

int g_entries = 0;
uint8_t g_byte = 0;
uint16_t g_base = 0;
bool g_slave_too = false;

// A minimal handler: takes the byte and ends the interrupt at the controllers.
void TakeByteHandler() {
  ++g_entries;
  g_byte = inb(g_base);
  if (g_slave_too) outb(pic_port::kSlaveCommand, pic_cmd::kNonSpecificEoi);
  outb(pic_port::kMasterCommand, pic_cmd::kNonSpecificEoi);
}

class Board : public ::testing::Test {
 protected:
  explicit Board(const std::array<ComCard, kComPorts>& cards = kStandardComCards)
      : idle_(clock_),
        board_(lines_, clock_, cards),
        scope_(Machine{.clock = &clock_, .idle = &idle_, .serial = &board_}) {
    lines_.Attach(1, &line_);
    g_entries = 0;
    g_byte = 0;
    g_slave_too = false;
  }
  // Enough of a driver to get received-data interrupts from COM1 on its vector.
  void HookCom1(uint8_t vector, uint16_t base) {
    g_base = base;
    setvect(vector, TakeByteHandler);
    outb(static_cast<uint16_t>(base + uart_reg::kIntEnable), ier::kReceivedData);
    outb(static_cast<uint16_t>(base + uart_reg::kModemControl), mcr::kOut2);
  }

  // COM1 hooked and unmasked at 9600 bits per second: 9.6 bytes in the 10 ms of one fake pause.
  void HookCom1At9600() {
    HookCom1(0x0C, 0x3F8);
    outb(pic_port::kMasterMask, static_cast<uint8_t>(inb(pic_port::kMasterMask) & ~0x10));
    outb(0x3FB, lcr::kDivisorLatch | 0x03);
    outb(0x3F8, 12);
    outb(0x3F9, 0);
    outb(0x3FB, 0x03);
  }

  FakeClock clock_;
  FakeIdle idle_;
  FakeLine line_;
  SerialLines lines_;
  SerialBoard board_;
  MachineScope scope_;
};

TEST_F(Board, UartRegistersAppearAtTheComAddresses) {
  const uint16_t bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  for (int port = 1; port <= kComPorts; ++port) {
    outb(static_cast<uint16_t>(bases[port - 1] + uart_reg::kScratch), static_cast<uint8_t>(port));
    EXPECT_EQ(board_.uart(port).peek(uart_reg::kScratch), port);
  }
  EXPECT_EQ(inb(0x3FF), 1);
  EXPECT_EQ(inb(0x300), 0xFF);  // nothing there
}

TEST_F(Board, InterruptWaitsWhileTheFlagIsClearAndArrivesAtSti) {
  HookCom1(0x0C, 0x3F8);
  outb(pic_port::kMasterMask, static_cast<uint8_t>(inb(pic_port::kMasterMask) & ~0x10));
  cli();
  line_.Feed("k");
  board_.Poll();
  EXPECT_EQ(g_entries, 0);
  EXPECT_EQ(board_.master().requests() & 0x10, 0x10);
  sti();
  EXPECT_EQ(g_entries, 1);
  EXPECT_EQ(g_byte, 'k');
  EXPECT_EQ(board_.master().in_service(), 0);
}

TEST_F(Board, SavedFlagIsPutBackAsItWas) {
  cli();
  const bool was = SaveInterrupts();
  sti();
  RestoreInterrupts(was);
  EXPECT_FALSE(board_.interrupts_on());
  RestoreInterrupts(true);
  EXPECT_TRUE(board_.interrupts_on());
}

TEST_F(Board, MaskedLineAndUnhookedVectorDeliverNothingToTheProgram) {
  HookCom1(0x0C, 0x3F8);
  line_.Feed("a");
  board_.Poll();  // IRQ 4 still masked as the BIOS left it
  EXPECT_EQ(g_entries, 0);
  setvect(0x0C, nullptr);
  outb(pic_port::kMasterMask, 0xA8);
  // The default handler ended the interrupt: nothing is left in service.
  EXPECT_EQ(board_.master().in_service(), 0);
  EXPECT_EQ(g_entries, 0);
}

TEST_F(Board, IdleCallReadsTheLineAndDelivers) {
  HookCom1(0x0C, 0x3F8);
  outb(pic_port::kMasterMask, static_cast<uint8_t>(inb(pic_port::kMasterMask) & ~0x10));
  line_.Feed("xyz");
  idle_.Pause();
  EXPECT_EQ(g_entries, 3);
  EXPECT_EQ(g_byte, 'z');
}

TEST_F(Board, LineBytesArriveNoFasterThanTheProgrammedSpeed) {
  HookCom1At9600();
  line_.Feed(std::string(100, 'p'));
  idle_.Pause();
  EXPECT_EQ(g_entries, 9);
  idle_.Pause();
  EXPECT_EQ(g_entries, 19);
  // A quiet line saves up nothing: after a long wait the next bytes still come at line speed,
  // at most a short burst of 20 ms at once.
  line_.Take();
  while (line_.pending_input() > 0) idle_.Pause();
  clock_.AdvanceMs(5000);
  const int before = g_entries;
  line_.Feed(std::string(100, 'q'));
  idle_.Pause();
  EXPECT_LE(g_entries - before, 20);
  EXPECT_GE(g_entries - before, 9);
}

TEST_F(Board, TelnetCommandsCountInTheLineSpeedAndAreNoActivity) {
  auto inner = std::make_unique<FakeLine>();
  FakeLine& wire = *inner;
  TelnetLine telnet(std::move(inner));
  lines_.Attach(1, &telnet);
  HookCom1At9600();
  std::string flood;
  for (int i = 0; i < 500; ++i) flood += "\xFF\xF1";  // NOP
  wire.Feed(flood + "k");
  idle_.Pause();
  // One pause takes what the line speed allows, and the flood is no key: the polls of a wait
  // still add up to its pauses, where signals and the watchdog are looked at.
  EXPECT_GE(wire.pending_input(), flood.size() + 1 - 10);
  const uint64_t pauses = idle_.pauses();
  for (uint32_t i = 0; i < kPollsPerPause; ++i) NotePoll();
  EXPECT_EQ(idle_.pauses(), pauses + 1);
  int passes = 0;
  while (g_entries == 0 && passes < 1000) {
    idle_.Pause();
    ++passes;
  }
  EXPECT_EQ(g_byte, 'k');
  EXPECT_GE(passes, static_cast<int>(flood.size() / 10) - 2);
}

TEST_F(Board, BetweenIdleCallsTheLineIsLookedAtEveryFewPortAccesses) {
  inb(0x3F8 + uart_reg::kIntEnable);  // the program starts using COM1
  line_.Feed("x");
  clock_.AdvanceMs(1);
  // Reads that are no status poll, so no idle call comes between.
  for (uint32_t i = 0; i < SerialBoard::kAccessesPerLook && !board_.uart(1).receive_ready(); ++i) {
    inb(0x3F8 + uart_reg::kIntEnable);
  }
  EXPECT_TRUE(board_.uart(1).receive_ready());
  EXPECT_EQ(idle_.pauses(), 0u);
}

TEST_F(Board, ProgrammedDivisorSetsTheLineSpeedWhenTheLatchCloses) {
  outb(0x3FB, lcr::kDivisorLatch | 0x03);
  outb(0x3F8, 6);
  outb(0x3F9, 0);
  EXPECT_EQ(line_.speed(), 0u);
  outb(0x3FB, 0x03);
  EXPECT_EQ(line_.speed(), 19200u);
}

TEST_F(Board, LineCarrierAndCtsShowInTheModemStatus) {
  inb(0x3FE);
  board_.Poll();
  EXPECT_EQ(inb(0x3FE) & (msr::kDcd | msr::kCts), msr::kDcd | msr::kCts);
  line_.Hangup();
  board_.Poll();
  EXPECT_EQ(inb(0x3FE) & msr::kDcd, 0);
}

class HighIrqBoard : public Board {
 protected:
  HighIrqBoard() : Board({{{0x3F8, 11}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}}}) {}
};

TEST_F(HighIrqBoard, SlaveRequestsArriveThroughTheCascadeOnItsOwnVector) {
  HookCom1(0x73, 0x3F8);
  g_slave_too = true;
  outb(pic_port::kMasterMask, static_cast<uint8_t>(inb(pic_port::kMasterMask) & ~0x04));
  outb(pic_port::kSlaveMask, static_cast<uint8_t>(inb(pic_port::kSlaveMask) & ~0x08));
  line_.Feed("s");
  board_.Poll();
  EXPECT_EQ(g_entries, 1);
  EXPECT_EQ(g_byte, 's');
  EXPECT_EQ(board_.master().in_service(), 0);
  EXPECT_EQ(board_.slave().in_service(), 0);
  // With the cascade masked at the master, the slave's request does not get through.
  outb(pic_port::kMasterMask, static_cast<uint8_t>(inb(pic_port::kMasterMask) | 0x04));
  line_.Feed("t");
  board_.Poll();
  EXPECT_EQ(g_entries, 1);
}

}  // namespace
}  // namespace pc
