#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/uCurrent.h"
#include "ui/uW_Menu.h"

// The statistics panel over the game screen after a won level or a game over, and the two
// statistics records the leave state fills (held in memory only).
namespace selv {

struct TLevelStats {
  int32_t Chips = 0, Chains = 0, Bonuses = 0, Slices = 0, MaxChain = 0, BonusLives = 0, Time = 0, TimeBonus = 0,
          Score = 0, TotalScore = 0;
};

struct TTotalStats {
  int32_t Chips = 0, Chains = 0, Bonuses = 0, Slices = 0, MaxChain = 0, Time = 0, Lives = 0, Score = 0;
};

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the statistics of the last level and of the campaign, kept for the stats window between screens
extern TLevelStats LevelStats;
extern TTotalStats TotalStats;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// "mm:ss" below an hour, "hh:mm:ss" from an hour on.
std::string FormatPlayTime(int32_t seconds);

class TTexLabelEx;

class TW_MenuStats;
// The last statistics panel created; none once it is gone.
extern TW_MenuStats*& StatsWindow;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TW_MenuStats : public TW_Menu, public TCurrent<TW_MenuStats> {
 public:
  // result: 1 a won level (the level blocks), 3 a game over (the totals); any other result shows
  // no blocks. onOk ends the game screen's leave state.
  TW_MenuStats(uint8_t result, std::function<void()> onOk);
  ~TW_MenuStats() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  bool CanInput() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;

  TTexLabelEx* Names[3] = {nullptr, nullptr, nullptr};
  TTexLabelEx* Values[3] = {nullptr, nullptr, nullptr};

 private:
  void AddBlock(int32_t block, int32_t top, const std::string& names, const std::string& values);
  std::function<void()> onOk_;
};

}  // namespace selv
