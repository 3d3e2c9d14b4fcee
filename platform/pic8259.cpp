#include "platform/pic8259.h"

#include <bit>

namespace pc {

void Pic8259::reset() {
  vector_base_ = power_on_base_;
  imr_ = power_on_mask_;
  irr_ = 0;
  isr_ = 0;
  read_isr_ = false;
  init_step_ = 0;
}

uint8_t Pic8259::read(int offset) const {
  if (offset & 1) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic8259::write(int offset, uint8_t value) {
  if (offset & 1) {
    if (init_step_ == 0) {
      imr_ = value;  // OCW1
      return;
    }
    // The initialisation words after ICW1, in order.
    if (init_step_ == 2) {
      vector_base_ = value & pic_cmd::kIcw2VectorBase;
      // ICW1 11h clears the single bit and sets the ICW4 bit, so init_step_ runs 2, 3, 4, then 0;
      // ICW1 13h skips step 3.
      init_step_ = expect_icw3_ ? 3 : (expect_icw4_ ? 4 : 0);
    } else if (init_step_ == 3) {
      init_step_ = expect_icw4_ ? 4 : 0;
    } else {
      init_step_ = 0;
    }
    return;
  }
  if (value & pic_cmd::kInit) {
    // Unlike reset(), ICW1 leaves every line unmasked.
    imr_ = 0;
    irr_ = 0;
    isr_ = 0;
    read_isr_ = false;
    expect_icw3_ = (value & pic_cmd::kInitSingle) == 0;
    expect_icw4_ = (value & pic_cmd::kInitNeedsIcw4) != 0;
    init_step_ = 2;
    return;
  }
  if ((value & pic_cmd::kCommandKind) == pic_cmd::kOcw3) {
    // OCW3 bits 1-0: 11 selects ISR, 10 selects IRR, and any other value keeps the current choice.
    if ((value & pic_cmd::kOcw3ReadIsr) == pic_cmd::kOcw3ReadIsr)
      read_isr_ = true;
    else if ((value & pic_cmd::kOcw3ReadIsr) == pic_cmd::kOcw3ReadIrr)
      read_isr_ = false;
    return;
  }
  const uint8_t eoi = value & pic_cmd::kEoiMask;
  if (eoi == pic_cmd::kNonSpecificEoi) {
    // isr_ & (isr_ - 1) clears the lowest set bit, the highest-priority line; for example, 0Ah
    // becomes 08h.
    isr_ = static_cast<uint8_t>(isr_ & (isr_ - 1));  // the highest priority in service
  } else if (eoi == pic_cmd::kSpecificEoi) {
    isr_ = static_cast<uint8_t>(isr_ & ~(1u << (value & 7)));
  }
}

int Pic8259::pending() const {
  const unsigned requests = static_cast<unsigned>(irr_ & ~imr_) & 0xFFu;
  if (requests == 0) return -1;
  const int line = std::countr_zero(requests);
  // What is in service holds back its own line and every line of lower priority.
  if (isr_ != 0 && std::countr_zero(static_cast<unsigned>(isr_)) <= line) return -1;
  return line;
}

int Pic8259::acknowledge() {
  const int line = pending();
  if (line < 0) return -1;
  const uint8_t bit = static_cast<uint8_t>(1u << line);
  irr_ = static_cast<uint8_t>(irr_ & ~bit);
  isr_ |= bit;
  return line;
}

}  // namespace pc
