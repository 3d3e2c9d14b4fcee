// INFO.<node> in the current directory: the values it gives the session, a missing file, a bad
// number and files of the wrong shape.
#include <gtest/gtest.h>

#include "door/ansi_colour.h"
#include "door/host_session.h"
#include "session_files_fixture.h"

namespace dl {
namespace {

// HostSessionText takes the values in the order player number, port, baud rate, time left and
// graphics, as the expectations show. The preset BaudRate of 1234 shows that the file's value
// replaces it. The blanks and the trailing word on the time line still give 45.
TEST(ReadHostSessionFile, FillsTheSession) {
  SessionFiles files;
  files.Write("INFO.12", HostSessionText({"7", "2", "115200", "  45 minutes", "3"}));
  Session().NodeNumber = 12;
  Session().BaudRate = 1234;
  ReadHostSessionFile();
  EXPECT_EQ(PlayerNumber(), 7);
  EXPECT_EQ(Session().ComPort, 2);
  EXPECT_EQ(Session().BaudRate, 115200);
  EXPECT_EQ(Session().TimeLeft, 45);
  EXPECT_EQ(Session().Graphics, 3);
  EXPECT_FALSE(Session().Local);
  EXPECT_TRUE(Colours().ColourOutputOn);
}

// Each case gives the port line, Local before the read, the graphics line, then the Local and
// colour output expected after. Colour output follows the graphics value in these cases: 2 turns
// it on, while 1 and 0 leave it off. Port 256 counts as port 0 because only its low 8 bits are
// used.
TEST(ReadHostSessionFile, PortZeroOrLocalSwitchMakeALocalSession) {
  struct Case {
    std::string port_line;
    bool local_before;
    std::string graphics;
    bool local_after;
    bool colour_output;
  };
  const Case cases[] = {
      {"0", false, "2", true, true},
      {"2", true, "1", true, false},  // Local is never set back to false
      {"2", false, "0", false, false},
      {"256", false, "2", true, true},  // the low 8 bits are 0
  };
  for (const Case& c : cases) {
    SessionFiles files;
    files.Write("INFO.1", HostSessionText({"1", c.port_line, "2400", "10", c.graphics}));
    Session().NodeNumber = 1;
    // Setting Local before each read shows that the read only turns Local on. In the second case
    // Local stays true even though port 2 is given.
    Session().Local = c.local_before;
    ReadHostSessionFile();
    EXPECT_EQ(Session().Local, c.local_after) << c.port_line;
    EXPECT_EQ(Colours().ColourOutputOn, c.colour_output) << c.graphics;
  }
}

// Only two values follow the host's lines. The three values missing from the file come out zero
// and overwrite the preset 9600 and 60.
TEST(ReadHostSessionFile, ShortFileLeavesTheRestZero) {
  SessionFiles files;
  files.Write("INFO.0", HostSessionText({"4", "1"}));
  Session().BaudRate = 9600;
  Session().TimeLeft = 60;
  ReadHostSessionFile();
  EXPECT_EQ(PlayerNumber(), 4);
  EXPECT_EQ(Session().ComPort, 1);
  EXPECT_EQ(Session().BaudRate, 0);
  EXPECT_EQ(Session().TimeLeft, 0);
  EXPECT_EQ(Session().Graphics, 0);

  // A three-line file holds none of the session values. The read ends the program with code -1,
  // leaves the player number at 0 and, since no port is given, makes the session local.
  SessionFiles three_lines;
  three_lines.Write("INFO.0", "1\r\n2\r\n3\r\n");
  EXPECT_EQ(HaltCode([] { ReadHostSessionFile(); }), -1);
  EXPECT_EQ(PlayerNumber(), 0);
  EXPECT_TRUE(Session().Local);  // no port given
}

TEST(ReadHostSessionFile, MissingFileShowsTheMessageAndEndsWithZero) {
  SessionFiles files;
  files.Write("INFO.3", HostSessionText({"1", "0", "0", "10", "2"}));
  Session().NodeNumber = 4;  // INFO.4 is looked for, INFO.3 does not count
  // The fake clock is read before the halt, so the last check can show that the message ends the
  // program without any pause.
  const uint64_t before = files.game().clock().MonotonicMs();
  EXPECT_EQ(HaltCode([] { ReadHostSessionFile(); }), 0);
  // the clear code at its start leaves two empty lines at the top
  EXPECT_EQ(files.Row(1), "");
  EXPECT_EQ(files.Row(2), "");
  EXPECT_EQ(files.Row(3), "  This is a VESK IGM.  (In Game Module)  To use this, it must be");
  EXPECT_EQ(files.Row(4), "  invoked inside of VESK.  Consult the docs for more info.");
  EXPECT_EQ(files.Row(5), "");
  // AttrAt takes the column first, then the row. Column 3 of row 3 is the first character of the
  // message, and column 13 is the first letter of the name.
  EXPECT_EQ(files.AttrAt(3, 3), 0x09);                    // light blue on black
  EXPECT_EQ(files.AttrAt(13, 3), 0x0B);                   // the name in light cyan
  EXPECT_EQ(files.game().clock().MonotonicMs(), before);  // no wait
}

TEST(ReadHostSessionFile, BadNumberIsRuntimeError106) {
  for (int bad_line = 17; bad_line <= 21; ++bad_line) {
    SessionFiles files;
    std::vector<std::string> lines = {"1", "0", "2400", "10", "2"};
    lines[static_cast<size_t>(bad_line - 17)] = "ten";
    files.Write("INFO.0", HostSessionText({lines[0], lines[1], lines[2], lines[3], lines[4]}));
    EXPECT_EQ(HaltCode([] { ReadHostSessionFile(); }), 106) << bad_line;
    EXPECT_EQ(files.Row(1), "Runtime error 106 at 0000:0000.") << bad_line;
  }
  // A number too large for the reader to hold also halts with 106, even on the baud rate line.
  SessionFiles too_big;
  too_big.Write("INFO.0", HostSessionText({"1", "1", "99999999999", "10", "2"}));
  EXPECT_EQ(HaltCode([] { ReadHostSessionFile(); }), 106);
}

// The 5000 bytes come from (i * 131 + 7) & 0xFF; for example, i = 1 gives 138. Whatever their
// shape, the read must end with one of the two halt codes seen above.
TEST(ReadHostSessionFile, JunkEndsCleanly) {
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
  SessionFiles files;
  files.Write("INFO.0", junk);
  const int code = HaltCode([] { ReadHostSessionFile(); });
  EXPECT_TRUE(code == -1 || code == 106) << code;
}

}  // namespace
}  // namespace dl
