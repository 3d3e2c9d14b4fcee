// A session as start-up leaves it, for a fixture that begins in the middle of one: the session
// record handed to the port layer, ANSI colour on, the echo on. The fixture resets the state of
// the rooms it links first.
#pragma once

#include "door/ansi_colour.h"
#include "door/key_input.h"
#include "door/output.h"
#include "door/session_info.h"
#include "door/session_start.h"

namespace testing_support {

struct TestSession {
  bool local = false;    // the sysop at the keyboard; no caller on a port
  bool stacking = true;  // typed-ahead commands kept, as start-up leaves it
};

inline void StartTestSession(TestSession session = {}) {
  dl::HandSessionToPortLayer();
  dl::Session().Local = session.local;
  dl::Session().Graphics = 3;
  dl::Session().ColourOn = true;
  dl::Colours().ColourOutputOn = true;
  dl::DoorOutput().EchoOn = true;
  dl::DoorInput().StackingOn = session.stacking;
}

}  // namespace testing_support
