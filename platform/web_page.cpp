/*
 * Decides what the door's web server may hand out and to whom. A fixed table maps request targets
 * to files, FindWebDir picks the directory their relative paths are read from, and OriginAllowed
 * checks a WebSocket request's Origin against its Host and a configured list. Target lookups are
 * exact comparisons, so any target not in the table gets nothing.
 */
#include "platform/web_page.h"

#include <sys/stat.h>

#include <array>

namespace pc {

namespace {

// The VGA font of Debian's fonts-pc: the 9 x 16 text-mode font as a TrueType font.
constexpr std::string_view kVgaFont = "/usr/share/fonts/pc/Px_IBM_VGA9.ttf";

// Only the font entry has an absolute path; the other paths are relative to the directory
// FindWebDir returns.
constexpr std::array<PageFile, 7> kPageFiles = {{
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/docklog.js", "docklog.js", "text/javascript; charset=utf-8"},
    {"/docklog.css", "docklog.css", "text/css; charset=utf-8"},
    {"/xterm.js", "xterm.js", "text/javascript; charset=utf-8"},
    {"/xterm.css", "xterm.css", "text/css; charset=utf-8"},
    {"/addon-canvas.js", "addon-canvas.js", "text/javascript; charset=utf-8"},
    {"/vga.ttf", kVgaFont, "font/ttf"},
}};

bool IsFile(const std::string& path) {
  // stat follows links; a directory that happens to be named index.html does not count.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "http://host:port" or "https://host:port" without a path: the host and port part.
std::optional<std::string_view> OriginHost(std::string_view origin) {
  // Only the exact prefixes match, in lower case; the rest is returned only when non-empty and
  // free of slashes, so an origin with a trailing slash or a path yields nothing.
  for (std::string_view scheme : {"http://", "https://"}) {
    if (origin.substr(0, scheme.size()) != scheme) continue;
    std::string_view host = origin.substr(scheme.size());
    if (host.empty() || host.find('/') != std::string_view::npos) return std::nullopt;
    return host;
  }
  return std::nullopt;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // ASCII letters only; every other byte is compared as it is.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

const PageFile* FindPageFile(std::string_view target) {
  // The query is cut before matching, so "/?x=1" finds index.html; matching is exact, so a
  // percent-encoded spelling of a name finds nothing.
  target = target.substr(0, target.find('?'));
  for (const PageFile& file : kPageFiles) {
    if (file.target == target) return &file;
  }
  return nullptr;
}

std::string FindWebDir(const char* env_value, const std::string& program_dir,
                       const std::string& installed_dir) {
  // A non-empty env_value is used as it is, without checking that it holds index.html.
  if (env_value != nullptr && *env_value != '\0') return env_value;
  for (const std::string& dir :
       {program_dir + "/web", program_dir + "/../share/docklog/web", installed_dir}) {
    if (IsFile(dir + "/index.html")) return dir;
  }
  // installed_dir is the answer even when it holds no index.html.
  return installed_dir;
}

bool OriginAllowed(std::optional<std::string_view> origin, std::string_view host,
                   const std::vector<std::string>& allowed) {
  if (!origin) return true;
  for (const std::string& other : allowed) {
    // Each allowed entry is compared with the whole origin, scheme included, ignoring case.
    if (other == "*" || SameTextIgnoringCase(other, *origin)) return true;
  }
  const std::optional<std::string_view> origin_host = OriginHost(*origin);
  // The origin's host and port must equal the Host the request named; an empty Host matches
  // nothing, so leaving it out does not let a page through.
  return origin_host && !host.empty() && SameTextIgnoringCase(*origin_host, host);
}

std::string BusyPage() {
  return "<!doctype html>\n<meta charset=\"utf-8\">\n<title>Docklog: node busy</title>\n"
         "<p>This node is busy: another caller is on the line. Please call again later.</p>\n";
}

}  // namespace pc
