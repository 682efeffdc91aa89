#pragma once
#include <cstdint>
#include <string>

#include "core/uStater.h"
#include "core/uUtils.h"

// The window base of every screen, sub-window and message box.
namespace selv {

class TTexLabelEx;
class TIndexedTextureFont;
class TTexRect256;
class TButtonMaster;

class TW_Win : public TStater {};

class TW_Menu : public TW_Win {
 public:
  TTexLabelEx* TitleLabel = nullptr;
  TTexLabelEx* SubtitleLabel = nullptr;
  TTexRect256* Panel = nullptr;
  TButtonMaster* ButtonMaster = nullptr;

  // Makes the new window the current one.
  TW_Menu();
  // A window that ends while it or a descendant is current gives the role to its owner.
  ~TW_Menu() override;

  void StepMe() override {}

  virtual void CreateCaption(const std::string& title, const std::string& subtitle, int32_t titleY, int32_t subtitleY);
  virtual bool CanInput() { return true; }
  virtual void CreateControls() {}
  virtual void SpareHook() {}
  virtual void OnButtonUp(TButtonMaster* sender, int32_t index);
  virtual void OnDialogButtonUp(TW_Menu* dialog, int32_t index);
  virtual void OnPanelUp(int32_t index);
  virtual void OnMouseButtonUp(TBasic* sender);

  // What the root asks of the screens among its children on a close request and at shut-down.
  // True: the program ends without asking (resource builder, logo).
  virtual bool ClosesAtOnce() const { return false; }
  // True: the screen took the close request itself (the game screen); else the exit dialog opens.
  virtual bool TakeCloseRequest() { return false; }
  // Stores a running level into the player record (the game screen).
  virtual void SaveRunningLevel() {}

 protected:
  // A centred caption label below the panel's top edge, made a child.
  TTexLabelEx* AddCaptionLabel(TIndexedTextureFont* font, int32_t letterSpacing, int32_t lineSpacing, uint8_t vertAlign,
                               const std::string& text, int32_t belowTopPx, bool snap);
  // Panel geometry in world units: centre x and top edge.
  float PanelCentreX() const;
  float PanelTop() const;
};

// True while the window exists (constructed and not yet destroyed).
bool IsLiveWindow(const TBasic* w);

void IntRectCentre(const TPixelRect& rect, float& cx, float& cy);
bool PointInIntRect(int32_t x, int32_t y, const TPixelRect& rect);

}  // namespace selv
