// Start-up as a whole: which source wins for every setting, the port opened or not, the
// FOSSIL that does not answer, and the state the rest of the door finds afterwards.
#include "door/session_start.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "comm/comm_state.h"
#include "comm/port_layer.h"
#include "door/ansi_colour.h"
#include "door/host_session.h"
#include "door/key_input.h"
#include "door/output.h"
#include "door/status_line.h"
#include "platform/fossil_service.h"
#include "platform/line_fake.h"
#include "platform/serial_board.h"
#include "platform/serial_lines.h"
#include "session_files_fixture.h"

namespace dl {
namespace {

// The game directory of SessionFiles with a serial board whose four lines are fakes, and a
// FOSSIL driver loaded or not.
class StartupMachine {
 public:
  // AttachLines runs inside the initializer list before board_ is built, which works only because
  // fake_lines_ and lines_ are declared before board_ and fossil_. The FOSSIL service shares the
  // same four lines, and fossil_loaded decides whether that driver answers.
  explicit StartupMachine(bool fossil_loaded = false)
      : board_(AttachLines(), *pc::TheMachine().clock), fossil_(lines_, fossil_loaded) {
    // StartSession reaches the board and the FOSSIL only through the global machine, and the comm
    // state is reset so that nothing from a previous test's session is still in place.
    pc::TheMachine().serial = &board_;
    pc::TheMachine().fossil = &fossil_;
    ResetCommStateForTests();
  }
  ~StartupMachine() {
    // An opened port is shut down while its board still exists. The globals are then cleared so
    // that no later test is left holding pointers into members that are about to be destroyed.
    if (Session().PortOpened) ShutdownPort();
    ResetCommStateForTests();
    pc::TheMachine().serial = nullptr;
    pc::TheMachine().fossil = nullptr;
  }

  SessionFiles& files() { return files_; }
  pc::SerialBoard& board() { return board_; }
  // Ports are numbered from 1, so port 1 is fake_lines_[0].
  pc::FakeLine& line(int port) { return fake_lines_[static_cast<size_t>(port - 1)]; }

 private:
  // Hooks fake line n to port n for ports 1 to 4 and returns the lines, so the board's constructor
  // gets them already filled.
  pc::SerialLines& AttachLines() {
    for (int port = 1; port <= 4; ++port) {
      lines_.Attach(port, &fake_lines_[static_cast<size_t>(port - 1)]);
    }
    return lines_;
  }

  SessionFiles files_;
  std::array<pc::FakeLine, 4> fake_lines_;
  pc::SerialLines lines_;
  pc::SerialBoard board_;
  pc::FossilService fossil_;
};

// The first of the five fields is the player number 5, which every case later reads back through
// PlayerNumber; the rest are port, baud, minutes and graphics. Info(0, 0) describes a local
// caller.
std::string Info(int port, int baud, int minutes = 30, int graphics = 2) {
  return HostSessionText({"5", std::to_string(port), std::to_string(baud), std::to_string(minutes),
                          std::to_string(graphics)});
}

// Each case writes the node file and the session file, sets the command line and runs
// StartSession, then compares the resulting settings to show which of the three sources wins for
// each one.
TEST(StartSession, PrecedenceOfTheSources) {
  struct Case {
    std::string note;
    std::vector<std::string> args = {};
    std::string node_file = {};  // written as NODE<n>.DAT of the node given
    std::string info = {};
    // The defaults of these fields are what a plain local start leaves behind: no port, no baud,
    // no lock, no drop path, and the first port's default base and IRQ.
    uint8_t node = 0;
    bool local = true;
    uint8_t com_port = 0;
    int32_t baud = 0;
    int32_t locked = 0;
    std::string drop_path = {};
    uint16_t port1_base = 0x3F8;
    uint8_t port1_irq = 4;
  };
  // Drop paths come back upper-cased with a trailing backslash added, so "c:\\two" becomes
  // "C:\\TWO\\".
  const Case cases[] = {
      {.note = "/L makes a session local even with a port",
       .args = {"3", "/l"},
       .info = Info(2, 38400),
       .node = 3,
       .com_port = 2,
       .baud = 38400},
      {.note = "port 0 makes it local",
       .args = {"3"},
       .node_file = "COMPORT 2\r\n",
       .info = Info(0, 0),
       .node = 3},
      {.note = "the session file's port beats COMPORT and /C",
       .args = {"/C3", "3"},
       .node_file = "COMPORT 4\r\n",
       .info = Info(1, 2400),
       .node = 3,
       .local = false,
       .com_port = 1,
       .baud = 2400},
      {.note = "/B locks",
       .args = {"/B19200", "2"},
       .info = Info(1, 2400),
       .node = 2,
       .local = false,
       .com_port = 1,
       .baud = 2400,
       .locked = 19200},
      {.note = "LOCKBAUD beats /B",
       .args = {"/B19200", "2"},
       .node_file = "LOCKBAUD 57600\r\n",
       .info = Info(1, 2400),
       .node = 2,
       .local = false,
       .com_port = 1,
       .baud = 2400,
       .locked = 57600},
      {.note = "BBSDROP beats /P",
       .args = {"/Pc:\\one", "2"},
       .node_file = "BBSDROP c:\\two\r\n",
       .info = Info(0, 0),
       .node = 2,
       .drop_path = "C:\\TWO\\"},
      {.note = "/P alone",
       .args = {"/pc:\\bbs", "2"},
       .info = Info(0, 0),
       .node = 2,
       .drop_path = "C:\\BBS\\"},
      {.note = "PORT1 without NOOPEN gives way to the defaults",
       .args = {"4"},
       .node_file = "PORT1 2E8 5\r\n",
       .info = Info(0, 0),
       .node = 4},
      {.note = "PORT1 with NOOPEN is kept",
       .args = {"4"},
       .node_file = "NOOPEN\r\nPORT1 2E8 5\r\n",
       .info = Info(0, 0),
       .node = 4,
       .port1_base = 0x2E8,
       .port1_irq = 5},
      {.note = "an unknown switch changes nothing",
       .args = {"/X", "4"},
       .info = Info(0, 0),
       .node = 4},
      {.note = "no arguments: node 0 and INFO.0", .args = {}, .info = Info(0, 0), .node = 0},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh machine, so a port opened in one case is shut down before the next
    // case begins.
    StartupMachine machine;
    SessionFiles& files = machine.files();
    // Node 0 gets no node file, so the last case runs with INFO.0 alone.
    if (c.node != 0) files.Write("NODE" + std::to_string(c.node) + ".DAT", c.node_file);
    files.Write("INFO." + std::to_string(c.node), c.info);
    files.Args(c.args);
    StartSession();
    const SessionInfo& s = Session();
    EXPECT_EQ(s.NodeNumber, c.node) << c.note;
    EXPECT_EQ(s.Local, c.local) << c.note;
    // A port counts as opened exactly when the session is not local.
    EXPECT_EQ(s.PortOpened, !c.local) << c.note;
    EXPECT_EQ(s.ComPort, c.com_port) << c.note;
    EXPECT_EQ(s.BaudRate, c.baud) << c.note;
    EXPECT_EQ(s.LockedBaud, c.locked) << c.note;
    EXPECT_EQ(s.DropPath.view(), c.drop_path) << c.note;
    EXPECT_EQ(s.PortBase[0], c.port1_base) << c.note;
    EXPECT_EQ(s.PortIrq[0], c.port1_irq) << c.note;
    EXPECT_EQ(PlayerNumber(), 5) << c.note;
    if (!c.local) {
      // The UART divisor shows the speed the port was actually set to, which is the locked rate
      // when there is one and otherwise the caller's rate. For the LOCKBAUD case 115200 / 57600
      // gives 2, and at 2400 baud it gives 48.
      const int32_t speed = c.locked != 0 ? c.locked : c.baud;
      EXPECT_EQ(machine.board().uart(c.com_port).divisor(), 115200 / speed) << c.note;
    }
  }
}

// State from an earlier session is planted first, so the checks after StartSession show what
// start-up resets and what it derives from the files.
TEST(StartSession, LeavesTheDoorReady) {
  StartupMachine machine;
  SessionFiles& files = machine.files();
  // STATFORE 14 is taken from this file, yet the status line still ends up on despite STATUS OFF.
  files.Write("NODE1.DAT", "STATUS OFF\r\nSTATFORE 14\r\n");
  files.Write("INFO.1", Info(0, 0, 45, 2));
  files.Args({"1"});
  // The hundredths (50) are set but dropped, because StartTime keeps only the hour, minute and
  // second.
  files.game().clock().Set(21, 7, 33, 50);
  Session().ExtraMinutes = 9;
  Session().UserFirstName = "john";
  DoorInput().PushedBackKey = 'x';
  DoorInput().StackedCommands = "A;B";
  DoorOutput().LinesSincePause = 17;
  // The address of the port layer's settings is compared before and after the start, to show that
  // StartSession hands the session's own settings to the port layer.
  const PortSettings* session_ports = &Session();
  EXPECT_NE(&PortLayerSettings(), session_ports) << "handed over before the session started";
  StartSession();
  EXPECT_EQ(&PortLayerSettings(), session_ports) << "the port layer works with the session's";
  const SessionInfo& s = Session();
  EXPECT_TRUE(s.StatusLineOn);  // whatever STATUS said
  EXPECT_EQ(s.StatusFore, 14);
  EXPECT_EQ(s.StatusBack, 1);
  // TimeLeft comes from the minutes field of INFO.1 (45), and the extra minutes planted earlier
  // are cleared to 0.
  EXPECT_EQ(s.TimeLeft, 45);
  EXPECT_EQ(s.ExtraMinutes, 0);
  EXPECT_EQ(s.UserFirstName.view(), "JOHN");
  EXPECT_EQ(s.StartTime, (std::array<uint16_t, 3>{21, 7, 33}));
  EXPECT_EQ(DoorInput().PushedBackKey, 0);
  EXPECT_TRUE(DoorInput().StackedCommands.empty());
  EXPECT_TRUE(DoorInput().StackingOn);
  // The count restarts at 1, not at 0.
  EXPECT_EQ(DoorOutput().LinesSincePause, 1);
  EXPECT_TRUE(DoorOutput().EchoOn);
  EXPECT_TRUE(Colours().ColourOutputOn);
  EXPECT_EQ(Colours().CurrentFore, 7);
  EXPECT_EQ(Colours().CurrentBack, 1);
  EXPECT_EQ(StatusLine().StatusRow, 25);
  EXPECT_TRUE(StatusLine().StatusNeedsRedraw);
  // local output stays above the status line, light grey on blue
  const pc::Window window = files.screen().GetWindow();
  EXPECT_EQ(window.top, 1);
  EXPECT_EQ(window.bottom, 24);
  EXPECT_EQ(files.screen().TextAttr(), 0x17);
}

// With graphics 3, start-up sends an escape sequence to the caller and switches the background to
// 0. With graphics 2, nothing is sent and the background stays 1.
TEST(StartSession, TerminalLevelThreeSendsTheInitialColours) {
  for (int graphics : {2, 3}) {
    StartupMachine machine;
    machine.files().Write("NODE2.DAT", "");
    machine.files().Write("INFO.2", Info(2, 9600, 30, graphics));
    machine.files().Args({"2"});
    // Every start that opens a port in these tests is expected to give -1 from HaltCode.
    EXPECT_EQ(HaltCode([] { StartSession(); }), -1);
    // The board is polled before the fake line is read, so that what was written through the port
    // can be taken from the line.
    machine.board().Poll();
    const std::string sent = machine.line(2).Take();
    if (graphics == 3) {
      EXPECT_NE(sent.find("\x1b["), std::string::npos) << graphics;
      EXPECT_EQ(Colours().CurrentBack, 0);
    } else {
      EXPECT_EQ(sent, "") << graphics;
      EXPECT_EQ(Colours().CurrentBack, 1);
    }
  }
}

// The message appears only when the node file asks for FOSSIL and no driver is loaded. In that
// case start-up pauses for at least 2 seconds, and in every case the port still counts as opened.
TEST(StartSession, FossilThatDoesNotAnswerIsReportedAndStartUpGoesOn) {
  struct Case {
    std::string node_file;
    bool loaded;
    bool message;
  };
  const Case cases[] = {
      {"FOSSIL\r\n", false, true},
      {"FOSSIL\r\n", true, false},
      {"XFOSSIL\r\n", false, false},  // a preset FOSSIL always reports success
      {"", false, false},             // the internal driver's open result is not looked at
  };
  for (const Case& c : cases) {
    StartupMachine machine(c.loaded);
    SessionFiles& files = machine.files();
    files.Write("NODE1.DAT", c.node_file);
    files.Write("INFO.1", Info(1, 2400));
    files.Args({"1"});
    // The monotonic clock measures whether start-up paused for the message.
    const uint64_t before = files.game().clock().MonotonicMs();
    EXPECT_EQ(HaltCode([] { StartSession(); }), -1);
    const std::string screen = files.Rows(24);
    const bool shown =
        screen.find("Fossil was not initialized properly! You should change to INTERNAL") !=
        std::string::npos;
    EXPECT_EQ(shown, c.message) << c.node_file << c.loaded;
    const uint64_t waited = files.game().clock().MonotonicMs() - before;
    if (c.message) {
      EXPECT_NE(screen.find("communications routines, pal."), std::string::npos);
      EXPECT_GE(waited, 2000u);
    } else {
      EXPECT_LT(waited, 2000u);
    }
    EXPECT_TRUE(Session().PortOpened);
  }
}

// Port numbers above 4, and -1, are tried with both the internal driver and the FOSSIL. Start-up
// runs to the end, keeps the number exactly as given, and stays remote.
TEST(StartSession, PortNumberBeyondCom4IsSafe) {
  for (const std::string& node_file : {std::string(), std::string("FOSSIL\r\n")}) {
    for (int port : {5, 7, 255, -1}) {
      StartupMachine machine(true);
      machine.files().Write("NODE1.DAT", node_file);
      machine.files().Write("INFO.1", Info(port, 2400));
      machine.files().Args({"1"});
      EXPECT_EQ(HaltCode([] { StartSession(); }), -1) << port;
      // ComPort is a byte, so -1 is expected back as 255.
      EXPECT_EQ(Session().ComPort, static_cast<uint8_t>(port)) << port;
      EXPECT_FALSE(Session().Local) << port;
    }
  }
}

TEST(StartSession, FailuresEndBeforeThePortOpens) {
  struct Case {
    std::string note;
    std::vector<std::string> args;
    std::string node_file;  // NODE3.DAT; empty: none
    bool info;
    int code;
    std::string screen_text;
  };
  const Case cases[] = {
      {"no node file", {"3"}, "", true, 0, "Configuration file, "},
      {"bad status", {"3"}, "STATUS maybe\r\n", true, 0, "Invalid parameter :MAYBE"},
      {"no session file", {"3"}, "COLOR\r\n", false, 0, "This is a VESK IGM"},
  };
  for (const Case& c : cases) {
    StartupMachine machine;
    SessionFiles& files = machine.files();
    // An empty node_file means NODE3.DAT is not written at all, which is how the "no node file"
    // case is built.
    if (!c.node_file.empty()) files.Write("NODE3.DAT", c.node_file);
    if (c.info) files.Write("INFO.3", Info(1, 2400));
    files.Args(c.args);
    EXPECT_EQ(HaltCode([] { StartSession(); }), c.code) << c.note;
    EXPECT_NE(files.Rows(24).find(c.screen_text), std::string::npos) << c.note;
    EXPECT_FALSE(Session().PortOpened) << c.note;
    machine.board().Poll();
    EXPECT_EQ(machine.line(1).sent(), "") << c.note;
  }
}

}  // namespace
}  // namespace dl
