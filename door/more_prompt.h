// The pause prompts between screens, the one that also looks for incoming mail, and the wiping
// of characters left of the cursor.
#pragma once

#include <cstdint>

namespace dl {

// Waits for any key behind a MORE prompt, then wipes the prompt (a plain-text caller gets a new
// line instead). The colours are put back as they were.
void MorePrompt();
// MorePrompt, then the incoming-mail check; a second pause when mail was shown.
void MorePromptWithMail();
// n backspaces, blanks and backspaces again; nothing for n below 1.
void EraseBack(int32_t n);

// The incoming-mail check: shows waiting messages and answers whether there were any. Mail
// installs it; without one there is never mail.
using IncomingMailCheck = bool (*)();
void SetIncomingMailCheck(IncomingMailCheck check);

}  // namespace dl
