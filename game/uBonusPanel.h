#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "core/uCurrent.h"
#include "core/uMaster.h"
#include "core/uUtils.h"
#include "game/uNet.h"

// The four tool slots below the board (1 hammer, 2 sap, 3 clock, 4 magic lamp) with their counts
// from the current player's record, the previews of the sap and the lamp, the use of a tool by a
// click or an F key, and the hammer that follows the mouse until it strikes or is given back.
namespace selv {

class TTexRect;
class TTexLabelEx;

struct TBonusSlot {
  TPixelRect Rect;  // right and bottom edges outside
  TTexRect* Icon = nullptr;
  TTexRect* HighlightIcon = nullptr;
  TTexLabelEx* CountLabel = nullptr;
};

class TBonusPanel;
class THammer;
// The game screen's panel and the hammer that follows the mouse (non-owning).
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TBonusPanel*& BonusPanel;
extern THammer*& ActiveHammer;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

class TBonusPanel : public TMaster, public TNetTools, public TCurrent<TBonusPanel> {
 public:
  static constexpr int32_t kSlots = 4;
  static constexpr uint16_t kKeyF1 = 112, kKeyF6 = 117;

  int32_t HoveredSlot = 0;  // 1..4, a slot under the mouse that holds a bonus; 0 none
  std::array<TBonusSlot, kSlots + 1> Slots{};         // [1..4]
  std::array<TFloatPoint, kSlots + 1> SlotCentres{};  // [1..4], world units
  // Where a taken hammer goes (the game screen); none: the panel itself.
  TMaster* HammerOwner = nullptr;

  TBonusPanel();
  ~TBonusPanel() override;

  // The current player's count of a slot (0 for other numbers).
  int32_t GetCount(int32_t slot) const;
  void SetCount(int32_t slot, int32_t n);
  void UpdateLabels();
  void UpdateIcons();

  void HandleMouse() override;
  // F1..F4 use a tool while the board is idle; F5 and F6 are then taken and do nothing.
  bool HandleKey(uint16_t key) override;
  bool MouseOver() override;
  void StepMe() override;  // the previews, then the icons

  // +1 adds a bonus; -1 uses one where it may be used. Anything else is refused.
  void ChangeCount(int32_t slot, int32_t delta);
  void UseBonus(int32_t slot);
  // The sap dissolves every chip directly under an art piece.
  bool IsSapTarget(int32_t col, int32_t row) const;
  void ApplySap();
  void PreviewSap();
  void PreviewPaint();
  // The level has ended or is being saved: a hammer in hand and one flying back land in the slot
  // at once.
  void PutHammerBack();
  // The game's pause hides every hammer, the one in hand and one flying back, and shows them again.
  void SetHammersPaused(bool paused);

  // The board's questions.
  std::optional<TBonusKind> HoveredBonusSlot() override;
  bool HammerOut() override;
  bool HammerCanStrike() override;
  void HammerUsed() override;

 private:
  bool BoardIdle() const;
  // Where the hammers live.
  TMaster& HammerRoom();
};

// The magic lamp recolours every chip next to an art piece.
void ApplyPaint();
// The cell holds an art piece among the eight neighbours of (col, row).
bool HasArtNeighbour(const TNet& board, int32_t col, int32_t row);

// The hammer tool: follows the mouse (the system cursor hidden meanwhile), or flies back into its
// slot after a right click.
class THammer : public TMaster, public TCurrent<THammer> {
 public:
  static constexpr float kReturnTicks = 15;

  uint8_t Returning = 0;
  float ReturnProgress = 0, ReturnSpeed = 0;
  TTexRect* Sprite = nullptr;
  float StartX = 0, StartY = 0;

  THammer();
  // Shows the system cursor again when this hammer still hides it.
  ~THammer() override;
  // The cell under the mouse may be struck.
  bool CanStrike() const;
  void StepMe() override;
  // The game's pause: the sprite hidden and the system cursor shown, and back.
  void SetPaused(bool paused);
  // Ends following the mouse: not ActiveHammer any more, the system cursor shown.
  void Release();

 private:
  bool cursorHidden_ = false;
};

}  // namespace selv
