// Reading incoming mail: the player's mail file taken over by renaming, shown, its commands
// carried out, archived, a reply offered; and the hook that lets the pause prompts read mail.
#pragma once

namespace dl {

// Shows and carries out the player's waiting mail, first what a reading cut short left in
// MAIL\MAT<p>.DAT. True when something was shown (mail, or the renaming error), false when
// there was nothing to show. Mail that arrived meanwhile is read as well. The money and cartel
// commands of a file reach the record and TRADER.DAT once, as soon as it has been shown; the
// commit record MAIL\MAT<p>.CMT keeps a file that cannot be deleted, or a reading cut short
// after the write, from carrying them out again. A message may be shown again after a reading
// was cut short; its money is never paid again.
bool CheckIncomingMail();

// Lets MorePromptWithMail read the player's mail.
void InstallMailCheck();

}  // namespace dl
