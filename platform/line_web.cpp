#include "platform/line_web.h"

#include <sys/epoll.h>
#include <unistd.h>

// Boost 1.74's Asio uses std::exchange without including it.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>

#include "platform/halt.h"
#include "platform/web_page.h"

namespace pc {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
using Request = http::request<http::empty_body>;

namespace {

// A visitor has this long to send a request, and to finish the WebSocket handshake.
constexpr auto kRequestTimeout = std::chrono::seconds(10);
constexpr uint32_t kHeaderLimit = 8 * 1024;
constexpr size_t kPageFileMax = 4 * 1024 * 1024;
// Visitors served at once; more are turned away at the door.
constexpr int kVisitorsMax = 16;
// The caller's bytes the program has not read yet: past this, reading from the caller waits.
constexpr size_t kInboundMax = 4 * 1024;
// Bytes gathered before a message goes without waiting for the program's next wait.
constexpr size_t kSendChunk = 4096;
// How long the run of the server waits for a caller at a time, between termination checks.
constexpr auto kAcceptSliceMs = std::chrono::milliseconds(200);
// A failed accept is tried again after this.
constexpr auto kAcceptRetryMs = std::chrono::milliseconds(100);

std::optional<std::string> ReadPageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || text.size() > kPageFileMax) return std::nullopt;
  return text;
}

std::string_view ViewOf(beast::string_view text) {
  return std::string_view(text.data(), text.size());
}

}  // namespace

class CallerSocket;

// The port's server: the acceptor, the visitors being served and, once one has called, the
// caller. Everything runs on one io_context that the program's own polls drive, never waiting
// (the line's reads, its carrier and its flushes); a descriptor that wakes the platform's idle
// wait stands for all the sockets.
class WebServer {
 public:
  WebServer(const std::string& host, const std::string& port, WebLineOptions options);
  ~WebServer();

  bool ok() const { return acceptor_.is_open() && epoll_fd_ >= 0; }
  uint16_t port() const { return port_; }
  const std::string& address() const { return address_; }
  const WebLineOptions& options() const { return options_; }
  int wake_fd() const { return epoll_fd_; }
  bool busy() const { return caller_ != nullptr; }
  const std::shared_ptr<CallerSocket>& caller() const { return caller_; }

  // Runs what is ready now.
  void Pump();
  // Runs for a while, waiting for the network.
  void RunFor(std::chrono::milliseconds time);
  void TakeCaller(std::shared_ptr<CallerSocket> caller);
  void VisitorGone() { --visitors_; }

 private:
  void StartAccept();
  void Watch(int fd);

  // Declared before the io_context: handlers it destroys last still count their visitors out.
  WebLineOptions options_;
  int visitors_ = 0;
  asio::io_context io_{1};
  tcp::acceptor acceptor_{io_};
  asio::steady_timer retry_timer_{io_};
  uint16_t port_ = 0;
  std::string address_;
  int epoll_fd_ = -1;
  std::shared_ptr<CallerSocket> caller_;
};

// The caller's WebSocket: bytes in as they came in the caller's messages, bytes out in one binary
// message per flush.
class CallerSocket : public std::enable_shared_from_this<CallerSocket> {
 public:
  CallerSocket(WebServer& server, beast::tcp_stream stream, Request request)
      : server_(server), ws_(std::move(stream)), request_(std::move(request)) {}

  void Open() {
    // The WebSocket keeps its own time: the handshake's, and the caller's silence, with a ping
    // at half of it.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = kRequestTimeout;
    timeout.idle_timeout = std::chrono::milliseconds(server_.options().idle_ms);
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "docklog"); }));
    ws_.read_message_max(kWebMessageMax);
    ws_.binary(true);
    ws_.async_accept(request_,
                     [self = shared_from_this()](beast::error_code error) { self->OnOpen(error); });
  }

  bool closed() const { return closed_; }
  size_t pending() const { return out_.size() + sending_.size(); }

  std::optional<uint8_t> Take() {
    if (inbound_.empty()) return std::nullopt;
    const uint8_t byte = inbound_.front();
    inbound_.pop_front();
    StartRead();
    return byte;
  }

  void Write(const uint8_t* data, size_t size) {
    if (closed_ || size == 0) return;
    // The wait for the caller starts with the first byte they have to take.
    if (pending() == 0) last_taken_ = SteadyClock::now();
    out_.insert(out_.end(), data, data + size);
    if (out_.size() >= kSendChunk) Send();
  }

  void Send() {
    if (writing_ || closed_ || out_.empty()) return;
    sending_.swap(out_);
    out_.clear();
    writing_ = true;
    ws_.async_write(asio::buffer(sending_),
                    [self = shared_from_this()](beast::error_code error, size_t) {
                      self->writing_ = false;
                      if (error) {
                        self->Drop();
                        return;
                      }
                      self->sending_.clear();
                      self->last_taken_ = SteadyClock::now();
                      self->Send();
                    });
  }

  // A caller who takes nothing of what waits for the limit is gone, as if the carrier dropped.
  void CheckStall(uint32_t limit_ms) {
    if (closed_ || pending() == 0) return;
    if (SteadyClock::now() - last_taken_ >= std::chrono::milliseconds(limit_ms)) Drop();
  }

  // The door ends the call: a close message, which the page shows.
  void Close() {
    if (closed_ || closing_) return;
    closing_ = true;
    ws_.async_close(websocket::close_code::normal,
                    [self = shared_from_this()](beast::error_code) { self->Drop(); });
  }

  // Hangs up at once.
  void Drop() {
    if (closed_) return;
    closed_ = true;
    out_.clear();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  void OnOpen(beast::error_code error) {
    if (error) return;
    if (server_.busy()) {
      // Two handshakes at once: the one that finished first has the line.
      ws_.async_close(websocket::close_code::try_again_later,
                      [self = shared_from_this()](beast::error_code) {});
      return;
    }
    server_.TakeCaller(shared_from_this());
    StartRead();
  }

  void StartRead() {
    if (reading_ || closed_ || closing_ || inbound_.size() >= kInboundMax) return;
    reading_ = true;
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code error, size_t) {
      self->reading_ = false;
      // A close from the caller, a tab that went, a protocol error (Beast has sent the close
      // with its reason) or a ping left unanswered: the carrier has dropped.
      if (error) {
        self->Drop();
        return;
      }
      // A flat buffer holds the message in one piece.
      const asio::const_buffer message = self->in_.data();
      const auto* bytes = static_cast<const uint8_t*>(message.data());
      self->inbound_.insert(self->inbound_.end(), bytes, bytes + message.size());
      self->in_.consume(self->in_.size());
      self->StartRead();
    });
  }

  WebServer& server_;
  websocket::stream<beast::tcp_stream> ws_;
  Request request_;
  beast::flat_buffer in_;
  std::deque<uint8_t> inbound_;
  std::vector<uint8_t> out_;
  std::vector<uint8_t> sending_;
  bool reading_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool closed_ = false;
  SteadyClock::time_point last_taken_ = SteadyClock::now();
};

namespace {

// One browser connection asking for the page's files, or for the line.
class Visitor : public std::enable_shared_from_this<Visitor> {
 public:
  Visitor(WebServer& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}
  ~Visitor() { server_.VisitorGone(); }

  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    stream_.expires_after(kRequestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, size_t) {
                       if (!error) self->OnRequest();
                     });
  }

 private:
  void OnRequest() {
    Request request = parser_->release();
    if (websocket::is_upgrade(request)) {
      Upgrade(std::move(request));
    } else {
      Answer(request);
    }
  }

  void Upgrade(Request request) {
    const auto origin_field = request.find(http::field::origin);
    std::optional<std::string_view> origin;
    if (origin_field != request.end()) origin = ViewOf(origin_field->value());
    if (ViewOf(request.target()) != kWebLineTarget) {
      Send(request, http::status::not_found, "text/plain", "No such line.\n", false);
    } else if (server_.busy()) {
      Send(request, http::status::service_unavailable, "text/html; charset=utf-8", BusyPage(),
           false);
    } else if (!OriginAllowed(origin, ViewOf(request[http::field::host]),
                              server_.options().origins)) {
      Send(request, http::status::forbidden, "text/plain", "This page may not open the line.\n",
           false);
    } else {
      auto caller = std::make_shared<CallerSocket>(server_, std::move(stream_), std::move(request));
      caller->Open();
    }
  }

  void Answer(const Request& request) {
    const PageFile* file = FindPageFile(ViewOf(request.target()));
    if (request.method() != http::verb::get) {
      Send(request, http::status::method_not_allowed, "text/plain", "Only GET.\n", false);
    } else if (file == nullptr) {
      Send(request, http::status::not_found, "text/plain", "Not found.\n", request.keep_alive());
    } else if (file->target == "/" && server_.busy()) {
      Send(request, http::status::service_unavailable, "text/html; charset=utf-8", BusyPage(),
           false);
    } else {
      const std::string path = file->path.front() == '/'
                                   ? std::string(file->path)
                                   : server_.options().web_dir + "/" + std::string(file->path);
      std::optional<std::string> body = ReadPageFile(path);
      if (body) {
        Send(request, http::status::ok, file->type, std::move(*body), request.keep_alive());
      } else {
        Send(request, http::status::not_found, "text/plain",
             "The page's file " + path + " is not installed.\n", request.keep_alive());
      }
    }
  }

  void Send(const Request& request, http::status status, std::string_view type, std::string body,
            bool keep_alive) {
    response_.emplace(status, request.version());
    response_->set(http::field::server, "docklog");
    response_->set(http::field::content_type, beast::string_view(type.data(), type.size()));
    response_->set(http::field::cache_control, "no-cache");
    response_->set("X-Content-Type-Options", "nosniff");
    response_->set("Content-Security-Policy",
                   "default-src 'self'; style-src 'self' 'unsafe-inline'; frame-ancestors 'none'");
    response_->body() = std::move(body);
    response_->keep_alive(keep_alive);
    response_->prepare_payload();
    http::async_write(stream_, *response_,
                      [self = shared_from_this(), keep_alive](beast::error_code error, size_t) {
                        if (error) return;
                        if (keep_alive) {
                          self->ReadRequest();
                          return;
                        }
                        beast::error_code ignored;
                        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                      });
  }

  WebServer& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
};

}  // namespace

WebServer::WebServer(const std::string& host, const std::string& port, WebLineOptions options)
    : options_(std::move(options)) {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  const std::string name = host.empty() ? "127.0.0.1" : host;
  beast::error_code error;
  tcp::resolver resolver(io_);
  const auto found = resolver.resolve(name, port, tcp::resolver::passive, error);
  if (error) return;
  for (const auto& entry : found) {
    beast::error_code failed;
    acceptor_.open(entry.endpoint().protocol(), failed);
    if (failed) continue;
    acceptor_.set_option(asio::socket_base::reuse_address(true), failed);
    acceptor_.bind(entry.endpoint(), failed);
    if (!failed) acceptor_.listen(asio::socket_base::max_listen_connections, failed);
    if (!failed) break;
    acceptor_.close(failed);
  }
  if (!acceptor_.is_open()) return;
  port_ = acceptor_.local_endpoint(error).port();
  const bool v6 = name.find(':') != std::string::npos;
  address_ = "http://" + (v6 ? "[" + name + "]" : name) + ":" + std::to_string(port_) + "/";
  Watch(acceptor_.native_handle());
  StartAccept();
}

WebServer::~WebServer() {
  if (epoll_fd_ >= 0) close(epoll_fd_);
}

void WebServer::Watch(int fd) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  // Level-triggered: the idle wait wakes while anything is left to read.
  epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event);
}

void WebServer::StartAccept() {
  acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (!error) {
      if (visitors_ < kVisitorsMax) {
        ++visitors_;
        socket.set_option(tcp::no_delay(true), error);
        Watch(socket.native_handle());
        std::make_shared<Visitor>(*this, std::move(socket))->ReadRequest();
      }
    }
    if (!acceptor_.is_open()) return;
    if (!error) {
      StartAccept();
      return;
    }
    // Out of descriptors, say: try again in a moment rather than at once, over and over.
    retry_timer_.expires_after(kAcceptRetryMs);
    retry_timer_.async_wait([this](beast::error_code) { StartAccept(); });
  });
}

void WebServer::Pump() {
  if (io_.stopped()) io_.restart();
  io_.poll();
}

void WebServer::RunFor(std::chrono::milliseconds time) {
  if (io_.stopped()) io_.restart();
  io_.run_for(time);
}

void WebServer::TakeCaller(std::shared_ptr<CallerSocket> caller) {
  caller_ = std::move(caller);
  // The wait for a caller is over at once; the next run starts the server again.
  io_.stop();
}

namespace {

class WebLine;

// Lines with bytes still gathered when the program ends through exit(): sent on the way out.
std::set<WebLine*>& LiveWebLines() {
  static auto* lines = new std::set<WebLine*>;
  return *lines;
}

class WebLine final : public LineBackend {
 public:
  explicit WebLine(std::shared_ptr<WebServer> server)
      : server_(std::move(server)), caller_(server_->caller()) {
    LiveWebLines().insert(this);
    static const bool at_exit = std::atexit([] {
                                  for (WebLine* line : LiveWebLines()) line->End();
                                }) == 0;
    (void)at_exit;
  }
  ~WebLine() override {
    End();
    LiveWebLines().erase(this);
  }
  WebLine(const WebLine&) = delete;
  WebLine& operator=(const WebLine&) = delete;

  LineRead Read(uint8_t& byte) override {
    std::optional<uint8_t> got = caller_->Take();
    if (!got) {
      server_->Pump();
      got = caller_->Take();
    }
    if (got) {
      byte = *got;
      return LineRead::kByte;
    }
    return caller_->closed() ? LineRead::kClosed : LineRead::kNothingYet;
  }
  void Write(const uint8_t* data, size_t size) override { caller_->Write(data, size); }
  bool Carrier() override {
    server_->Pump();
    caller_->CheckStall(StallLimit());
    return !caller_->closed();
  }
  bool ClearToSend() override {
    if (caller_->pending() >= kLineHighWater) Flush();
    return caller_->closed() || caller_->pending() < kLineHighWater;
  }
  int WakeFd() const override { return server_->wake_fd(); }
  void Flush() override {
    caller_->Send();
    server_->Pump();
    caller_->CheckStall(StallLimit());
  }
  bool OutputWaiting() const override { return !caller_->closed() && caller_->pending() > 0; }

  // The door is done with the line: the rest goes to the caller while they take it, then the
  // page is told the call is over.
  void End() {
    const auto give_up = SteadyClock::now() + std::chrono::milliseconds(kLineExitStallMs);
    while (!caller_->closed() && caller_->pending() > 0 && SteadyClock::now() < give_up) {
      caller_->Send();
      server_->RunFor(std::chrono::milliseconds(10));
    }
    caller_->Close();
    while (!caller_->closed() && SteadyClock::now() < give_up) {
      server_->RunFor(std::chrono::milliseconds(10));
    }
    caller_->Drop();
  }

 private:
  uint32_t StallLimit() const {
    const uint32_t stall_ms = server_->options().stall_ms;
    return Halting() && kLineExitStallMs < stall_ms ? kLineExitStallMs : stall_ms;
  }

  std::shared_ptr<WebServer> server_;
  std::shared_ptr<CallerSocket> caller_;
};

}  // namespace

WebListener::WebListener(const std::string& host, const std::string& port, WebLineOptions options)
    : server_(std::make_shared<WebServer>(host, port, std::move(options))) {}

WebListener::~WebListener() = default;

bool WebListener::ok() const {
  return server_->ok();
}

uint16_t WebListener::port() const {
  return server_->port();
}

std::string WebListener::address() const {
  return server_->address();
}

std::unique_ptr<LineBackend> WebListener::Accept() {
  if (!ok()) return std::make_unique<DeadLine>();
  while (!server_->busy()) {
    // A hang-up signal while nobody has called yet still ends the program.
    CheckTermination();
    server_->RunFor(kAcceptSliceMs);
  }
  return std::make_unique<WebLine>(server_);
}

}  // namespace pc
