// Trader records for tests: every byte noise that depends only on the trader's number, so that
// carrying the host game's bytes through unchanged is checked byte for byte, with the fields a
// test names written over it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gamedata/trader_record.h"

namespace testing_support {

// A trader whose every byte is noise from its number, with a readable name.
inline dl::TraderRecord NoiseTrader(int number, std::string_view name, uint8_t dead = 0) {
  dl::TraderRecord t;
  uint32_t state = static_cast<uint32_t>(number) * 2654435761u + 12345u;
  for (uint8_t& b : t.bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  t.SetName(name);
  t.SetDead(dead);
  return t;
}

// One trader of a test file: every field the IGM and the mail show or change. The cartel, when
// unset, keeps the noise under it.
struct TestTrader {
  const char* name;
  int32_t space_bucks = 5000;
  uint8_t dead = 0;
  const char* ship = "Star Runner";
  const char* science = "Tovak";
  const char* weapons = "Rhea";
  const char* model = "Corvette";
  int32_t experience = 4200;
  int32_t bank = 25000;
  int32_t drones = 12;
  int32_t reactor = 300;
  int32_t hyper = 40;
  int32_t shield = 800;
  int16_t rating = 1234;
  uint8_t organization = 1;
  int8_t torpedoes = 6;
  std::optional<int16_t> cartel = std::nullopt;
};

// The record of trader number (1-based) t: the fields of t over the noise of its number.
inline dl::TraderRecord MakeTraderRecord(const TestTrader& t, int number) {
  dl::TraderRecord record = NoiseTrader(number, t.name, t.dead);
  record.SetShipName(t.ship);
  record.SetScienceOfficer(t.science);
  record.SetWeaponsEngineer(t.weapons);
  record.SetShipModel(t.model);
  record.SetSpaceBucks(t.space_bucks);
  record.SetBankBucks(t.bank);
  record.SetExperience(t.experience);
  record.SetFighterDrones(t.drones);
  record.SetReactorUnits(t.reactor);
  record.SetHyperJumpPower(t.hyper);
  record.SetShieldPower(t.shield);
  record.SetTacticalRating(t.rating);
  record.SetOrganization(t.organization);
  record.SetTorpedoBays(t.torpedoes);
  if (t.cartel) record.SetCartelNumber(*t.cartel);
  return record;
}

}  // namespace testing_support
