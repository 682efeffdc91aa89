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

bool IsLiveWindow(const TBasic* w) { return LiveWindows().count(w) != 0; }

TW_Menu::TW_Menu() {
  LiveWindows().insert(this);
  CurrentWindow = this;
}

TW_Menu::~TW_Menu() {
  bool wasCurrent = IsCurrent();
  // Children go first so a child window hands the role to this window before it passes on.
  FreeChildren();
  FirstChild = LastChild = nullptr;
  ChildCount = 0;
  if (wasCurrent) CurrentWindow = Owner;
  LiveWindows().erase(this);
}

float TW_Menu::PanelCentreX() const { return Panel ? Panel->CentreX : 0.0f; }
float TW_Menu::PanelTop() const { return Panel ? Panel->GetTop() : WorldTop; }

void TW_Menu::CreateCaption(const std::string& title, const std::string& subtitle, int32_t titleY,
                            int32_t subtitleY) {
  if (!title.empty()) {
    TTexLabelExParams p;
    p.Font = FontMenuTitle;
    p.LetterSpacing = 1;
    p.LineSpacing = -12;
    p.HorzAlign = 0;
    p.VertAlign = 0;
    p.Text = title;
    TitleLabel = AddChild(this, new TTexLabelEx(p));
    float x = PanelCentreX(), y = PanelTop() - PixelsToUnits(titleY + 12);
    SnapToPixel(x, y);
    TitleLabel->CentreX = x;
    TitleLabel->CentreY = y;
  }
  if (!subtitle.empty()) {
    TTexLabelExParams p;
    p.Font = FontMenuSubtitle;
    p.LetterSpacing = -3;
    p.LineSpacing = 0;
    p.HorzAlign = 0;
    p.VertAlign = 2;
    p.Text = subtitle;
    SubtitleLabel = AddChild(this, new TTexLabelEx(p));
    float x = PanelCentreX(), y = PanelTop() - PixelsToUnits(subtitleY);
    SnapToPixel(x, y);
    SubtitleLabel->CentreX = x;
    SubtitleLabel->CentreY = y;
  }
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

bool PointInIntRect(int32_t x, int32_t y, const TPixelRect& r) {
  return r.X <= x && x < r.X + r.Width && r.Y <= y && y < r.Y + r.Height;
}

}  // namespace selv
