// The host game's 689-byte player record, held as the bytes of the file with typed fields at
// fixed offsets; the host game's own bytes between the fields are carried through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gamedata/record_bytes.h"
#include "util/counted_string.h"

namespace dl {

// TRADER.DAT is read in whole records of this size: the file's length divided by it gives the
// record count, so a 1,380-byte file holds two records (1,378 bytes) and a 2-byte tail that no
// record read touches.
constexpr size_t kTraderRecordSize = 689;
// One length for all five text fields; GetCounted and PutCounted take it as their template
// argument.
constexpr size_t kTraderNameLength = 25;

using TraderName = CountedString<kTraderNameLength>;

// Field offsets within the record.
namespace trader_offset {
// The name's slot runs 52 bytes, while the other text fields start 26 apart; bytes that no offset
// names are never touched by the accessors and so pass through a load and a save unchanged.
constexpr size_t kName = 0;
constexpr size_t kShipName = 52;
constexpr size_t kScienceOfficer = 78;
constexpr size_t kWeaponsEngineer = 104;
// Offsets from here to kExperience start four-byte fields; the ones at 424, 428 and 432 sit back
// to back.
constexpr size_t kShieldPower = 390;
constexpr size_t kFighterDrones = 398;
constexpr size_t kReactorUnits = 406;
constexpr size_t kHyperJumpPower = 410;
constexpr size_t kSpaceBucks = 424;
constexpr size_t kBankBucks = 428;
constexpr size_t kExperience = 432;
constexpr size_t kTacticalRating = 462;  // fiftieths: 1000 reads 20.0
constexpr size_t kShipModel = 464;
constexpr size_t kCartelNumber = 610;
constexpr size_t kOrganization = 665;  // 0 Neutral, 1 Alliance, 2 Maraken
constexpr size_t kTorpedoBays = 668;
constexpr size_t kDead = 673;  // 0 alive, anything else dead
}  // namespace trader_offset

// Value-initialised to zeros, so a fresh record reads as alive with every number 0. Copying it
// copies all 689 bytes, which lets LoadTrader read into a local and replace CurrentTrader only
// after the read succeeds.
struct TraderRecord {
  std::array<uint8_t, kTraderRecordSize> bytes{};

  TraderName Name() const { return Counted(trader_offset::kName); }
  void SetName(std::string_view v) { SetCounted(trader_offset::kName, v); }
  TraderName ShipName() const { return Counted(trader_offset::kShipName); }
  void SetShipName(std::string_view v) { SetCounted(trader_offset::kShipName, v); }
  TraderName ScienceOfficer() const { return Counted(trader_offset::kScienceOfficer); }
  void SetScienceOfficer(std::string_view v) { SetCounted(trader_offset::kScienceOfficer, v); }
  TraderName WeaponsEngineer() const { return Counted(trader_offset::kWeaponsEngineer); }
  void SetWeaponsEngineer(std::string_view v) { SetCounted(trader_offset::kWeaponsEngineer, v); }
  TraderName ShipModel() const { return Counted(trader_offset::kShipModel); }
  void SetShipModel(std::string_view v) { SetCounted(trader_offset::kShipModel, v); }

  // Four-byte fields go through GetInt32 and PutInt32 at their offset, so the layout never depends
  // on the compiler's struct layout or padding.
  int32_t ShieldPower() const { return GetInt32(&bytes[trader_offset::kShieldPower]); }
  void SetShieldPower(int32_t v) { PutInt32(&bytes[trader_offset::kShieldPower], v); }
  int32_t FighterDrones() const { return GetInt32(&bytes[trader_offset::kFighterDrones]); }
  void SetFighterDrones(int32_t v) { PutInt32(&bytes[trader_offset::kFighterDrones], v); }
  int32_t ReactorUnits() const { return GetInt32(&bytes[trader_offset::kReactorUnits]); }
  void SetReactorUnits(int32_t v) { PutInt32(&bytes[trader_offset::kReactorUnits], v); }
  int32_t HyperJumpPower() const { return GetInt32(&bytes[trader_offset::kHyperJumpPower]); }
  void SetHyperJumpPower(int32_t v) { PutInt32(&bytes[trader_offset::kHyperJumpPower], v); }
  int32_t SpaceBucks() const { return GetInt32(&bytes[trader_offset::kSpaceBucks]); }
  void SetSpaceBucks(int32_t v) { PutInt32(&bytes[trader_offset::kSpaceBucks], v); }
  int32_t BankBucks() const { return GetInt32(&bytes[trader_offset::kBankBucks]); }
  void SetBankBucks(int32_t v) { PutInt32(&bytes[trader_offset::kBankBucks], v); }
  int32_t Experience() const { return GetInt32(&bytes[trader_offset::kExperience]); }
  void SetExperience(int32_t v) { PutInt32(&bytes[trader_offset::kExperience], v); }

  int16_t TacticalRating() const { return GetInt16(&bytes[trader_offset::kTacticalRating]); }
  void SetTacticalRating(int16_t v) { PutInt16(&bytes[trader_offset::kTacticalRating], v); }
  int16_t CartelNumber() const { return GetInt16(&bytes[trader_offset::kCartelNumber]); }
  void SetCartelNumber(int16_t v) { PutInt16(&bytes[trader_offset::kCartelNumber], v); }

  uint8_t Organization() const { return bytes[trader_offset::kOrganization]; }
  void SetOrganization(uint8_t v) { bytes[trader_offset::kOrganization] = v; }
  // Stored as one raw byte and read as signed: 255 reads back as -1, and SetTorpedoBays(-1) stores
  // 255.
  int8_t TorpedoBays() const { return static_cast<int8_t>(bytes[trader_offset::kTorpedoBays]); }
  void SetTorpedoBays(int8_t v) { bytes[trader_offset::kTorpedoBays] = static_cast<uint8_t>(v); }
  // Any non-zero byte means dead, so callers test against 0, as FindTrader does, rather than
  // against 1.
  uint8_t Dead() const { return bytes[trader_offset::kDead]; }
  void SetDead(uint8_t v) { bytes[trader_offset::kDead] = v; }

 private:
  // Every text field shares kTraderNameLength, so a new text field needs only its offset.
  TraderName Counted(size_t offset) const { return GetCounted<kTraderNameLength>(&bytes[offset]); }
  void SetCounted(size_t offset, std::string_view v) {
    PutCounted<kTraderNameLength>(&bytes[offset], v);
  }
};

}  // namespace dl
