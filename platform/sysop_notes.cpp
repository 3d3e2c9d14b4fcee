#include "platform/sysop_notes.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/serial_setup.h"

namespace pc {

namespace {

struct Note {
  std::string text;
  bool said = false;  // on a standard error where it can still be read
};

struct Notes {
  std::vector<Note> notes;
  std::vector<std::string> texts;
  int console_fd = -1;
};

Notes& State() {
  static Notes state;
  return state;
}

// Standard error is the terminal the console draws on: a note written there now is drawn over.
bool StderrShowsConsole() {
  const int console = State().console_fd;
  if (console < 0 || !isatty(STDERR_FILENO)) return false;
  struct stat err {};
  struct stat con {};
  return fstat(STDERR_FILENO, &err) == 0 && fstat(console, &con) == 0 && err.st_rdev == con.st_rdev;
}

bool SameFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Standard error is the caller's line (inetd and an ssh login hand the door one socket or
// terminal for all three): the caller sees the door's words only, so nothing is said there. A
// line is on standard input and output when a variable says so, or when standard input is no
// terminal (every COM port left unset is then "stdio").
bool StderrIsCallersLine() {
  return (ComLineOnStdio() || !isatty(STDIN_FILENO)) &&
         (SameFile(STDERR_FILENO, STDOUT_FILENO) || SameFile(STDERR_FILENO, STDIN_FILENO));
}

void Say(Note& note) {
  note.said = true;
  if (StderrIsCallersLine()) return;
  std::fprintf(stderr, "%s\n", note.text.c_str());
  std::fflush(stderr);
}

}  // namespace

void TellSysop(const std::string& text) {
  Notes& state = State();
  for (const std::string& known : state.texts) {
    if (known == text) return;
  }
  state.texts.push_back(text);
  state.notes.push_back(Note{text});
  if (!StderrShowsConsole()) Say(state.notes.back());
}

const std::vector<std::string>& SysopNotes() {
  return State().texts;
}

size_t SysopNoteCount() {
  return State().texts.size();
}

void SetSysopConsoleFd(int fd) {
  State().console_fd = fd;
  if (!StderrShowsConsole()) return;
  // What was written on this terminal before is cleared away by the first frame.
  for (Note& note : State().notes) note.said = false;
}

void RepeatSysopNotes() {
  State().console_fd = -1;
  for (Note& note : State().notes) {
    if (!note.said) Say(note);
  }
}

std::string ErrorWhy(int error) {
  std::string why = std::strerror(error);
  if (!why.empty())
    why.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(why.front())));
  if (error == EACCES || error == EPERM) {
    // Whose rights are missing is half of the answer when several users share a game.
    if (const passwd* user = getpwuid(geteuid()); user != nullptr && user->pw_name != nullptr) {
      why += " (running as ";
      why += user->pw_name;
      why += ")";
    }
  }
  return why;
}

void ClearSysopNotesForTests() {
  State() = Notes{};
}

}  // namespace pc
