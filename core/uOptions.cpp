#include "core/uOptions.h"

#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "core/uErrorLog.h"
#include "core/uPaths.h"
#include "core/uUtils.h"

namespace selv {

static std::string CurrentDir() {
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return ".";
  return buf;
}

void InitPaths() {
  Dir = CurrentDir();
  TexturesDir = Dir + "\\Textures";
  FontsDir = Dir + "\\Fonts";
  LevelsDir = Dir + "\\Levels";
  TextsDir = Dir + "\\Texts";
  PlayerDataDir = Dir + "\\PlayerData";
  GameDatFile = PlayerDataDir + "\\Game.dat";
  SoundSndDir = Dir + "\\Sound\\Snd";
  SoundMusDir = Dir + "\\Sound\\Mus";
  LogName = "Error.log";
}

void InitOptionsPath() {
  WorkDir = CurrentDir();
  OptionsFile = WorkDir + "\\Options.txt";
}

void InitAllPaths() {
  InitPaths();
  InitOptionsPath();
}

bool LoadOptions() {
  if (!FileExists(OptionsFile)) return false;
  std::vector<std::string> lines;
  if (!ReadTextLines(OptionsFile, lines)) {
    if (ReadRefused(OptionsFile)) return false;  // named in the log; taken as missing
    throw std::runtime_error("Options.txt: read error");
  }
  TOptionsRec& o = Options;
  o.Windowed = 1;
  o.Width = 1024;
  o.Height = 768;
  o.Format = 0;
  o.RefreshRate = 0;
  o.VSync = 0;
  o.WaitGPU = 0;
  o.WindowBorder = 0;
  int32_t keys = 0;
  for (const std::string& line : lines) {
    if (IsCommentLine(line)) continue;
    std::string rest = line, key;
    SplitFirst(rest, ' ', key);
    key = TrimSpaces(key);
    std::string v = TrimSpaces(rest);
    auto flag = [&](uint8_t& f) { f = ValInt(v) != 0; };
    ++keys;
    if (key == "Preset") o.Preset = ValInt(v);
    else if (key == "Windowed") o.Windowed = ValInt(v) == 1;
    else if (key == "Width") o.Width = ValInt(v);
    else if (key == "Height") o.Height = ValInt(v);
    else if (key == "Format") o.Format = FormatFromName(v);
    else if (key == "RefreshRate") o.RefreshRate = ValInt(v);
    else if (key == "WindowBorder") flag(o.WindowBorder);
    else if (key == "VSync") flag(o.VSync);
    else if (key == "SoundEnabled") flag(o.SoundEnabled);
    else if (key == "WaitGPU") flag(o.WaitGPU);
    else if (key == "AdvancedOpt") o.AdvancedOpt = StrIsTrue(v);
    else if (key == "SpiralType") o.SpiralType = ValInt(v);
    else if (key == "SpiralCount") o.SpiralCount = ValInt(v);
    else if (key == "BlendMode") o.BlendMode = ValInt(v);
    else if (key == "CONST_BonusLifeScore") o.CONST_BonusLifeScore = ValInt(v);
    else if (key == "CONST_BonusMoneyScores") o.CONST_BonusMoneyScores = ValInt(v);
    else if (key == "CONST_BlickX") o.CONST_BlickX = ValInt(v);
    else if (key == "CONST_BlickY") o.CONST_BlickY = ValInt(v);
    else if (key == "CONST_AngleCoeff") o.CONST_AngleCoeff = static_cast<float>(ValFloat(v));
    else if (key == "CONST_MenuRandSeed") o.CONST_MenuRandSeed = ValInt(v);
    else --keys;
  }
  // An empty file, or one whose lines run together (line ends of CR alone), leaves the defaults.
  if (keys <= 1)
    LogLine("uOptions.LoadOptions: " + IntToText(keys) + (keys == 1 ? " key" : " keys") + " read from \"" + OptionsFile +
            "\"; the rest are defaults");
  return true;
}

std::string OptionLine(const std::string& key, const std::string& value) {
  return PadRight(20, ' ', key) + " " + value + "\r\n";
}

void SaveOptions() {
  const TOptionsRec& o = Options;
  auto b = [](uint8_t f) { return std::string(f ? "1" : "0"); };
  std::string s;
  s += OptionLine("Preset", IntToText(o.Preset));
  s += OptionLine("Windowed", b(o.Windowed));
  s += OptionLine("Width", IntToText(o.Width));
  s += OptionLine("Height", IntToText(o.Height));
  s += OptionLine("Format", FormatName(o.Format));
  s += OptionLine("RefreshRate", IntToText(o.RefreshRate));
  s += OptionLine("WindowBorder", b(o.WindowBorder));
  s += OptionLine("VSync", b(o.VSync));
  s += OptionLine("SoundEnabled", b(o.SoundEnabled));
  s += OptionLine("WaitGPU", b(o.WaitGPU));
  s += OptionLine("AdvancedOpt", b(o.AdvancedOpt));
  s += OptionLine("SpiralType", IntToText(o.SpiralType));
  s += OptionLine("SpiralCount", IntToText(o.SpiralCount));
  s += OptionLine("BlendMode", IntToText(o.BlendMode));
  if (!WriteFileAtomic(OptionsFile, s)) throw std::runtime_error("Options.txt: write error");
}

}  // namespace selv
