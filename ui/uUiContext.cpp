#include "ui/uUiContext.h"

#include "core/uSessionSlot.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"
#include "ui/uVisMouse.h"
#include "ui/uW_Dialog.h"

namespace selv {

namespace {
SELV_SESSION_SLOT TSessionSlot<TUiSession> g_ui;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the session storage its context renews in place; the views name it
}  // namespace

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
constinit TUiLinks& UiLinks = g_ui.Value.Links;
constinit bool& ScreenTransitions = g_ui.Value.ScreenTransitions;
constinit uint8_t& HistoryScene = g_ui.Value.HistoryScene;
constinit TGroup*& TheRoot = g_ui.Value.TheRoot;
constinit TVisMouse*& VisMouse = g_ui.Value.VisMouse;
constinit TPassageEffectWindow*& PassageEffect = g_ui.Value.PassageEffect;
constinit TW_ExitDialog*& ExitDialog = g_ui.Value.ExitDialog;
constinit TW_Menu*& LeaveDialog = g_ui.Value.LeaveDialog;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

TUiContext::TUiContext() : session_(g_ui, "TUiContext") {}

}  // namespace selv
