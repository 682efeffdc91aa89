#pragma once
#include <string>

#include "core/uOptions.h"

namespace datagen {

// The sample data set's options file: an 800x600 window and every CONST_ line. The generator writes
// it only into a folder that has none; the tests' copies of the data set take it from here, so that
// a player's own options in build/data never reach them.
inline std::string SampleOptions() {
  using selv::OptionLine;
  std::string s;
  s += OptionLine("Preset", "0");
  s += OptionLine("Windowed", "1");
  s += OptionLine("Width", "800");
  s += OptionLine("Height", "600");
  s += OptionLine("Format", "X8R8G8B8");
  s += OptionLine("RefreshRate", "0");
  s += OptionLine("WindowBorder", "1");
  s += OptionLine("VSync", "0");
  s += OptionLine("SoundEnabled", "1");
  s += OptionLine("WaitGPU", "1");
  s += OptionLine("AdvancedOpt", "0");
  s += OptionLine("SpiralType", "0");
  s += OptionLine("SpiralCount", "0");
  s += OptionLine("BlendMode", "0");
  s += OptionLine("CONST_BonusLifeScore", "50000");
  s += OptionLine("CONST_BonusMoneyScores", "1000");
  s += OptionLine("CONST_BlickX", "400");
  s += OptionLine("CONST_BlickY", "300");
  s += OptionLine("CONST_AngleCoeff", "0.5");
  s += OptionLine("CONST_MenuRandSeed", "1234");
  return s;
}

}  // namespace datagen
