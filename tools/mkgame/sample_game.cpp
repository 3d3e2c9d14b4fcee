/*
 * Builds a sample host-game directory whose bytes depend only on the options. Every record starts
 * as noise from a seeded xorshift generator, and named fields are then written over it.
 * WriteSampleGame creates MAIL first, then writes TRADER.DAT from SampleTraders and GAME.DAT with
 * the bank limit. SHIP.DAT and MERIDUN.DAT follow through WriteRecords, then a two-byte
 * MERIDUN.EXE, NODE1.DAT and INFO.1. Every file is opened with truncation, so a second run over
 * the same directory rewrites each one. A failed open stops the run with a reason, while write
 * failures are gathered and reported once at the end.
 */
#include "tools/mkgame/sample_game.h"

#include <array>
#include <filesystem>
#include <fstream>

#include "gamedata/game_files.h"
#include "gamedata/record_bytes.h"
#include "tools/mkgame/session_file.h"

namespace mkgame {

namespace {

// A small deterministic generator, so that every run writes the same bytes.
class Noise {
 public:
  // Arithmetic wraps modulo 2^32. Seed 0 gives the nonzero state 0x9E3779B9, which matters because
  // a zero state would stay zero under the shifts in Next.
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
  // Three xorshift steps on the 32-bit state; the returned byte is bits 7 to 14 of the new state.
  uint8_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<uint8_t>(state_ >> 7);
  }
  template <typename Bytes>
  void Fill(Bytes& bytes) {
    for (auto& b : bytes) b = Next();
  }

 private:
  uint32_t state_;
};

struct SampleTrader {
  const char* name;
  const char* ship;
  const char* science;
  const char* weapons;
  const char* model;
  int32_t experience;
  int32_t space_bucks;
  int32_t bank_bucks;
  int32_t shields;
  int32_t drones;
  int32_t reactor;
  int32_t hyper_jump;
  int16_t rating;  // fiftieths
  int16_t cartel;
  uint8_t organization;
  int8_t torpedoes;
  uint8_t dead;
};

// Names chosen so that a search for "ark" meets living and dead traders, upper and lower case.
constexpr SampleTrader kTraders[] = {
    {"Mark", "Sunrunner", "Ellis Vance", "Tomas Brede", "Corsair Mk II", 1234567, 250000, 1500000,
     4200, 350, 1234567, 87, 1234, 0, 1, 12, 0},
    {"Darkstar", "Black Comet", "Ilsa Marr", "Gunnar Holt", "Raptor", 845210, 98000, 2750000, 9800,
     1200, 640, 45, 1000, 3, 2, -1, 0},
    {"Marko Ramius", "Red October", "Vasily Borodin", "Yuri Padorin", "Typhoon", 66000, 12000, 0,
     300, 20, 80, 0, 250, 0, 0, 0, 1},
    {"Star Lord", "Milano", "Rocket", "Groot", "Scout", 15400, 4500, 22000, 150, 10, 40, 12, 49, 0,
     0, 3, 0},
    {"Lady Markham", "Silver Heron", "Dr. Ophelia Pike", "Bram Kettle", "Clipper", 302000, 131072,
     880000, 2100, 400, 310, 30, 640, 3, 1, 8, 0},
    {"Nova Queen", "Supernova", "Kira Lenz", "Axel Strom", "Dreadnought", 2999999, 1000000,
     2147483000, 25000, 5000, 1500, 99, 1999, 7, 2, 40, 0},
    {"Orion Dust", "Nebula Drift", "Pell Amsel", "Dorn Kask", "Freighter", 720, 100000, 0, 50, 0,
     12, 3, 5, 0, 0, 0, 0},
    {"Captain Zed", "Zephyr", "Nim", "Largo", "Interceptor", 48000, 99999, 100001, 800, 75, 120, 20,
     410, 1, 1, 5, 0},
    {"the dark knight", "Batwing", "Lucius Fox", "Alfred P.", "Stealth Cruiser", 510000, 777777,
     3000000, 6000, 900, 800, 60, 1500, 0, 0, 20, 0},
    {"Maximilian Von Starbright", "Grand Illusion of Space", "Augustina Delacroix",
     "Fitzgerald Montgomery", "Imperial Yacht Deluxe", 1000, 5, 10, 1, 1, 1, 1, 50, 0, 2, 0, 0},
    {"Quasar Kid", "Pulsar", "Tess Orlov", "Benji Rook", "Scout", -500, -2500, 0, 0, 0, 0, 0, -75,
     0, 0, 0, 0},
    {"Bilbo Spacer", "Bag End", "Frodo", "Samwise", "Hobbit Hauler", 111, 111111, 111, 11, 1, 1, 1,
     11, 0, 0, 1, 0},
};

// Number must be at least 1. Numbers 1 to 12 take the table entries in order. From 13 on the table
// repeats (13 uses entry 1), but the name becomes "Trader N" and dead is recomputed: 14 and 21 are
// dead, while 13 and 15 are not.
dl::TraderRecord MakeTrader(int number) {
  dl::TraderRecord record;
  // Noise comes first, so every byte the setters below leave untouched is still fixed by the
  // trader's number.
  Noise(static_cast<uint32_t>(number)).Fill(record.bytes);
  constexpr int kNamed = static_cast<int>(std::size(kTraders));
  SampleTrader t = kTraders[(number - 1) % kNamed];
  std::string name = t.name;
  if (number > kNamed) {
    // Later traders are numbered; every seventh of them is dead.
    name = "Trader " + std::to_string(number);
    t.dead = number % 7 == 0 ? 1 : 0;
  }
  record.SetName(name);
  record.SetShipName(t.ship);
  record.SetScienceOfficer(t.science);
  record.SetWeaponsEngineer(t.weapons);
  record.SetShipModel(t.model);
  record.SetExperience(t.experience);
  record.SetSpaceBucks(t.space_bucks);
  record.SetBankBucks(t.bank_bucks);
  record.SetShieldPower(t.shields);
  record.SetFighterDrones(t.drones);
  record.SetReactorUnits(t.reactor);
  record.SetHyperJumpPower(t.hyper_jump);
  record.SetTacticalRating(t.rating);
  record.SetCartelNumber(t.cartel);
  record.SetOrganization(t.organization);
  record.SetTorpedoBays(t.torpedoes);
  record.SetDead(t.dead);
  return record;
}

template <size_t N>
void WriteRecords(std::ofstream& out, int count, uint32_t seed_base, const char* (*name_of)(int)) {
  for (int i = 1; i <= count; ++i) {
    std::array<uint8_t, N> record{};
    Noise(seed_base + static_cast<uint32_t>(i)).Fill(record);
    dl::PutCounted<25>(record.data(), name_of(i));
    out.write(reinterpret_cast<const char*>(record.data()), N);
  }
}

const char* ShipModelName(int i) {
  static constexpr const char* kModels[] = {"Scout",   "Freighter",   "Clipper", "Raptor",
                                            "Typhoon", "Interceptor", "Corsair", "Dreadnought"};
  // Numbers wrap, so ship 9 is a Scout again.
  return kModels[(i - 1) % std::size(kModels)];
}

const char* PlanetName(int i) {
  static constexpr const char* kPlanets[] = {"Meridun Prime", "Docklands", "Vesper", "Kal Tor",
                                             "Ashfall",       "Oberon",    "Nadir",  "Solace",
                                             "Thule",         "Ember"};
  // Planet 11 is Meridun Prime again.
  return kPlanets[(i - 1) % std::size(kPlanets)];
}

// Text files of the DOS world: lines end in CR LF.
void WriteLines(std::ofstream& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out << line << "\r\n";
}

}  // namespace

// Element k holds trader number k + 1; a count of 0 or less gives an empty vector.
std::vector<dl::TraderRecord> SampleTraders(int count) {
  std::vector<dl::TraderRecord> traders;
  for (int n = 1; n <= count; ++n) traders.push_back(MakeTrader(n));
  return traders;
}

bool WriteSampleGame(const std::string& directory, const SampleOptions& options,
                     std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir(directory);
  // This also creates the directory itself when it is missing; an existing directory is no error.
  fs::create_directories(dir / "MAIL", ec);
  if (ec) {
    error = "cannot create " + (dir / "MAIL").string() + ": " + ec.message();
    return false;
  }
  // On a failed open this sets error and answers false, and the caller returns at once, leaving
  // any files already written in place.
  auto open = [&](const char* name, std::ofstream& out) {
    out.open(dir / name, std::ios::binary | std::ios::trunc);
    if (!out) error = "cannot write " + (dir / name).string();
    return static_cast<bool>(out);
  };

  std::ofstream traders;
  if (!open("TRADER.DAT", traders)) return false;
  // Records go back to back with no header, in trader-number order.
  for (const dl::TraderRecord& t : SampleTraders(options.traders)) {
    traders.write(reinterpret_cast<const char*>(t.bytes.data()), t.bytes.size());
  }

  std::ofstream game;
  if (!open("GAME.DAT", game)) return false;
  dl::GameRecord settings;
  // Seed 9001 lies outside the trader (1-1000), ship (5001-6000) and planet (7001-8000) seed
  // ranges that mkgame's limits allow.
  Noise(9001).Fill(settings.bytes);
  settings.SetBankLimit(options.bank_limit);
  game.write(reinterpret_cast<const char*>(settings.bytes.data()), settings.bytes.size());

  std::ofstream ships;
  if (!open("SHIP.DAT", ships)) return false;
  WriteRecords<dl::kShipRecordSize>(ships, options.ships, 5000, ShipModelName);

  std::ofstream planets;
  if (!open("MERIDUN.DAT", planets)) return false;
  WriteRecords<dl::kPlanetRecordSize>(planets, options.planets, 7000, PlanetName);

  // The host game's program is none of ours: a stand-in, so that the installer finds the directory.
  std::ofstream program;
  if (!open("MERIDUN.EXE", program)) return false;
  // Only the two-byte DOS executable signature.
  program << "MZ";

  std::ofstream node;
  if (!open("NODE1.DAT", node)) return false;
  WriteLines(node, {
                       "; Node 1: a local console session",
                       "COLOR",
                       "BBSTYPE LOCAL",
                       "STATUS ON",
                       "STATFORE 15",
                       "STATBACK 1",
                       "SYSOPFIRST Sample",
                       "SYSOPLAST Sysop",
                       "BBSNAME The Sample Dock",
                       "BBSDROP C:\\BBS\\NODE1",
                       "MAXTIME 60",
                       "COMPORT 1",
                   });

  std::ofstream info;
  if (!open("INFO.1", info)) return false;
  // The session always names trader 1 as the player.
  WriteLines(info, SessionFileLines(1, options.remote));

  // A failed write sets the stream's failbit, which the open checks cannot see, so every stream is
  // tested again here.
  const bool ok = traders && game && ships && planets && program && node && info;
  if (!ok) error = "a write failed in " + directory;
  return ok;
}

}  // namespace mkgame
