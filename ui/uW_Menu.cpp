/*
 * Gives windows their shared behaviour: a new window takes the current-window role, and a dying
 * one passes it to its owner if it held it. A set of addresses records which windows exist, so a
 * remembered pointer can be tested before use. The rest places captions relative to the panel and
 * reports event handlers that a window did not override.
 */
#include "ui/uW_Menu.h"

#include <unordered_set>

#include "core/uClassName.h"
#include "core/uErrorLog.h"
#include "core/uV.h"
#include "render/uTexLabels.h"
#include "render/uVisualTiles.h"
#include "ui/uFonts.h"

namespace selv {

namespace {
std::unordered_set<const TBasic*>& LiveWindows() {
  static std::unordered_set<const TBasic*> s;
  return s;
}
}  // namespace

// Looks up the address without reading through it, so a pointer to a destroyed window may be
// passed.
bool IsLiveWindow(const TBasic* w) { return LiveWindows().count(w) != 0; }

TW_Menu::TW_Menu() {
  LiveWindows().insert(this);
  CurrentWindow = this;
}

TW_Menu::~TW_Menu() {
  // Read before FreeChildren, because a dying child window can change CurrentWindow.
  bool wasCurrent = IsCurrent();
  // Children go first so a child window hands the role to this window before it passes on.
  FreeChildren();
  if (wasCurrent) CurrentWindow = Owner;
  // Erased after the children are gone, so an exit dialog among them still finds this window live.
  LiveWindows().erase(this);
}

float TW_Menu::PanelCentreX() const { return Panel ? Panel->CentreX : 0.0f; }
float TW_Menu::PanelTop() const { return Panel ? Panel->GetTop() : WorldTop; }

TTexLabelEx* TW_Menu::AddCaptionLabel(TIndexedTextureFont* font, int32_t letterSpacing, int32_t lineSpacing,
                                     uint8_t vertAlign, const std::string& text, int32_t belowTopPx, bool snap) {
  TTexLabelExParams p;
  p.Font = font;
  p.LetterSpacing = letterSpacing;
  p.LineSpacing = lineSpacing;
  p.HorzAlign = 0;
  p.VertAlign = vertAlign;
  p.Text = text;
  TTexLabelEx* label = Make<TTexLabelEx>(*this, p);
  // The panel is read once, here, so it must be set before the captions are made.
  float x = PanelCentreX(), y = PanelTop() - PixelsToUnits(belowTopPx);
  if (snap) SnapToPixel(x, y);
  label->CentreX = x;
  label->CentreY = y;
  return label;
}

void TW_Menu::CreateCaption(const std::string& title, const std::string& subtitle, int32_t titleY,
                            int32_t subtitleY) {
  if (!title.empty()) TitleLabel = AddCaptionLabel(FontMenuTitle, 1, -12, 0, title, titleY + 12, true);
  if (!subtitle.empty()) SubtitleLabel = AddCaptionLabel(FontMenuSubtitle, -3, 0, 2, subtitle, subtitleY, true);
}

static void NotDefined(const char* what, const TBasic* self) {
  DebugMessage(std::string(what) + ": procedure not defined. Self = \"" + ClassNameOf(self) + "\"");
}

void TW_Menu::OnButtonUp(TButtonMaster*, int32_t) { NotDefined("TW_Menu.OnButtonUp", this); }
void TW_Menu::OnDialogButtonUp(TW_Menu*, int32_t) { NotDefined("TW_Menu.OnDialogButtonUp", this); }
void TW_Menu::OnPanelUp(int32_t) { NotDefined("TW_Menu.OnPanelUp", this); }
void TW_Menu::OnMouseButtonUp(TBasic*) { NotDefined("TW_Menu.OnMouseButtonUp", this); }

void IntRectCentre(const TPixelRect& r, float& cx, float& cy) {
  cx = static_cast<float>(r.X + r.Width * 0.5);
  cy = static_cast<float>(r.Y + r.Height * 0.5);
}

// Right and bottom edges are outside: X 10 with Width 5 takes 10 to 14.
bool PointInIntRect(int32_t x, int32_t y, const TPixelRect& r) {
  return r.X <= x && x < r.X + r.Width && r.Y <= y && y < r.Y + r.Height;
}

}  // namespace selv
