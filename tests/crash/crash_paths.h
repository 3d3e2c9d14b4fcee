// The paths that write the game's files, each with its invariants: a paid rename, BONES won,
// lost and tied, mail read with money and a cartel change (with and without GAME.DAT), a reply
// delivered, the installer's add and remove, and the error log.
#pragma once

#include <vector>

#include "tests/crash/crash_session.h"

namespace crash {

struct NamedPath {
  CrashPath path;
  // Too long for the suite (BONES played until a tie comes): the full run only.
  bool full_only = false;
};

std::vector<NamedPath> AllPaths();

}  // namespace crash
