#include "tests/support/sharing_table.h"

#include <gtest/gtest.h>

#include "platform/dos.h"

namespace pc {

const char* const kExpectedSharing[15] = {
    "YYYNNN1NNNNN1NN",  // Compat R
    "YYYNNNNNNNNNNNN",  // Compat W
    "YYYNNNNNNNNNNNN",  // Compat RW
    "CCCNNNNNNNNNNNN",  // DenyAll R
    "CCCNNNNNNNNNNNN",  // DenyAll W
    "CCCNNNNNNNNNNNN",  // DenyAll RW
    "2CCNNNYNNNNNYNN",  // DenyWr R
    "CCCNNNNNNYNNYNN",  // DenyWr W
    "CCCNNNNNNNNNYNN",  // DenyWr RW
    "CCCNNNNYNNNNNYN",  // DenyRd R
    "CCCNNNNNNNYNNYN",  // DenyRd W
    "CCCNNNNNNNNNNYN",  // DenyRd RW
    "2CCNNNYYYNNNYYY",  // DenyNone R
    "CCCNNNNNNYYYYYY",  // DenyNone W
    "CCCNNNNNNNNNYYY",  // DenyNone RW
};

void ExpectEveryCell(OtherNode& holder, const char* name,
                     const std::function<uint16_t(uint8_t mode)>& try_open) {
  for (int held = 0; held < 15; ++held) {
    for (int wanted = 0; wanted < 15; ++wanted) {
      ASSERT_EQ(holder.Open(name, SharingModeOf(held)), dos_error::kOk) << held;
      const bool joins = kExpectedSharing[held][wanted] == 'Y';
      EXPECT_EQ(try_open(SharingModeOf(wanted)), joins ? dos_error::kOk : dos_error::kAccessDenied)
          << "held " << std::hex << int{SharingModeOf(held)} << " wanted "
          << int{SharingModeOf(wanted)};
      holder.CloseAll();
    }
  }
}

}  // namespace pc
