/*
 * Tests dl::TraderRecord, a fixed 689-byte record read and written through field accessors. Every
 * setter must change only its own byte range and read back what it stored. Integers are stored
 * little-endian. Names are a length byte followed by up to 25 characters. The field and
 * replay-shortening tests start from a NoiseTrader record and compare it byte by byte with an
 * untouched copy, so any stray write shows up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gamedata/trader_record.h"
#include "tests/gamedata/noise_trader.h"

namespace {

using gamedata_test::NoiseTrader;

// One table row: the byte range [offset, offset + width) that the field owns, a setter, and a
// check that the stored value reads back. Text fields have width 26: one length byte plus 25
// characters.
struct FieldCase {
  const char* field;
  size_t offset;
  size_t width;
  std::function<void(dl::TraderRecord&)> set;
  std::function<bool(const dl::TraderRecord&)> reads_back;
};

// Each field lands at its own offset and nowhere else; the bytes between stay as read.
TEST(TraderRecord, EachFieldTouchesOnlyItsOwnBytes) {
  using R = dl::TraderRecord;
  // The values sit at edges: negatives in signed fields, 70000 beyond 16 bits, the int32 maximum
  // in Experience, and -1000 in a 2-byte field, so a wrong width or sign would show.
  const FieldCase cases[] = {
      {"Name", 0, 26, [](R& r) { r.SetName("Zed"); }, [](const R& r) { return r.Name() == "Zed"; }},
      {"ShipName", 52, 26, [](R& r) { r.SetShipName("Ark"); },
       [](const R& r) { return r.ShipName() == "Ark"; }},
      {"ScienceOfficer", 78, 26, [](R& r) { r.SetScienceOfficer("Sci"); },
       [](const R& r) { return r.ScienceOfficer() == "Sci"; }},
      {"WeaponsEngineer", 104, 26, [](R& r) { r.SetWeaponsEngineer("Wep"); },
       [](const R& r) { return r.WeaponsEngineer() == "Wep"; }},
      {"ShieldPower", 390, 4, [](R& r) { r.SetShieldPower(-2); },
       [](const R& r) { return r.ShieldPower() == -2; }},
      {"FighterDrones", 398, 4, [](R& r) { r.SetFighterDrones(70000); },
       [](const R& r) { return r.FighterDrones() == 70000; }},
      {"ReactorUnits", 406, 4, [](R& r) { r.SetReactorUnits(1234567); },
       [](const R& r) { return r.ReactorUnits() == 1234567; }},
      {"HyperJumpPower", 410, 4, [](R& r) { r.SetHyperJumpPower(3); },
       [](const R& r) { return r.HyperJumpPower() == 3; }},
      {"SpaceBucks", 424, 4, [](R& r) { r.SetSpaceBucks(100000); },
       [](const R& r) { return r.SpaceBucks() == 100000; }},
      {"BankBucks", 428, 4, [](R& r) { r.SetBankBucks(-1); },
       [](const R& r) { return r.BankBucks() == -1; }},
      {"Experience", 432, 4, [](R& r) { r.SetExperience(2147483647); },
       [](const R& r) { return r.Experience() == 2147483647; }},
      {"TacticalRating", 462, 2, [](R& r) { r.SetTacticalRating(-1000); },
       [](const R& r) { return r.TacticalRating() == -1000; }},
      {"ShipModel", 464, 26, [](R& r) { r.SetShipModel("Raptor"); },
       [](const R& r) { return r.ShipModel() == "Raptor"; }},
      {"CartelNumber", 610, 2, [](R& r) { r.SetCartelNumber(0); },
       [](const R& r) { return r.CartelNumber() == 0; }},
      {"Organization", 665, 1, [](R& r) { r.SetOrganization(2); },
       [](const R& r) { return r.Organization() == 2; }},
      {"TorpedoBays", 668, 1, [](R& r) { r.SetTorpedoBays(-1); },
       [](const R& r) { return r.TorpedoBays() == -1; }},
      {"Dead", 673, 1, [](R& r) { r.SetDead(1); }, [](const R& r) { return r.Dead() == 1; }},
  };
  // Pins the struct to exactly 689 bytes, so the byte-by-byte comparison below sees the whole
  // record with no padding.
  static_assert(sizeof(dl::TraderRecord) == 689);
  for (const FieldCase& c : cases) {
    // A fresh pair for each case, so one case's write cannot leak into the next case's "before".
    const dl::TraderRecord before = NoiseTrader(7, "Somebody Long Named");
    dl::TraderRecord after = before;
    c.set(after);
    EXPECT_TRUE(c.reads_back(after)) << c.field;
    for (size_t i = 0; i < dl::kTraderRecordSize; ++i) {
      // Only bytes outside the field are compared; for ShieldPower, bytes 390 to 393 are skipped.
      // ASSERT stops the test at the first stray byte instead of listing hundreds.
      if (i < c.offset || i >= c.offset + c.width) {
        ASSERT_EQ(after.bytes[i], before.bytes[i]) << c.field << " touched byte " << i;
      }
    }
  }
}

// Checks both directions: setters write the low byte first, and a getter assembles bytes the same
// way.
TEST(TraderRecord, IntegersAreLittleEndian) {
  dl::TraderRecord r;
  r.SetSpaceBucks(0x01020304);
  r.SetTacticalRating(1000);
  r.SetTorpedoBays(-1);
  // 0x01020304 at 424 is stored as 04 03 02 01; 1000 = 0x03E8 is stored as E8 03; -1 in a one-byte
  // field is FF.
  EXPECT_EQ(r.bytes[424], 0x04);
  EXPECT_EQ(r.bytes[425], 0x03);
  EXPECT_EQ(r.bytes[426], 0x02);
  EXPECT_EQ(r.bytes[427], 0x01);
  EXPECT_EQ(r.bytes[462], 0xE8);
  EXPECT_EQ(r.bytes[463], 0x03);
  EXPECT_EQ(r.bytes[668], 0xFF);
  // FE FF FF FF read little-endian is 0xFFFFFFFE, which is -2 as a signed 32-bit value.
  r.bytes[432] = 0xFE;
  r.bytes[433] = 0xFF;
  r.bytes[434] = 0xFF;
  r.bytes[435] = 0xFF;
  EXPECT_EQ(r.Experience(), -2);
}

// "Darkstar X" fills bytes 1 to 10. After SetName("Mark"), byte 0 is 4 and bytes 1 to 4 are
// "Mark", while bytes 5 to 10 keep "star X": the leftover tail is not cleared.
TEST(TraderRecord, ShorterNameChangesOnlyTheLengthByteAndItsCharacters) {
  dl::TraderRecord r = NoiseTrader(3, "Darkstar X");  // 10 characters
  const dl::TraderRecord before = r;
  r.SetName("Mark");
  EXPECT_EQ(r.bytes[0], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.bytes[1]), 4), "Mark");
  for (size_t i = 5; i < dl::kTraderRecordSize; ++i) ASSERT_EQ(r.bytes[i], before.bytes[i]) << i;
}

// A 30-character name is stored as its first 25 characters. The getter clamps an oversized length
// byte to 25, so it never reads past its own 26 bytes.
TEST(TraderRecord, NamesAreCutAt25AndALengthByteAbove25ReadsAs25) {
  dl::TraderRecord r;
  r.SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_EQ(r.Name().view(), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(r.bytes[26], 0);  // the next field's first byte is untouched
  // With ShipName's length byte at 200, the read stops at 25 characters and does not run into
  // ScienceOfficer at 78.
  r.bytes[52] = 200;          // a damaged length byte of ShipName
  EXPECT_EQ(r.ShipName().size(), 25u);
}

}  // namespace
