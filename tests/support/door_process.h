// A real docklog process for one node whose COM1 is one end of a socket pair; the other end, the
// caller's modem, stays with the test or benchmark that started it.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

// How a door's line is set up: the options after "fd:N" in PC_COM1 (",telnet", ",stall=2"), and
// the room the door's end of the socket has for bytes the caller has not read (0: the default).
struct DoorLine {
  std::string options;
  int send_buffer_bytes = 0;
};

struct DoorProcess {
  pid_t pid = -1;
  int caller = -1;  // the caller's end of the line
};

// Starts build_dir/docklog for the node in the game directory, without a local console.
inline DoorProcess SpawnDoor(const std::string& build_dir, const std::filesystem::path& game,
                             int node, const DoorLine& door_line = {}) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  if (door_line.send_buffer_bytes > 0) {
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &door_line.send_buffer_bytes,
               sizeof door_line.send_buffer_bytes);
  }
  DoorProcess door;
  door.pid = fork();
  if (door.pid == 0) {
    // Only the door's end survives the exec; every other door's socket stays closed to it.
    fcntl(pair[1], F_SETFD, 0);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (chdir(game.c_str()) != 0) _exit(127);
    const std::string line = "fd:" + std::to_string(pair[1]) + door_line.options;
    setenv("PC_COM1", line.c_str(), 1);
    setenv("PC_CONSOLE", "none", 1);
    setenv("PC_PROGRAM_DIR", game.c_str(), 1);
    std::string program = build_dir + "/docklog";
    std::string node_text = std::to_string(node);
    char* argv[] = {program.data(), node_text.data(), nullptr};
    execv(program.c_str(), argv);
    _exit(127);
  }
  close(pair[1]);
  door.caller = pair[0];
  return door;
}

}  // namespace testing_support
