/*
 * Finds whether the system itself uses a character device. It first compares the device's number
 * with the major:minor that ends each line of the consoles file. It then walks the numeric process
 * directories and decodes each one's controlling terminal from its stat file. The first match
 * names the use, giving the process's comm name and pid for a login terminal. A missing or
 * non-character device, or no match, gives an empty string.
 */
#include "platform/serial_device_use.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pc {

namespace {

// /proc/consoles ends each line with the device's "major:minor".
bool KernelConsole(dev_t device, const std::string& proc_root) {
  std::ifstream consoles(proc_root + "/consoles");
  std::string line;
  while (std::getline(consoles, line)) {
    const size_t space = line.find_last_of(' ');
    // Only the text after the last space is parsed; a line with no space is parsed whole.
    const std::string numbers = line.substr(space == std::string::npos ? 0 : space + 1);
    unsigned major_number = 0;
    unsigned minor_number = 0;
    char colon = 0;
    std::istringstream in(numbers);
    // For an ending like "4:1" this reads major 4, ':' and minor 1; an ending that does not parse
    // this way is skipped.
    if (in >> major_number >> colon >> minor_number && colon == ':' &&
        major_number == major(device) && minor_number == minor(device)) {
      return true;
    }
  }
  return false;
}

// The controlling terminal of a process, field 7 of /proc/<pid>/stat, encoded as the kernel
// does: minor bits 0-7 and 20-31, major bits 8-19.
bool ControlledBy(const std::filesystem::path& stat_file, dev_t device) {
  std::ifstream in(stat_file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name in parentheses may itself hold spaces or ')', so the fields are taken after
  // the last ')'.
  const size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return false;
  std::istringstream fields(text.substr(name_end + 1));
  std::string state;
  long long parent = 0;
  long long group = 0;
  long long session = 0;
  long long tty = 0;
  // The tty is the fifth field after the name (state, parent, group, session, tty); zero means no
  // controlling terminal.
  if (!(fields >> state >> parent >> group >> session >> tty) || tty == 0) return false;
  const unsigned tty_major = static_cast<unsigned>((tty >> 8) & 0xFFF);
  // Worked example: tty 0x8801 gives major (0x8801 >> 8) & 0xFFF = 0x88 and minor 0x01.
  const unsigned tty_minor = static_cast<unsigned>((tty & 0xFF) | ((tty >> 12) & 0xFFF00));
  return tty_major == major(device) && tty_minor == minor(device);
}

std::string ProcessName(const std::filesystem::path& dir) {
  std::ifstream in(dir / "comm");
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace

std::string SystemUseOfDevice(const std::string& device, const std::string& proc_root) {
  struct stat st {};
  // Only character devices are looked up; a path that cannot be stat'ed counts as unused.
  if (stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
  if (KernelConsole(st.st_rdev, proc_root)) return "the system console";
  std::error_code error;
  // With the error_code overload, an unreadable proc_root gives no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(proc_root, error)) {
    const std::string pid = entry.path().filename().string();
    // Only entries whose name starts with a digit are taken as process directories.
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid.front()))) continue;
    if (ControlledBy(entry.path() / "stat", st.st_rdev)) {
      return "the terminal of a login (" + ProcessName(entry.path()) + ", process " + pid + ")";
    }
  }
  return {};
}

}  // namespace pc
