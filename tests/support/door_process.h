// A real docklog process for one node and the caller's end of its line, which stays with the
// test or benchmark that started it: one end of a socket pair handed over as "fd:N", the door's
// own standard input and output on two pipes ("stdio"), or a TCP connection to the door's
// listener ("listen:127.0.0.1:PORT").
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

enum class LineKind { kFdSocket, kStdioPipes, kListen };

// How a door's line is set up: the options after the line in PC_COM1 (",telnet", ",stall=2"), the
// room the line has for bytes the caller has not read (0: the default; the door's end of a
// socket pair, the pipe from the door, the caller's end of a TCP connection), the local console
// (PC_CONSOLE), a file for the door's standard error (empty: the starter's own) and more of the
// door's environment ("NAME=value").
struct DoorLine {
  std::string options{};
  int send_buffer_bytes = 0;
  LineKind kind = LineKind::kFdSocket;
  std::string console = "none";
  std::string error_file{};
  std::vector<std::string> environment{};
};

struct DoorProcess {
  pid_t pid = -1;
  int caller = -1;    // the caller's end of the line: what the door sends arrives here
  int write_fd = -1;  // what the caller sends goes here (the same socket, or a pipe)
};

// A loopback port that was free a moment ago.
inline int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// Dials the door's listener until it answers or ms milliseconds have passed; -1 when it never did.
// receive_buffer_bytes > 0 sets the room the caller's end has for what it has not read.
inline int DialLoopback(int port, int ms, int receive_buffer_bytes = 0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer_bytes > 0) {
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer_bytes, sizeof receive_buffer_bytes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    poll(nullptr, 0, 20);
  }
  return -1;
}

// Starts build_dir/docklog for the node in the game directory, its line as door_line says.
inline DoorProcess SpawnDoor(const std::string& build_dir, const std::filesystem::path& game,
                             int node, const DoorLine& door_line = {}) {
  DoorProcess door;
  // The door's ends: door_in its input, door_out its output (one socket for both, or two pipes).
  int door_in = -1;
  int door_out = -1;
  std::string line;
  int port = 0;
  switch (door_line.kind) {
    case LineKind::kFdSocket: {
      int pair[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
      if (door_line.send_buffer_bytes > 0) {
        setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &door_line.send_buffer_bytes,
                   sizeof door_line.send_buffer_bytes);
      }
      door_in = door_out = pair[1];
      door.caller = door.write_fd = pair[0];
      line = "fd:" + std::to_string(pair[1]);
      break;
    }
    case LineKind::kStdioPipes: {
      int to_door[2];
      int from_door[2];
      if (pipe2(to_door, O_CLOEXEC) != 0 || pipe2(from_door, O_CLOEXEC) != 0) return {};
      if (door_line.send_buffer_bytes > 0)
        fcntl(from_door[1], F_SETPIPE_SZ, door_line.send_buffer_bytes);
      door_in = to_door[0];
      door_out = from_door[1];
      door.write_fd = to_door[1];
      door.caller = from_door[0];
      line = "stdio";
      break;
    }
    case LineKind::kListen:
      port = FreeLoopbackPort();
      line = "listen:127.0.0.1:" + std::to_string(port);
      break;
  }
  door.pid = fork();
  if (door.pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (door_line.kind == LineKind::kStdioPipes) {
      dup2(door_in, 0);
      dup2(door_out, 1);
    } else {
      // Only the door's end survives the exec; every other door's socket stays closed to it.
      if (door_in >= 0) fcntl(door_in, F_SETFD, 0);
      dup2(null, 0);
      dup2(null, 1);
    }
    if (!door_line.error_file.empty()) {
      const int error = open(door_line.error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(error, 2);
    }
    if (chdir(game.c_str()) != 0) _exit(127);
    line += door_line.options;
    setenv("PC_COM1", line.c_str(), 1);
    setenv("PC_CONSOLE", door_line.console.c_str(), 1);
    setenv("PC_PROGRAM_DIR", game.c_str(), 1);
    for (const std::string& setting : door_line.environment) {
      const size_t equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    std::string program = build_dir + "/docklog";
    std::string node_text = std::to_string(node);
    char* argv[] = {program.data(), node_text.data(), nullptr};
    execv(program.c_str(), argv);
    _exit(127);
  }
  if (door_in >= 0) close(door_in);
  if (door_out >= 0 && door_out != door_in) close(door_out);
  if (door_line.kind == LineKind::kListen) {
    door.caller = door.write_fd = DialLoopback(port, 10000, door_line.send_buffer_bytes);
  }
  return door;
}

}  // namespace testing_support
