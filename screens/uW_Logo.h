#pragma once
#include "core/uCurrent.h"
#include "ui/uW_Menu.h"

// The logo sequence after the resource builder: fade in from white, a turning glint that flares and
// fades, fade to white, then the main menu. Takes every key and ignores the mouse.
namespace selv {

class TColorRect;
class TTexRect;
class TTexRect256;

class TW_Logo;
extern TW_Logo*& LogoWindow;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TW_Logo : public TW_Menu, public TCurrent<TW_Logo> {
 public:
  TColorRect* Cover = nullptr;
  TTexRect256* Logo = nullptr;
  TTexRect* Glint = nullptr;

  TW_Logo();
  ~TW_Logo() override;

  bool HandleKey(uint16_t) override { return true; }
  void HandleMouse() override {}
  bool ClosesAtOnce() const override { return true; }

 private:
  void OnFadeIn(TStateEvent e);
  void OnGlint(TStateEvent e);
  void OnFadeOut(TStateEvent e);
};

}  // namespace selv
