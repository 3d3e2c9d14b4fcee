// What the sysop must act on (a file the system refuses, a line setting not understood, a device
// that cannot be opened): said on the sysop's console and on standard error, each text once, and
// said again on standard error once the console is given back, where no screen clears it away.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Records a note (a text already recorded is left alone). Standard error gets it at once unless it
// shows the console the screen is being drawn on, where the next frame would hide it; the
// console's presenter shows the newest note on the console's last row a while.
void TellSysop(const std::string& text);

// Every note so far, oldest first.
const std::vector<std::string>& SysopNotes();
// Counts the notes; a presenter compares it to see that a new one came.
size_t SysopNoteCount();

// The console draws on this terminal from now on (-1: no longer). Notes said on a standard error
// that is this terminal were said before its screen covered them: they are said again later.
void SetSysopConsoleFd(int fd);

// After the console has been put back: standard error gets every note it has not shown where the
// sysop can still read it.
void RepeatSysopNotes();

// The reason for an error as the sysop reads it ("permission denied", with the user the program
// runs as when rights are missing).
std::string ErrorWhy(int error);

// Forgets every note (tests).
void ClearSysopNotesForTests();

}  // namespace pc
