#include "igm/missing_game.h"

#include "door/host_session.h"
#include "door/line_input.h"
#include "door/more_prompt.h"
#include "door/output.h"
#include "gamedata/trader_file.h"
#include "platform/halt.h"

namespace dl {

void ShowMissingGameScreen() {
  // Money or a cartel change that arrives by mail at the pauses has left the mail file: however
  // the screen ends from here on (a key, a hang-up, the time limit, a signal), it reaches
  // TRADER.DAT. An unchanged record is not written, so that nothing another node wrote
  // meanwhile is overwritten.
  pc::AddExitProc([as_loaded = CurrentTrader()] {
    if (CurrentTrader().bytes != as_loaded.bytes) SaveTrader(PlayerNumber());
  });
  PrintLn("");
  PrintLn("");
  PrintLn("              `!EXCUSE ME!");
  PrintLn("");
  PrintLn("              `9I know you're eager to play the game - But");
  PrintLn("              I'm afraid you're going to have to run `%MERICFG.EXE ");
  PrintLn("              `9first.  `9(`!to create the GAME.DAT file`9)");
  PrintLn("");
  MorePromptWithMail();
  PrintLn("              Thats life.");
  MorePromptWithMail();
  pc::Halt(0);
}

}  // namespace dl
