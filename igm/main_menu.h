// The office's menu: the player's four names for a fee, the own report, the bribe and the
// dice game that no menu line shows.
#pragma once

#include <cstdint>

namespace dl {

// The fee for any one new name.
constexpr int32_t kNameFee = 1000;

// Runs menu passes until the player chooses Q.
void MainMenu();

}  // namespace dl
