/*
 * Registers a builder for each menu screen id, which makes that screen's window under the root it
 * is given and ignores the screen arguments. No window is made here: the builders, like the pause
 * menu's options factory, do their work when they are called.
 */
#include "screens/uMenuScreens.h"

#include "game/uW_MenuGame.h"
#include "screens/uAllMenu.h"
#include "screens/uW_Logo.h"
#include "screens/uW_ResCreator.h"
#include "ui/uGroup.h"

namespace selv {

void RegisterMenuScreens() {
  RegisterScreen(scResCreator, [](TGroup& root, const TScreenArgs&) { return Make<TW_ResCreator>(root); });
  RegisterScreen(scLogo, [](TGroup& root, const TScreenArgs&) { return Make<TW_Logo>(root); });
  RegisterScreen(scMainMenu, [](TGroup& root, const TScreenArgs&) { return Make<TW_MenuMain>(root); });
  RegisterScreen(scOptions, [](TGroup& root, const TScreenArgs&) { return Make<TW_MenuOptions>(root); });
  RegisterScreen(scPlayer, [](TGroup& root, const TScreenArgs&) { return Make<TW_MenuPlayer>(root, false); });
  // The game's pause menu opens the same options window as its child.
  TW_MenuGame::OptionsFactory = [](TW_Menu& parent) -> TW_Menu* { return Make<TW_MenuOptions>(parent); };
}

}  // namespace selv
