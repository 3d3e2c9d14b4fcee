// Another node for the sharing tests: a child process with its own real DOS, working in a
// directory of its own choosing (another mount of the game directory stands for another
// machine), that opens files and keeps them open until told to close them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace pc {

class OtherNode {
 public:
  // `dir` is where the node works (its current directory); empty: the test's own. `user`, when
  // not -1, is the user and group id the node runs as.
  explicit OtherNode(const char* dos_version = "6.22", const std::string& dir = "", int user = -1);
  ~OtherNode();
  OtherNode(const OtherNode&) = delete;
  OtherNode& operator=(const OtherNode&) = delete;

  // Opens the file in the node's next slot and keeps it open; answers the DOS result, or FFFFh
  // when the node did not answer within a minute (it is ended then).
  uint16_t Open(const std::string& path, uint8_t mode) { return Ask('O', mode, path); }
  // Takes the file's sharing gate and keeps it, as a node stopped in the middle of an open
  // would; answers 0, or 5 when the gate could not be taken.
  uint16_t HoldGate(const std::string& path) { return Ask('G', 0, path); }
  // Closes everything the node holds, its gates too.
  void CloseAll() { Ask('C', 0, ""); }
  // Ends the node at once with SIGKILL, its files still open, as a machine that dies would.
  void Kill();

 private:
  uint16_t Ask(char command, uint8_t mode, const std::string& path);
  static void Serve(int in, int out);

  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
};

}  // namespace pc
