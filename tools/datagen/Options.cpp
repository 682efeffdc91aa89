#include "core/uOptions.h"
#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"

namespace datagen {

bool WriteOptions(const std::string& root) {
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
  return Put(root, "Options.txt", s);
}

}  // namespace datagen
