// A line for a caller in a web browser ("ws:HOST:PORT"): the door's own small web server on that
// port serves the terminal page at / and its files, and carries the caller's bytes both ways as
// binary WebSocket messages at /line. One caller at a time; a visitor while the caller is on the
// line gets a short page saying the node is busy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/line_backend.h"
#include "platform/line_fd.h"

namespace pc {

// A caller who sends nothing, not even the answer to our ping, for this long has gone: a ping
// goes out after half of it.
constexpr uint32_t kWebIdleMs = 30'000;
// The largest message a caller may send (keys, or a paste); a larger one closes the line.
constexpr size_t kWebMessageMax = 16 * 1024;

struct WebLineOptions {
  std::string web_dir;               // the page's files
  std::vector<std::string> origins;  // pages elsewhere that may open the line; "*" any
  uint32_t stall_ms = kLineStallMs;
  uint32_t idle_ms = kWebIdleMs;
};

class WebServer;

class WebListener {
 public:
  // Binds and listens; an empty host is 127.0.0.1, port "0" picks a free one.
  WebListener(const std::string& host, const std::string& port, WebLineOptions options);
  ~WebListener();
  WebListener(const WebListener&) = delete;
  WebListener& operator=(const WebListener&) = delete;

  bool ok() const;
  uint16_t port() const;
  // The page's address: "http://127.0.0.1:8080/".
  std::string address() const;
  // Serves the page until a caller opens the line; the server goes on (busy pages) for as long
  // as the line lives. A failure gives a line that is not connected.
  std::unique_ptr<LineBackend> Accept();

 private:
  std::shared_ptr<WebServer> server_;
};

}  // namespace pc
