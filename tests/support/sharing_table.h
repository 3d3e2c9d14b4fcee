// The DOS sharing table as the tests expect it, and the walk over every cell of it between a
// node that holds an open and another that tries to join it.
#pragma once

#include <cstdint>
#include <functional>

#include "tests/support/other_node.h"

namespace pc {

// Held open by row and wanted open by column, in the order Compat, DenyAll, DenyWr, DenyRd,
// DenyNone with R, W, RW inside each: Y joins, N and C are refused, 1 and 2 join only a
// read-only file.
extern const char* const kExpectedSharing[15];

// The DOS open mode (access and sharing bits) of a row or column.
inline uint8_t SharingModeOf(int index) {
  return static_cast<uint8_t>((index / 3) << 4 | (index % 3));
}

// For every cell: `holder` opens `name` in the row's mode, `try_open` opens it in the column's
// mode (and closes it again when that succeeded) and answers the DOS result, which must be 0
// exactly where the cell says Y and 5 elsewhere.
void ExpectEveryCell(OtherNode& holder, const char* name,
                     const std::function<uint16_t(uint8_t mode)>& try_open);

}  // namespace pc
