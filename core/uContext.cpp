#include "core/uContext.h"

#include <cstdio>
#include <cstdlib>

#include "core/uLanguage.h"
#include "core/uSessionSlot.h"
#include "core/uSound.h"

namespace selv {

namespace {
TSessionSlot<TCoreSession> g_core;
}  // namespace

TOptionsRec& Options = g_core.Storage().Options;
std::string& Dir = g_core.Storage().Dir;
std::string& TexturesDir = g_core.Storage().TexturesDir;
std::string& FontsDir = g_core.Storage().FontsDir;
std::string& LevelsDir = g_core.Storage().LevelsDir;
std::string& TextsDir = g_core.Storage().TextsDir;
std::string& PlayerDataDir = g_core.Storage().PlayerDataDir;
std::string& GameDatFile = g_core.Storage().GameDatFile;
std::string& SoundSndDir = g_core.Storage().SoundSndDir;
std::string& SoundMusDir = g_core.Storage().SoundMusDir;
std::string& LogName = g_core.Storage().LogName;
std::string& WorkDir = g_core.Storage().WorkDir;
std::string& OptionsFile = g_core.Storage().OptionsFile;

TCoreSession& CoreSession() { return g_core.Get(); }

void OpenSessionSlot(bool& open, const char* layer) {
  if (open) {
    // Two sessions would share one set of views: a fault of the caller, not a state to run on.
    std::fprintf(stderr, "%s: a context of this layer is already open\n", layer);
    std::abort();
  }
  open = true;
}

TCoreContext::TCoreContext() {
  OpenSessionSlot(g_core.Open, "TCoreContext");
  g_core.Renew();
}

TCoreContext::~TCoreContext() {
  g_core.Renew();
  g_core.Open = false;
}

}  // namespace selv
