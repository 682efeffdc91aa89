#pragma once
#include <string>

#include "core/uBasic.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uSound.h"

// The session's owner. Each layer keeps its session state in one struct and adds one context
// over the layer below: TCoreContext (options, paths, the language table, the sound depot),
// TRenderContext (the texture tables), TGameContext (the player data, the country catalogue).
// The program makes the top one in main and each test makes a fresh one; a context opens its
// layer's state fresh in its constructor (the paths from the working directory, as at the
// program's start) and ends it in its destructor, and the named globals
// (Options, Dir, GameDat, CountryNames, ChipUV ...) are views into that state. One context of a
// layer is open at a time.
namespace selv {

struct TCoreSession {
  TOptionsRec Options;
  std::string Dir, TexturesDir, FontsDir, LevelsDir, TextsDir, PlayerDataDir, GameDatFile, SoundSndDir,
      SoundMusDir, LogName, WorkDir, OptionsFile;
  // Declared after the values: they end first, while the options and paths they read still stand.
  TOwned<TLang> LangTable;         // made by LoadLanguageTable
  TOwned<TSoundDepot> SoundDepot;  // made and released by the root
  // The late links and the current-instance slots join here.
};

// The state of the open session (the idle default while none is open).
TCoreSession& CoreSession();

class TCoreContext {
 public:
  TCoreContext();
  ~TCoreContext();
  TCoreContext(const TCoreContext&) = delete;
  TCoreContext& operator=(const TCoreContext&) = delete;
};

}  // namespace selv
