// The emulated PC: one Machine owns the pieces of hardware and DOS that the programs use.
// Programs reach the pieces through the accessors below; tests install a machine of fakes.
#pragma once

#include <cassert>

namespace pc {

class Clock;
class Idle;
class Dos;
class TextScreen;
class Keyboard;
class SerialBoard;
class FossilService;
class Multitasker;
class Vga;
class Speaker;

// Every piece is optional: a program or a test installs only what it uses.
struct Machine {
  Clock* clock = nullptr;
  Idle* idle = nullptr;
  Dos* dos = nullptr;
  TextScreen* screen = nullptr;
  Keyboard* keyboard = nullptr;
  SerialBoard* serial = nullptr;
  FossilService* fossil = nullptr;
  Multitasker* multitasker = nullptr;
  Vga* vga = nullptr;
  Speaker* speaker = nullptr;
};

namespace machine_detail {
extern Machine installed;
}  // namespace machine_detail

// The installed machine. There is always one; its pieces may be missing. Inline: every port
// access of the programs asks for it.
inline Machine& TheMachine() {
  return machine_detail::installed;
}

// Installs a machine for the lifetime of the scope and puts the previous one back after.
class MachineScope {
 public:
  explicit MachineScope(const Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine previous_;
};

inline Clock& clock() {
  assert(TheMachine().clock != nullptr);
  return *TheMachine().clock;
}
inline Idle& idle() {
  assert(TheMachine().idle != nullptr);
  return *TheMachine().idle;
}
inline Dos& dos() {
  assert(TheMachine().dos != nullptr);
  return *TheMachine().dos;
}
inline TextScreen& screen() {
  assert(TheMachine().screen != nullptr);
  return *TheMachine().screen;
}
inline Keyboard& keyboard() {
  assert(TheMachine().keyboard != nullptr);
  return *TheMachine().keyboard;
}
inline SerialBoard& serial() {
  assert(TheMachine().serial != nullptr);
  return *TheMachine().serial;
}
inline FossilService& fossil() {
  assert(TheMachine().fossil != nullptr);
  return *TheMachine().fossil;
}
inline Multitasker& multitasker() {
  assert(TheMachine().multitasker != nullptr);
  return *TheMachine().multitasker;
}
inline Vga& vga() {
  assert(TheMachine().vga != nullptr);
  return *TheMachine().vga;
}
inline Speaker& speaker() {
  assert(TheMachine().speaker != nullptr);
  return *TheMachine().speaker;
}

}  // namespace pc
