// Reading incoming mail: the player's mail file taken over by renaming, shown, its commands
// carried out, archived, a reply offered; and the hook that lets the pause prompts read mail.
#pragma once

namespace dl {

// Shows and carries out the player's waiting mail, first what a reading cut short left in
// MAIL\MAT<p>.DAT. True when a mail file was there (read or not), false when there was none.
// Mail that arrived meanwhile is read as well. Money and cartel changes reach TRADER.DAT as
// soon as their file has been read.
bool CheckIncomingMail();

// Lets MorePromptWithMail read the player's mail.
void InstallMailCheck();

}  // namespace dl
