#pragma once
#include <cstdint>
#include <string>

#include "core/uFormats.h"

// The options file "Options.txt" and the data folder paths.
namespace selv {

struct TOptionsRec {
  int32_t Preset = 0;
  uint8_t Windowed = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t HalfWidth = 0;
  int32_t HalfHeight = 0;
  TFormat Format = 0;
  int32_t RefreshRate = 0;
  uint8_t WindowBorder = 0;
  uint8_t VSync = 0;
  uint8_t SoundEnabled = 0;
  uint8_t WaitGPU = 0;
  uint8_t AdvancedOpt = 0;
  int32_t SpiralType = 0;
  int32_t SpiralCount = 0;
  int32_t BlendMode = 0;
  int32_t CONST_BonusLifeScore = 0;
  int32_t CONST_BonusMoneyScores = 0;
  int32_t CONST_BlickX = 0;
  int32_t CONST_BlickY = 0;
  float CONST_AngleCoeff = 0;
  int32_t CONST_MenuRandSeed = 0;
};

// Views into the open session's state (core/uContext.h).
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TOptionsRec& Options;
extern std::string &Dir, &TexturesDir, &FontsDir, &LevelsDir, &TextsDir, &PlayerDataDir, &GameDatFile, &SoundSndDir,
    &SoundMusDir, &LogName, &WorkDir, &OptionsFile;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Builds the folder strings from the current working directory.
void InitPaths();
void InitOptionsPath();
// Both of the above; tests call it again after changing the working directory.
void InitAllPaths();

bool LoadOptions();
// Throws std::runtime_error when the file cannot be written.
void SaveOptions();
std::string OptionLine(const std::string& key, const std::string& value);

}  // namespace selv
