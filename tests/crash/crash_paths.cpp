/*
 * Builds the crash paths that AllPaths returns. Each path is a CrashPath with a setup that shapes
 * a sample game directory, a scripted play, a scripted next session, and the files to watch. It is
 * judged by check, which lists every broken invariant given the snapshots before, after a clean
 * run (done) and now, and by done, which says whether the work is complete. The helpers compare
 * TRADER.DAT records byte for byte, split CR LF text into whole lines, and drive the terminal by
 * waiting for screen text and typing keys. The test picks a path by its position in AllPaths, so
 * the order of that list is the order of the test cases.
 */
#include "tests/crash/crash_paths.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/e2e/trader_bytes.h"

namespace crash {

namespace {

namespace fs = std::filesystem;
using e2e::Bytes;
using e2e::Int32At;
using e2e::kTraderSize;
using testing_support::Terminal;
using Broken = std::vector<std::string>;

// The title that starts the installer's list entry; Entry joins it to this game's DOS path with a
// bar.
constexpr const char* kTitle = "`%D`9o`1ck`%l`9o`1g";
// Two other list lines, each "name|command" ended by CR LF; the installer checks require them to
// survive an add or remove.
constexpr const char* kOtherIgms = "A|C:\\A.EXE *\r\nB|C:\\B.EXE *\r\n";
// The bet of each BONES game; PlayBones adds it to Seen.delta on a win and subtracts it on a loss.
constexpr int32_t kStake = 100;
// The money the mail carries through its @MONEY line; MailRead lets the bank rise by exactly this
// amount, once.
constexpr int32_t kMailMoney = 500;
// The cartel number set before the mail is read; the mail's @NOCARTEL line is checked to bring it
// to 0.
constexpr int kCartel = 9;

Bytes AsBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Bytes TraderFile(const e2e::SampleGameDir& game) {
  return e2e::ReadBytes(game.file("TRADER.DAT"));
}

// Reads the whole file, writes one value and writes the file back. The field is a byte offset into
// the file, so it lands in the first record, the player's.
void PutTrader(const e2e::SampleGameDir& game, size_t field, int32_t value) {
  Bytes file = TraderFile(game);
  e2e::PutInt32At(file, field, value);
  e2e::WriteBytes(game.file("TRADER.DAT"), file);
}

// A little-endian 16-bit value from two bytes; bytes 9 and 0 give 9, which matches how MailSetup
// writes it.
int Cartel(const Bytes& file) {
  return file[e2e::kCartelField] | (file[e2e::kCartelField + 1] << 8);
}

// The DOS form of the game directory: upper case, ending with a backslash.
std::string Dos(const e2e::SampleGameDir& game) {
  // The leading slash of an absolute path turns into a backslash after "C:", so "/tmp/g" gives
  // "C:\TMP\G\".
  std::string path = "C:" + game.path() + "\\";
  for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return path;
}

std::string Entry(const e2e::SampleGameDir& game) {
  // The line the installer would write for this game; InstallerRemove puts it between the two
  // other lines.
  return std::string(kTitle) + "|" + Dos(game) + "DOCKLOG.EXE *";
}

// Lines ended by CR LF; false when the text ends inside a line.
bool WholeLines(const std::string& text, std::vector<std::string>& lines) {
  // Appends to lines and never clears them. Empty text gives no lines and true; "a\r\nb" adds "a"
  // and then returns false for the unfinished "b".
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return true;
}

// TRADER.DAT keeps its length and every record but the player's byte for byte; the player's
// own answers the rest.
void OthersAsBefore(const Files& before, const Files& now, Broken& broken) {
  // Content gives an empty string for a file missing from a snapshot, so a deleted TRADER.DAT
  // shows up as a size of 0.
  const Bytes was = AsBytes(Content(before, "TRADER.DAT"));
  const Bytes is = AsBytes(Content(now, "TRADER.DAT"));
  // When the sizes differ the records no longer line up, so there is nothing more to compare.
  if (is.size() != was.size()) {
    broken.push_back("TRADER.DAT is " + std::to_string(is.size()) + " bytes, was " +
                     std::to_string(was.size()));
    return;
  }
  // Starts at record 2 because record 1 is the player's, which the caller judges. The loop stops
  // at the last full record: with three records it compares n = 2 and 3.
  for (size_t n = 2; n * kTraderSize <= was.size(); ++n) {
    if (e2e::Record(is, static_cast<int>(n)) != e2e::Record(was, static_cast<int>(n))) {
      broken.push_back("trader " + std::to_string(n) + "'s record changed");
    }
  }
}

// The player's record as before but for the fields named.
bool SameBut(const Bytes& was, const Bytes& is, std::vector<std::pair<size_t, size_t>> fields) {
  // Both copies have the named (offset, length) ranges zeroed, so the only differences that can
  // make them unequal lie outside those fields.
  Bytes a = e2e::Record(was, 1);
  Bytes b = e2e::Record(is, 1);
  for (const auto& [at, size] : fields) {
    for (size_t i = at; i < at + size; ++i) a[i] = b[i] = 0;
  }
  return a == b;
}

// Quits at the main menu and passes the closing pause; several paths use it as their next session.
void StartAndQuit(Terminal& terminal) {
  PlaySteps(terminal, {{{"Enter Your Choice:"}, "q"}, {{"[MORE]"}, " "}});
}

// Any session to its end: the menu quit, replies declined, pauses passed.
void Finish(Terminal& terminal, const e2e::SampleGameDir&) {
  // Runs for at most 20 seconds. Each turn pumps for 300 ms, then answers the menu with q, a
  // yes/no prompt with n, and anything else with a space. It stops as soon as typing fails.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Ended(terminal) && std::chrono::steady_clock::now() < end) {
    terminal.Pump(300);
    const std::string shown = Shown(terminal);
    const char* key = shown.find("Enter Your Choice:") != std::string::npos ? "q"
                      : shown.find("? [Y] :") != std::string::npos          ? "n"
                                                                            : " ";
    if (!terminal.Type(key)) break;
  }
}

// ---- a paid rename

CrashPath PaidRename() {
  CrashPath path;
  path.name = "paid rename";
  // The player starts with 1500 Space Bucks, so the rename can be paid for.
  path.setup = [](const e2e::SampleGameDir& game) { PutTrader(game, e2e::kSpaceBucksField, 1500); };
  path.watched = {"TRADER.DAT"};
  path.play = [](Terminal& terminal, const e2e::SampleGameDir&) {
    // "yy" at the menu leads to the name prompt. The name ends with CR plus a space to pass what
    // follows. The step then waits for the new name to show before quitting.
    PlaySteps(terminal, {{{"Enter Your Choice:"}, "yy"},
                         {{"Your Name:"}, "Nova Starling\r "},
                         {{"Nova Starling"}, ""},
                         {{"Enter Your Choice:"}, "q"},
                         {{"[MORE]"}, " "}});
    return Seen{};
  };
  path.next = [](Terminal& terminal, const e2e::SampleGameDir&) { StartAndQuit(terminal); };
  // The rename must be all or nothing: the player's record is either untouched or exactly what the
  // clean run left, and every other record keeps its bytes.
  path.check = [](const Files& before, const Files& done, const Files& now, const Seen&, bool,
                  Broken& broken) {
    OthersAsBefore(before, now, broken);
    const Bytes is = AsBytes(Content(now, "TRADER.DAT"));
    // Too short to hold a record, so nothing more is compared; OthersAsBefore has already reported
    // any change in size.
    if (is.size() < kTraderSize) return;
    const Bytes mine = e2e::Record(is, 1);
    if (mine != e2e::Record(AsBytes(Content(before, "TRADER.DAT")), 1) &&
        mine != e2e::Record(AsBytes(Content(done, "TRADER.DAT")), 1)) {
      broken.push_back("the player's record is neither as before nor renamed and paid for");
    }
  };
  // Done once the player's record matches the clean run's byte for byte.
  path.done = [](const Files&, const Files& done, const Files& now, const Seen&) {
    const Bytes is = AsBytes(Content(now, "TRADER.DAT"));
    return is.size() >= kTraderSize &&
           e2e::Record(is, 1) == e2e::Record(AsBytes(Content(done, "TRADER.DAT")), 1);
  };
  return path;
}

// ---- BONES

enum class Outcome { kWon, kLost, kTied };

// Games of 100 Space Bucks until the one wanted comes; the Space Bucks the dice moved.
Seen PlayBones(Terminal& terminal, Outcome wanted) {
  Seen seen;
  // "p" at the menu starts BONES; if the menu or the key never comes, no games have been played
  // and the delta stays 0.
  if (!Await(terminal, "Enter Your Choice:") || !terminal.Type("p")) return seen;
  // At most 80 games; if the wanted outcome never comes, the session still declines and quits
  // below.
  for (int game = 0; game < 80; ++game) {
    if (!Await(terminal, "How much ye bet Matey:") ||
        !terminal.Type(std::to_string(kStake) + "\r")) {
      return seen;
    }
    // Waits up to 10 seconds for the roll to finish, which the game marks with the play-again
    // prompt.
    if (!Await(terminal, "ay again", 10000)) return seen;
    const std::string shown = Shown(terminal);
    // A screen with neither phrase counts as a tie and leaves the delta unchanged.
    Outcome got = Outcome::kTied;
    if (shown.find("Haha lamer!") != std::string::npos) {
      got = Outcome::kWon;
      seen.delta += kStake;
    } else if (shown.find("Har matey") != std::string::npos) {
      got = Outcome::kLost;
      seen.delta -= kStake;
    }
    // Leaves the loop before typing y, so the play-again prompt is still up for the closing steps
    // below.
    if (got == wanted) break;
    if (!terminal.Type("y")) return seen;
    // The next game starts on a cleared screen.
    for (int i = 0; i < 100 && Shown(terminal).find("ay again") != std::string::npos; ++i) {
      terminal.Pump(20);
    }
  }
  // Declines another game, passes the pause, quits the menu and passes the last pause.
  PlaySteps(
      terminal,
      {{{"ay again"}, "n"}, {{"[MORE]"}, " "}, {{"Enter Your Choice:"}, "q"}, {{"[MORE]"}, " "}});
  // The delta sums every game played: lost, lost, won gives -100.
  return seen;
}

CrashPath Bones(Outcome outcome, const char* name) {
  CrashPath path;
  path.name = name;
  path.setup = [](const e2e::SampleGameDir& game) {
    // 100000 is far above what 80 games can lose (80 × 100 = 8000), so the stake is never refused
    // for lack of money.
    PutTrader(game, e2e::kSpaceBucksField, 100000);
  };
  path.watched = {"TRADER.DAT"};
  path.play = [outcome](Terminal& terminal, const e2e::SampleGameDir&) {
    return PlayBones(terminal, outcome);
  };
  path.next = [](Terminal& terminal, const e2e::SampleGameDir&) { StartAndQuit(terminal); };
  // Only the Space Bucks may change, and they must land either at the start or at start plus the
  // whole session's delta, never part way.
  path.check = [](const Files& before, const Files&, const Files& now, const Seen& seen, bool,
                  Broken& broken) {
    OthersAsBefore(before, now, broken);
    const Bytes was = AsBytes(Content(before, "TRADER.DAT"));
    const Bytes is = AsBytes(Content(now, "TRADER.DAT"));
    if (is.size() < kTraderSize) return;
    if (!SameBut(was, is, {{e2e::kSpaceBucksField, 4}})) {
      broken.push_back("the player's record changed beyond the Space Bucks");
    }
    const int32_t bucks = Int32At(is, e2e::kSpaceBucksField);
    const int32_t start = Int32At(was, e2e::kSpaceBucksField);
    if (bucks != start && bucks != start + seen.delta) {
      broken.push_back("Space Bucks " + std::to_string(bucks) + ", neither " +
                       std::to_string(start) + " nor " + std::to_string(start + seen.delta));
    }
  };
  // Done when the Space Bucks equal the start plus everything the dice moved.
  path.done = [](const Files& before, const Files&, const Files& now, const Seen& seen) {
    const Bytes is = AsBytes(Content(now, "TRADER.DAT"));
    return is.size() >= kTraderSize &&
           Int32At(is, e2e::kSpaceBucksField) ==
               Int32At(AsBytes(Content(before, "TRADER.DAT")), e2e::kSpaceBucksField) + seen.delta;
  };
  return path;
}

// ---- mail read

const std::vector<std::string> kMessage = {"@MESSAGE Ann", "  `9Welcome aboard", "@DONE"};
// The archive's earlier content, in CR LF lines; CheckArchive requires it to stay as the archive's
// prefix.
const std::string kOldArchive = "@MESSAGE Old\r\n  `9Old news\r\n@DONE\r\n";

// Optionally removes GAME.DAT. It puts 2000 in the bank and cartel 9 in the player's record,
// writes a mail holding the message, the money and @NOCARTEL, and prefills the archive.
void MailSetup(const e2e::SampleGameDir& game, bool without_game_settings) {
  if (without_game_settings) fs::remove(game.file("GAME.DAT"));
  Bytes file = TraderFile(game);
  e2e::PutInt32At(file, e2e::kBankBucksField, 2000);
  // The cartel is stored as two little-endian bytes, which Cartel reads back.
  file[e2e::kCartelField] = kCartel;
  file[e2e::kCartelField + 1] = 0;
  e2e::WriteBytes(game.file("TRADER.DAT"), file);
  std::vector<std::string> lines = kMessage;
  lines.push_back("@MONEY " + std::to_string(kMailMoney));
  lines.push_back("@NOCARTEL");
  game.WriteLines("MAIL/MAIL1.DAT", lines);
  game.WriteFile("MAIL/MAB1.DAT", kOldArchive);
}

// The money still waits while its @MONEY line is found in either MAIL1.DAT or MAT1.DAT.
bool MoneyPending(const Files& files) {
  const std::string money = "@MONEY " + std::to_string(kMailMoney);
  return Content(files, "MAIL/MAIL1.DAT").find(money) != std::string::npos ||
         Content(files, "MAIL/MAT1.DAT").find(money) != std::string::npos;
}

// The archive: what it held, then whole lines of the message, the message at least once when
// it must have been read.
void CheckArchive(const Files& now, bool read, Broken& broken) {
  const std::string archive = Content(now, "MAIL/MAB1.DAT");
  // The archive must start with its old content; without it the line checks below would have no
  // fixed place to start.
  if (archive.compare(0, kOldArchive.size(), kOldArchive) != 0) {
    broken.push_back("the archive lost what it held");
    return;
  }
  std::vector<std::string> lines;
  // A torn tail is reported, but the whole lines before it are still checked.
  if (!WholeLines(archive.substr(kOldArchive.size()), lines)) {
    broken.push_back("the archive ends inside a line");
  }
  // Counts message lines in order, cycling through the message with the modulo. One whole copy
  // gives 3, a second gives 6. A line that appears out of order is accepted but does not advance
  // the count.
  size_t matched = 0;
  for (const std::string& line : lines) {
    if (std::find(kMessage.begin(), kMessage.end(), line) == kMessage.end()) {
      broken.push_back("the archive holds a line glued or torn: \"" + line + "\"");
      return;
    }
    if (line == kMessage[matched % kMessage.size()]) ++matched;
  }
  // The message must be there only when read is set, which callers use for the final check or for
  // done.
  if (read && matched < kMessage.size()) broken.push_back("the message is not in the archive");
}

CrashPath MailRead() {
  CrashPath path;
  path.name = "mail read, no GAME.DAT";
  path.setup = [](const e2e::SampleGameDir& game) { MailSetup(game, true); };
  // The files whose calls are traced as crash points; PlayTraced hands their paths to the tracing
  // arguments.
  path.watched = {"TRADER.DAT",    "MAIL/MAIL1.DAT", "MAIL/MAT1.DAT", "MAIL/MAT1.CMT",
                  "MAIL/MAB1.DAT", "MAIL/TEMP1.QWT", "ERROR.LOG"};
  path.play = [](Terminal& terminal, const e2e::SampleGameDir&) {
    // Passes the notice, the message and the closing text with a space each.
    PlaySteps(terminal, {{{"EXCUSE ME!"}, " "}, {{"Welcome aboard"}, " "}, {{"Thats life."}, " "}});
    return Seen{};
  };
  path.next = Finish;
  // The bank must hold either the start or the start plus 500, and an uncredited 500 must still be
  // waiting. The cartel changes together with the money: 2000 with cartel 9, or 2500 with cartel
  // 0. 2500 with cartel 9 is broken, and 3000 is reported as money paid more than once.
  path.check = [](const Files& before, const Files&, const Files& now, const Seen&, bool final,
                  Broken& broken) {
    OthersAsBefore(before, now, broken);
    const Bytes was = AsBytes(Content(before, "TRADER.DAT"));
    const Bytes is = AsBytes(Content(now, "TRADER.DAT"));
    if (is.size() < kTraderSize) return;
    if (!SameBut(was, is, {{e2e::kBankBucksField, 4}, {e2e::kCartelField, 2}})) {
      broken.push_back("the player's record changed beyond the bank and the cartel");
    }
    const int32_t start = Int32At(was, e2e::kBankBucksField);
    const int32_t bank = Int32At(is, e2e::kBankBucksField);
    const bool credited = bank == start + kMailMoney;
    const bool pending = MoneyPending(now);
    if (bank != start && !credited) {
      broken.push_back("the bank holds " + std::to_string(bank) + ": the money " +
                       (bank > start ? "more than once" : "taken"));
    } else if (!credited && !pending) {
      broken.push_back("the money is lost: neither in the bank nor waiting");
    }
    if (Cartel(is) != (bank == start ? kCartel : 0)) {
      broken.push_back("the cartel number is " + std::to_string(Cartel(is)));
    }
    // The archive must hold the message only on the final check, after the next session had its
    // chance to read the mail.
    CheckArchive(now, final, broken);
  };
  // Done when the 500 is banked once, the cartel is 0, no @MONEY line waits, and the archive holds
  // the message whole.
  path.done = [](const Files& before, const Files&, const Files& now, const Seen&) {
    const Bytes is = AsBytes(Content(now, "TRADER.DAT"));
    if (is.size() < kTraderSize) return false;
    const int32_t start = Int32At(AsBytes(Content(before, "TRADER.DAT")), e2e::kBankBucksField);
    Broken archive;
    CheckArchive(now, true, archive);
    return Int32At(is, e2e::kBankBucksField) == start + kMailMoney && Cartel(is) == 0 &&
           !MoneyPending(now) && archive.empty();
  };
  // RunFault also requires done after the next session, not only that the invariants held.
  path.done_after_next = true;
  return path;
}

CrashPath MailWaiting() {
  CrashPath path;
  path.name = "mail waiting, GAME.DAT there";
  // Same setup as MailRead, but GAME.DAT is kept; the play only opens the menu and quits.
  path.setup = [](const e2e::SampleGameDir& game) { MailSetup(game, false); };
  path.watched = {"TRADER.DAT", "MAIL/MAIL1.DAT", "MAIL/MAT1.DAT", "MAIL/MAB1.DAT"};
  path.play = [](Terminal& terminal, const e2e::SampleGameDir&) {
    StartAndQuit(terminal);
    return Seen{};
  };
  path.next = [](Terminal& terminal, const e2e::SampleGameDir&) { StartAndQuit(terminal); };
  // The menu's pauses read no mail: it waits, whole, for the host game.
  path.check = [](const Files& before, const Files&, const Files& now, const Seen&, bool,
                  Broken& broken) {
    if (Content(now, "TRADER.DAT") != Content(before, "TRADER.DAT")) {
      broken.push_back("TRADER.DAT changed");
    }
    if (Content(now, "MAIL/MAIL1.DAT") != Content(before, "MAIL/MAIL1.DAT") ||
        Content(now, "MAIL/MAB1.DAT") != Content(before, "MAIL/MAB1.DAT") ||
        Has(now, "MAIL/MAT1.DAT")) {
      broken.push_back("the waiting mail was touched");
    }
  };
  // The path has no work to finish, so a run is done at once; check alone judges it.
  path.done = [](const Files&, const Files&, const Files&, const Seen&) { return true; };
  return path;
}

// ---- a reply delivered

const std::string kEarlierMail = "@MESSAGE Host\r\n  `9Earlier news\r\n@DONE\r\n";

CrashPath Reply() {
  CrashPath path;
  path.name = "reply delivered";
  path.setup = [](const e2e::SampleGameDir& game) {
    // Without GAME.DAT, the message names the second record's trader as its sender and asks for a
    // reply with @REPLY 2; the check then follows MAIL/MAIL2.DAT.
    fs::remove(game.file("GAME.DAT"));
    const std::string sender = e2e::NameAt(TraderFile(game), kTraderSize + e2e::kNameField);
    game.WriteLines("MAIL/MAIL1.DAT",
                    {"@MESSAGE " + sender, "  `9Hello there", "@DONE", "@REPLY 2"});
    // MAIL2.DAT is prefilled so that losing its earlier content can be told apart from a torn
    // reply.
    game.WriteFile("MAIL/MAIL2.DAT", kEarlierMail);
  };
  path.watched = {"TRADER.DAT",    "MAIL/MAIL1.DAT", "MAIL/MAT1.DAT",
                  "MAIL/MAT1.CMT", "MAIL/MAB1.DAT",  "MAIL/TEMP1.QWT",
                  "MAIL/TEM1.TMP", "MAIL/MAIL2.DAT", "ERROR.LOG"};
  path.play = [](Terminal& terminal, const e2e::SampleGameDir&) {
    // Answers y to the reply prompt and types the reply ending in two CRs. It accepts either the
    // sent notice or a failure message, then passes the closing text.
    PlaySteps(terminal, {{{"EXCUSE ME!"}, " "},
                         {{"? [Y] :"}, "y"},
                         {{"COMPOSING YOUR MASTERPIECE"}, "Thanks for the news\r\r"},
                         {{"Mail sent to", "could not"}, " "},
                         {{"Thats life."}, " "}});
    return Seen{};
  };
  path.next = Finish;
  // The other trader's mail file: what it held, then the reply whole once or not yet.
  path.check = [](const Files& before, const Files& done, const Files& now, const Seen&, bool,
                  Broken& broken) {
    if (Content(now, "TRADER.DAT") != Content(before, "TRADER.DAT")) {
      broken.push_back("TRADER.DAT changed");
    }
    const std::string mail = Content(now, "MAIL/MAIL2.DAT");
    if (mail != kEarlierMail && mail != Content(done, "MAIL/MAIL2.DAT")) {
      // Sorts the failure by prefix. Lost earlier mail is reported as such; otherwise the extra
      // bytes are counted, so a reply written twice shows about twice the clean run's extra size.
      broken.push_back(mail.compare(0, kEarlierMail.size(), kEarlierMail) != 0
                           ? "the other trader's mail lost what it held"
                           : "the other trader's mail holds the reply torn or twice (" +
                                 std::to_string(mail.size() - kEarlierMail.size()) + " bytes)");
    }
  };
  // Done when MAIL2.DAT matches what the clean run left, which is the earlier mail followed by one
  // reply.
  path.done = [](const Files&, const Files& done, const Files& now, const Seen&) {
    return Content(now, "MAIL/MAIL2.DAT") == Content(done, "MAIL/MAIL2.DAT");
  };
  // RunFault reports a run whose screen shows this text while done is false.
  path.claim = "Mail sent to";
  return path;
}

// ---- the installer

void InstallerChecks(CrashPath& path) {
  // Runs dockcfg with no arguments in place of the door; NewGame copies it into every game
  // directory.
  path.program = "dockcfg";
  path.arguments = {};
  path.watched = {"MAIL/IGM2.DAT", "MAIL/IGM2.BAK", "MAIL/TEST.TST", "DOCKLOG.DAT"};
  // The installer's next run finds the list whole and the entry added or gone once.
  // The list as before or as changed, every other IGM's line kept; DOCKLOG.DAT whole or not there.
  path.check = [](const Files& before, const Files& done, const Files& now, const Seen&, bool final,
                  Broken& broken) {
    const std::string list = Content(now, "MAIL/IGM2.DAT");
    // Between taking the old list away and naming the backup the list, the new list waits whole
    // in the backup; the installer's next run names it.
    const bool waits_in_backup =
        !final && Content(now, "MAIL/IGM2.BAK") == Content(done, "MAIL/IGM2.DAT");
    // With the list missing, the only allowed state is the new list waiting in the backup.
    if (!Has(now, "MAIL/IGM2.DAT") && !waits_in_backup) {
      broken.push_back("the planet's IGM list is gone");
    } else if (Has(now, "MAIL/IGM2.DAT") && list != Content(done, "MAIL/IGM2.DAT") &&
               (final || list != Content(before, "MAIL/IGM2.DAT"))) {
      broken.push_back("the IGM list is \"" + list + "\"");
    }
    // DOCKLOG.DAT may be absent, but if it exists it must match the clean run's byte for byte.
    if (Has(now, "DOCKLOG.DAT") && Content(now, "DOCKLOG.DAT") != Content(done, "DOCKLOG.DAT")) {
      broken.push_back("DOCKLOG.DAT is torn: \"" + Content(now, "DOCKLOG.DAT") + "\"");
    }
  };
  // Done when the list exists and matches the clean run's list.
  path.done = [](const Files&, const Files& done, const Files& now, const Seen&) {
    return Has(now, "MAIL/IGM2.DAT") &&
           Content(now, "MAIL/IGM2.DAT") == Content(done, "MAIL/IGM2.DAT");
  };
  path.done_after_next = true;
}

CrashPath InstallerAdd() {
  CrashPath path;
  path.name = "installer add";
  // The list starts with only the two other lines, so the add has something to keep.
  path.setup = [](const e2e::SampleGameDir& game) { game.WriteFile("MAIL/IGM2.DAT", kOtherIgms); };
  InstallerChecks(path);
  path.play = [](Terminal& terminal, const e2e::SampleGameDir&) {
    // "i" installs, CR takes the default directory and the default answer, then a space and q
    // leave.
    PlaySteps(terminal, {{{"Yes master? [I] :"}, "i"},
                         {{"Directory : "}, "\r"},
                         {{"Your choice.  [Y] :"}, "\r"},
                         {{"WORLD INSTALLED."}, " q"}});
    return Seen{};
  };
  // The next session types the game's DOS directory itself and also accepts "already installed",
  // since a faulted run may have finished the add.
  path.next = [](Terminal& terminal, const e2e::SampleGameDir& game) {
    PlaySteps(terminal, {{{"Yes master? [I] :"}, "i"},
                         {{"Directory : "}, Dos(game) + "\r"},
                         {{"Your choice.  [Y] :"}, "\r"},
                         {{"WORLD INSTALLED.", "already installed"}, " q"}});
  };
  path.claim = "WORLD INSTALLED.";
  return path;
}

CrashPath InstallerRemove() {
  CrashPath path;
  path.name = "installer remove";
  path.setup = [](const e2e::SampleGameDir& game) {
    const std::string others = kOtherIgms;
    // The position just past the first CR LF: "A|C:\A.EXE *" is 12 characters, so second is 14,
    // and the entry goes between the A and B lines.
    const size_t second = others.find("\r\n") + 2;
    game.WriteFile("MAIL/IGM2.DAT",
                   others.substr(0, second) + Entry(game) + "\r\n" + others.substr(second));
  };
  InstallerChecks(path);
  // Any one of these three screens ends the remove.
  const std::vector<std::string> ends = {"Found a copy", "not installed on this planet",
                                         "There are no IGM's"};
  path.play = [ends](Terminal& terminal, const e2e::SampleGameDir&) {
    // "u" removes; CR takes the default directory, and another CR answers the abort prompt.
    PlaySteps(terminal, {{{"Yes master? [I] :"}, "u"},
                         {{"Directory : "}, "\r"},
                         {{"(0 to abort"}, "\r"},
                         {ends, " q"}});
    return Seen{};
  };
  path.next = [ends](Terminal& terminal, const e2e::SampleGameDir& game) {
    PlaySteps(terminal, {{{"Yes master? [I] :"}, "u"},
                         {{"Directory : "}, Dos(game) + "\r"},
                         {{"(0 to abort"}, "\r"},
                         {ends, " q"}});
  };
  return path;
}

// ---- the error log

const std::string kEarlierLog = "1:00 PM ON 01-01   ERROR 2 with file SHIP.DAT File not found\r\n";

// Returns -1 when the earlier line was lost. Otherwise it returns the number of whole new lines,
// each of which must report the SHIP.DAT error. A torn tail is reported but not counted.
int LoggedLines(const Files& files, Broken& broken) {
  const std::string log = Content(files, "ERROR.LOG");
  if (log.compare(0, kEarlierLog.size(), kEarlierLog) != 0) {
    broken.push_back("ERROR.LOG lost what it held");
    return -1;
  }
  std::vector<std::string> lines;
  if (!WholeLines(log.substr(kEarlierLog.size()), lines)) broken.push_back("ERROR.LOG is torn");
  for (const std::string& line : lines) {
    if (line.find("ERROR 2 with file SHIP.DAT File not found") == std::string::npos) {
      broken.push_back("ERROR.LOG holds \"" + line + "\"");
    }
  }
  return static_cast<int>(lines.size());
}

CrashPath ErrorLog() {
  CrashPath path;
  path.name = "error log";
  path.setup = [](const e2e::SampleGameDir& game) {
    // With SHIP.DAT gone, the session is expected to log the error and end on its own, so play and
    // next only wait for it to exit.
    fs::remove(game.file("SHIP.DAT"));
    game.WriteFile("ERROR.LOG", kEarlierLog);
  };
  path.watched = {"ERROR.LOG", "TRADER.DAT"};
  path.play = [](Terminal& terminal, const e2e::SampleGameDir&) {
    terminal.WaitExit(15000);
    return Seen{};
  };
  path.next = [](Terminal& terminal, const e2e::SampleGameDir&) { terminal.WaitExit(15000); };
  path.check = [](const Files& before, const Files&, const Files& now, const Seen&, bool final,
                  Broken& broken) {
    if (Content(now, "TRADER.DAT") != Content(before, "TRADER.DAT")) {
      broken.push_back("TRADER.DAT changed");
    }
    const int lines = LoggedLines(now, broken);
    // One new line is allowed part way; after the next session, which logs again, two are allowed.
    // A third line means a line was written more than once.
    if (lines > (final ? 2 : 1)) broken.push_back("ERROR.LOG has the line more than once");
  };
  path.done = [](const Files&, const Files&, const Files& now, const Seen&) {
    Broken broken;
    // Done when at least one whole error line was added and nothing about the log was broken.
    return LoggedLines(now, broken) >= 1 && broken.empty();
  };
  // The log line must be in place once the next session has run.
  path.done_after_next = true;
  return path;
}

}  // namespace

// Indexed by position in the test; BONES tied is marked full-only because waiting for a tie can
// take many games.
std::vector<NamedPath> AllPaths() {
  return {
      {PaidRename()},
      {Bones(Outcome::kWon, "BONES won")},
      {Bones(Outcome::kLost, "BONES lost")},
      {Bones(Outcome::kTied, "BONES tied"), true},
      {MailRead()},
      {MailWaiting()},
      {Reply()},
      {InstallerAdd()},
      {InstallerRemove()},
      {ErrorLog()},
  };
}

}  // namespace crash
