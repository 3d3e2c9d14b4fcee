// One 8259 programmable interrupt controller: eight request lines, the mask, the request and
// in-service registers, end of interrupt, in the PC's fully nested edge-triggered mode.
#pragma once

#include <cstdint>

namespace pc {

constexpr int kPicLines = 8;  // request lines of one controller; the slave's are IRQ 8-15

namespace pic_cmd {
constexpr uint8_t kInit = 0x10;            // ICW1 (bit 4 set on the command port)
constexpr uint8_t kInitNeedsIcw4 = 0x01;   // ICW1: ICW4 follows
constexpr uint8_t kInitSingle = 0x02;      // ICW1: no cascade, so no ICW3
constexpr uint8_t kCommandKind = 0x18;     // bits 4-3 tell OCW2 (00) from OCW3 (01)
constexpr uint8_t kOcw3 = 0x08;            // OCW3 (bits 4-3 = 01)
constexpr uint8_t kOcw3ReadIsr = 0x03;     // OCW3: the command port reads ISR
constexpr uint8_t kOcw3ReadIrr = 0x02;     // OCW3: the command port reads IRR
constexpr uint8_t kNonSpecificEoi = 0x20;  // OCW2: ends the highest in-service interrupt
constexpr uint8_t kSpecificEoi = 0x60;     // OCW2: ends the interrupt of bits 2-0
constexpr uint8_t kEoiMask = 0xE0;
constexpr uint8_t kIcw2VectorBase = 0xF8;  // ICW2: bits 7-3 are the vector of line 0
}  // namespace pic_cmd

class Pic8259 {
 public:
  explicit Pic8259(uint8_t vector_base, uint8_t mask)
      : power_on_base_(vector_base), power_on_mask_(mask) {
    reset();
  }

  // The state the BIOS leaves: its vector base and mask, nothing requested or in service.
  void reset();

  // Offset 0 is the command port (20h, A0h), offset 1 the data port (21h, A1h).
  uint8_t read(int offset) const;
  void write(int offset, uint8_t value);

  // An input line: a rising edge latches a request; a line that falls before it was served
  // withdraws it.
  void set_line(int line, bool level) {
    const auto bit = static_cast<uint8_t>(1u << (line & 7));
    const bool was = (lines_ & bit) != 0;
    if (level && !was) irr_ |= bit;
    if (!level) irr_ = static_cast<uint8_t>(irr_ & ~bit);
    lines_ = static_cast<uint8_t>(level ? (lines_ | bit) : (lines_ & ~bit));
  }

  // The highest-priority unmasked request above everything in service, or -1.
  int pending() const;
  // No unmasked request at all: nothing can be pending (the cheap look before pending()).
  bool quiet() const { return (irr_ & ~imr_) == 0; }
  // INTA: moves the pending request into service and gives its line.
  int acknowledge();
  uint8_t vector_base() const { return vector_base_; }
  uint8_t mask() const { return imr_; }
  uint8_t requests() const { return irr_; }
  uint8_t in_service() const { return isr_; }

 private:
  uint8_t power_on_base_;
  uint8_t power_on_mask_;
  uint8_t vector_base_ = 0;
  uint8_t imr_ = 0;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t lines_ = 0;
  bool read_isr_ = false;
  int init_step_ = 0;  // ICW2.. still expected after an ICW1
  bool expect_icw3_ = false;
  bool expect_icw4_ = false;
};

}  // namespace pc
