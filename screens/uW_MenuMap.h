#pragma once
#include <array>
#include <cstdint>

#include "core/uCurrent.h"
#include "game/uCountries.h"
#include "ui/uW_Menu.h"

// The map before a level: the country's picture with one marker per town (played, current
// blinking, still to come), Start into the level and Menu back to the main menu.
namespace selv {

class TTexRect;
class TTexRect256;

constexpr int32_t kMaxTowns = 32;
constexpr int32_t kMapPictureX = 13, kMapPictureY = 69;  // top-left pixel of the map picture

class TW_MenuMap;
extern TW_MenuMap*& MapWindow;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TW_MenuMap : public TW_Menu, public TCurrent<TW_MenuMap> {
 public:
  TTexRect256* BorderUp = nullptr;
  TTexRect256* BorderDown = nullptr;
  TTexRect256* BorderLeft = nullptr;
  TTexRect256* BorderRight = nullptr;
  TTexRect256* MapPicture = nullptr;
  int32_t CurrentIndex = 0;  // the level's town in its country, 1-based
  int32_t TownCount = 0;
  std::array<TTexRect*, kMaxTowns + 1> Markers{};  // [1..TownCount]
  std::array<TTownCoord, kMaxTowns + 1> TownPos{};  // [1..TownCount], screen pixels

  TW_MenuMap();
  ~TW_MenuMap() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  void StepMe() override;  // the current town's blink and its click
  void CreateCaption(const std::string& title, const std::string& subtitle, int32_t titleOffset,
                     int32_t subtitleOffset) override;
  bool CanInput() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;
  void OnDialogButtonUp(TW_Menu* dialog, int32_t index) override;
};

// Start opens the instructions only while this is 0; building the main menu clears it.
extern uint8_t& HelpShown;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

// The marker texture of town i for a current town: played, current (by its blink) or later.
int32_t MarkerTexture(int32_t town, int32_t current, float totalTime);

}  // namespace selv
