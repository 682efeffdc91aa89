#pragma once
#include <string>

#include "core/uBasic.h"
#include "core/uCoreLinks.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uSound.h"

// The session's owner. Each layer keeps its session state in one struct and adds one context
// over the layer below: TCoreContext (options, paths, the language table, the sound depot),
// TRenderContext (the texture tables), TUiContext (the window framework's links), TGameContext
// (the player data, the country catalogue). Each layer's struct also holds its late links and its
// current-instance slots, so a fresh context starts with every twin answering and every slot empty.
// The program makes the top one in main and each test makes a fresh one; a context opens its
// layer's state fresh in its constructor (the paths from the working directory, as at the
// program's start) and ends it in its destructor, and the named globals
// (Options, Dir, GameDat, CountryNames, ChipUV, CoreLinks, CurrentGame ...) are views into that
// state. One context of a layer is open at a time.
namespace selv {

class TD3DApplication;
class TMyApp;

struct TCoreSession {
  TOptionsRec Options;
  std::string Dir, TexturesDir, FontsDir, LevelsDir, TextsDir, PlayerDataDir, GameDatFile, SoundSndDir,
      SoundMusDir, LogName, WorkDir, OptionsFile;
  TCoreLinks Links;
  TBasic* CurrentWindow = nullptr;
  TD3DApplication* AppSelf = nullptr;
  TMyApp* MyApp = nullptr;
  TMaster* RootGroup = nullptr;
  TLang* Lang = nullptr;
  TSoundDepot* SoundDepot = nullptr;
  // Declared after the values, links and slots: they end first, while what they read and clear
  // still stands.
  TOwned<TLang> LangTable;              // made by LoadLanguageTable
  TOwned<TSoundDepot> SoundDepotOwner;  // made and released by the root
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
