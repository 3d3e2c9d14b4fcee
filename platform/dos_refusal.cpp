/*
 * Sends the sysop a note of a refused file operation. The errno overload of NoteFileRefusal drops
 * any error SysopMustMend rejects and turns the rest into words through ErrorWhy. The text
 * overload builds the line with RefusalText, using the program's short name and an absolute path,
 * and hands it to TellSysop.
 */
#include "platform/dos_refusal.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/sysop_notes.h"

namespace pc {

namespace {

std::string ProgramShortName() {
  // A null short name gives "docklog".
  return program_invocation_short_name != nullptr ? program_invocation_short_name : "docklog";
}

std::string WholePath(const std::string& path) {
  // An empty or absolute path is kept as it is. If the current directory cannot be read, the
  // relative path goes out unchanged.
  if (path.empty() || path.front() == '/') return path;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? path : (here / path).string();
}

}  // namespace

bool SysopMustMend(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOSPC:
    case EDQUOT:
    case EIO:
    case ETXTBSY:
      return true;
    default:
      return false;
  }
}

std::string RefusalText(std::string_view program, std::string_view verb, std::string_view path,
                        std::string_view how, std::string_view why) {
  std::string text(program);
  text += ": cannot ";
  text += verb;
  text += ' ';
  text += path;
  if (!how.empty()) {
    text += ' ';
    text += how;
  }
  text += ": ";
  text += why;
  return text;
}

void NoteFileRefusal(std::string_view verb, const std::string& linux_path, std::string_view how,
                     int error) {
  // Errors such as ENOENT or EEXIST return here with no note.
  if (!SysopMustMend(error)) return;
  NoteFileRefusal(verb, linux_path, how, ErrorWhy(error));
}

void NoteFileRefusal(std::string_view verb, const std::string& linux_path, std::string_view how,
                     std::string_view why) {
  TellSysop(RefusalText(ProgramShortName(), verb, WholePath(linux_path), how, why));
}

}  // namespace pc
