#include "core/uContext.h"

#include <cstdio>
#include <cstdlib>

#include "core/D3DApp.h"
#include "core/uApp.h"
#include "core/uLanguage.h"
#include "core/uSessionSlot.h"
#include "core/uSound.h"

namespace selv {

namespace {
SELV_SESSION_SLOT TSessionSlot<TCoreSession> g_core;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the session storage its context renews in place; the views name it
// The paths of the working directory from the program's start, after the slot that holds them.
const struct TPathInit {
  TPathInit() { InitAllPaths(); }
} g_pathInit;
}  // namespace

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
constinit TOptionsRec& Options = g_core.Value.Options;
constinit std::string& Dir = g_core.Value.Dir;
constinit std::string& TexturesDir = g_core.Value.TexturesDir;
constinit std::string& FontsDir = g_core.Value.FontsDir;
constinit std::string& LevelsDir = g_core.Value.LevelsDir;
constinit std::string& TextsDir = g_core.Value.TextsDir;
constinit std::string& PlayerDataDir = g_core.Value.PlayerDataDir;
constinit std::string& GameDatFile = g_core.Value.GameDatFile;
constinit std::string& SoundSndDir = g_core.Value.SoundSndDir;
constinit std::string& SoundMusDir = g_core.Value.SoundMusDir;
constinit std::string& LogName = g_core.Value.LogName;
constinit std::string& WorkDir = g_core.Value.WorkDir;
constinit std::string& OptionsFile = g_core.Value.OptionsFile;
constinit TCoreLinks& CoreLinks = g_core.Value.Links;
constinit TBasic*& CurrentWindow = g_core.Value.CurrentWindow;
constinit TD3DApplication*& AppSelf = g_core.Value.AppSelf;
constinit TMyApp*& MyApp = g_core.Value.MyApp;
constinit TMaster*& RootGroup = g_core.Value.RootGroup;
constinit TLang*& Lang = g_core.Value.Lang;
constinit TSoundDepot*& SoundDepot = g_core.Value.SoundDepot;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

TCoreSession& CoreSession() { return g_core.Value; }

void OpenSessionSlot(bool& open, const char* layer) {
  if (open) {
    // Two sessions would share one set of views: a fault of the caller, not a state to run on.
    std::fprintf(stderr, "%s: a context of this layer is already open\n", layer);
    std::abort();
  }
  open = true;
}

namespace {
// A fresh state as the program starts with it: defaults, and the paths of the working directory.
void RenewCore() {
  g_core.Renew();
  InitAllPaths();
}
}  // namespace

TCoreContext::TCoreContext() {
  OpenSessionSlot(g_core.Open, "TCoreContext");
  RenewCore();
}

TCoreContext::~TCoreContext() {
  RenewCore();
  g_core.Open = false;
}

}  // namespace selv
