// The real docklog program as a remote caller sees it over a socket: the time from start to the
// first byte and to the whole menu with 200 traders and 255 planets (target under 20 ms), and the
// time from a typed key to its echo in a name prompt (target under 30 ms). What a door costs
// while it waits at the menu is bench_idle_menu's.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "door_process.h"

using namespace bench;

int main() {
  const Game game(200, 255);

  // Start-up: fork to the first byte, and to the menu's last prompt.
  std::vector<double> first_byte;
  std::vector<double> whole_menu;
  for (int run = 0; run < 15; ++run) {
    const auto start = Clock::now();
    Door door(game.path());
    if (!door.WaitFor("")) return 1;
    pollfd p{door.socket, POLLIN, 0};
    poll(&p, 1, 10000);
    first_byte.push_back(Ms(Clock::now() - start));
    if (!door.AtMenu()) {
      std::fprintf(stderr, "no menu\n");
      return 1;
    }
    whole_menu.push_back(Ms(Clock::now() - start));
  }
  std::printf("start-up, 200 traders, 255 planets, 15 runs\n");
  std::printf("  to the first byte    median %6.2f ms  worst %6.2f ms  (target < 20 ms)\n",
              Percentile(first_byte, 0.5), Percentile(first_byte, 1.0));
  std::printf("  to the whole menu    median %6.2f ms  worst %6.2f ms\n",
              Percentile(whole_menu, 0.5), Percentile(whole_menu, 1.0));

  // Key to echo at the ship's name prompt.
  {
    Door door(game.path());
    if (!door.AtMenu()) return 1;
    door.Send("n");
    if (!door.WaitFor("Pay ")) return 1;
    door.Send("y");
    if (!door.WaitFor("ip Name: ")) return 1;
    std::vector<double> latency;
    for (int key = 0; key < 20; ++key) {
      const size_t from = door.received.size();
      const std::string letter(1, static_cast<char>('a' + key));
      const auto sent = Clock::now();
      door.Send(letter);
      if (!door.WaitFor(letter, from)) return 1;
      latency.push_back(Ms(Clock::now() - sent));
      usleep(30000);
    }
    std::printf("key to echo in a name prompt, 20 keys\n");
    std::printf("  median %6.2f ms  95th %6.2f ms  worst %6.2f ms  (target < 30 ms)\n",
                Percentile(latency, 0.5), Percentile(latency, 0.95), Percentile(latency, 1.0));
  }

  return 0;
}
