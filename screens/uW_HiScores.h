#pragma once
#include <array>
#include <cstdint>

#include "core/uCurrent.h"
#include "ui/uW_Menu.h"

// The table of the ten best results; after a game over it first enters the pending result.
namespace selv {

class TTexLabelEx;

class TW_HiScores;
extern TW_HiScores*& HiScoresWindow;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TW_HiScores : public TW_Menu, public TCurrent<TW_HiScores> {
 public:
  uint8_t Mode = 0;  // 0 view (Ok: main menu), 1 new result (Ok: the campaign goes on)
  int32_t NewRow = 0;  // the row AddHiScore gave the pending result, 0 in view mode
  bool HasNewRow = false;
  std::array<TTexLabelEx*, 5> NewRowLabels{};  // number, name, country, town, score
  std::array<std::array<TTexLabelEx*, 5>, 11> RowLabels{};  // [1..10]

  explicit TW_HiScores(uint8_t mode);
  ~TW_HiScores() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  void StepMe() override;  // the new row's pulse
  bool CanInput() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;
};

// Top pixel row of table row i (1..10).
int32_t HiScoreRowTop(int32_t i);

}  // namespace selv
