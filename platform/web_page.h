// What the door's own small web server answers, apart from the network: the page's files by
// name, the rule for which pages may open the caller's line, and the short texts it sends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Where the browser finds the caller's line, beside the page.
constexpr std::string_view kWebLineTarget = "/line";

// One file the page is made of. The server answers these names and nothing else, so no request
// can reach another file.
struct PageFile {
  std::string_view target;  // "/docklog.js"
  std::string_view path;    // below the page's directory, or absolute
  std::string_view type;    // Content-Type
};

// The file for a request target (a query string is ignored); nothing for any other target.
const PageFile* FindPageFile(std::string_view target);

// The directory the page's files are in: PC_WEB_DIR when set, else the first of "web" beside the
// program, "../share/docklog/web" from the program, and the installed one that holds index.html.
std::string FindWebDir(const char* env_value, const std::string& program_dir,
                       const std::string& installed_dir);

// A browser names the page that opens a WebSocket in Origin. The caller's line opens for the
// door's own page (the origin's host and port are the Host the request was sent to, over http or
// https, so a TLS proxy in front keeps working), for an origin the sysop allows ("*" for any),
// and for a client that is not a browser (no Origin at all).
bool OriginAllowed(std::optional<std::string_view> origin, std::string_view host,
                   const std::vector<std::string>& allowed);

// The page a visitor gets while a caller is on the line.
std::string BusyPage();

}  // namespace pc
