/*
 * The local writer adds CR LF itself and writes through EchoWrite, while the other hands the line
 * to PrintLn.
 */
#include "igm/loader_messages.h"

#include <string>

#include "door/local_ansi.h"
#include "door/output.h"
#include "gamedata/messages.h"

namespace dl {

void LoaderLineToLocal(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  EchoWrite(text);
}

void LoaderLineToCallerAndLocal(std::string_view line) {
  PrintLn(line);
}

void RouteLoaderMessages() {
  SetMessageWriters(LoaderLineToLocal, LoaderLineToCallerAndLocal);
}

}  // namespace dl
