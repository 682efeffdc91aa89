/*
 * Sets up the data folder paths and moves the options between the Options record and a text file
 * with one key and value a line. Loading and saving share VisitOptions, which hands the fields to
 * a visitor: LoadLine stores the value of a matching key, SaveLines appends lines of text. The
 * path strings must be set before either runs, since both use OptionsFile.
 */
#include "core/uOptions.h"

#include <unistd.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "core/uErrorLog.h"
#include "core/uPaths.h"
#include "core/uUtils.h"

namespace selv {

static std::string CurrentDir() {
  char buf[4096];
  // getcwd fails when the path does not fit the buffer or the folder is gone; the paths then start
  // at ".".
  if (!::getcwd(buf, sizeof buf)) return ".";
  return buf;
}

void InitPaths() {
  Dir = CurrentDir();
  // ResolvePath turns the backslashes into slashes, so with Dir "/game" the LevelsDir
  // "/game\Levels" leads to /game/Levels.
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

namespace {

// How a flag's value reads; every flag is written as 1 or 0.
enum class TFlagForm { ExactlyOne, NonZero, TrueText };

// The keys of the file, each named once, in the order SaveOptions writes them; the CONST_ keys are
// read only. O is TOptionsRec, const when saving.
template <class Io, class O>
void VisitOptions(Io& io, O& o) {
  // A field without a line here, such as HalfWidth, is neither read nor written.
  io.Int("Preset", o.Preset);
  io.Flag("Windowed", o.Windowed, TFlagForm::ExactlyOne);
  io.Int("Width", o.Width);
  io.Int("Height", o.Height);
  io.Format("Format", o.Format);
  io.Int("RefreshRate", o.RefreshRate);
  io.Flag("WindowBorder", o.WindowBorder, TFlagForm::NonZero);
  io.Flag("VSync", o.VSync, TFlagForm::NonZero);
  io.Flag("SoundEnabled", o.SoundEnabled, TFlagForm::NonZero);
  io.Flag("WaitGPU", o.WaitGPU, TFlagForm::NonZero);
  io.Flag("AdvancedOpt", o.AdvancedOpt, TFlagForm::TrueText);
  io.Int("SpiralType", o.SpiralType);
  io.Int("SpiralCount", o.SpiralCount);
  io.Int("BlendMode", o.BlendMode);
  io.Constant("CONST_BonusLifeScore", o.CONST_BonusLifeScore);
  io.Constant("CONST_BonusMoneyScores", o.CONST_BonusMoneyScores);
  io.Constant("CONST_BlickX", o.CONST_BlickX);
  io.Constant("CONST_BlickY", o.CONST_BlickY);
  io.Constant("CONST_AngleCoeff", o.CONST_AngleCoeff);
  io.Constant("CONST_MenuRandSeed", o.CONST_MenuRandSeed);
}

// One line of the file: the field of its key (exact, case counts) takes the value.
struct LoadLine {
  // Both refer to strings of one round of the loop in LoadOptions, so a LoadLine must not outlive
  // that round.
  const std::string& Key;
  const std::string& Value;
  bool Known = false;

  bool Is(const char* key) {
    if (Key != key) return false;
    Known = true;
    return true;
  }
  void Int(const char* key, int32_t& f) {
    if (Is(key)) f = ValInt(Value);
  }
  void Flag(const char* key, uint8_t& f, TFlagForm form) {
    if (!Is(key)) return;
    switch (form) {
      // A value of 2 turns Windowed off here, but VSync on under NonZero.
      case TFlagForm::ExactlyOne: f = ValInt(Value) == 1; break;
      case TFlagForm::NonZero: f = ValInt(Value) != 0; break;
      case TFlagForm::TrueText: f = StrIsTrue(Value); break;
    }
  }
  void Format(const char* key, TFormat& f) {
    if (Is(key)) f = FormatFromName(Value);
  }
  void Constant(const char* key, int32_t& f) { Int(key, f); }
  void Constant(const char* key, float& f) {
    if (Is(key)) f = static_cast<float>(ValFloat(Value));
  }
};

struct SaveLines {
  std::string Text;

  void Int(const char* key, int32_t v) { Text += OptionLine(key, IntToText(v)); }
  void Flag(const char* key, uint8_t f, TFlagForm) { Text += OptionLine(key, f ? "1" : "0"); }
  void Format(const char* key, TFormat f) { Text += OptionLine(key, FormatName(f)); }
  template <class T>
  void Constant(const char*, T) {}
};

}  // namespace

bool LoadOptions() {
  if (!FileExists(OptionsFile)) return false;
  std::vector<std::string> lines;
  if (!ReadTextLines(OptionsFile, lines)) {
    if (ReadRefused(OptionsFile)) return false;  // named in the log; taken as missing
    // Reached when the failure was not recorded as a refusal, such as a file that vanished after
    // the FileExists check.
    throw std::runtime_error("Options.txt: read error");
  }
  TOptionsRec& o = Options;
  // Only these fields are reset; Preset, SoundEnabled and the others keep what Options held unless
  // a line sets them. Lines apply in file order, so the last of a repeated key wins.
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
    const std::string value = TrimSpaces(rest);
    LoadLine io{key, value};
    VisitOptions(io, o);
    // Counts lines with a known key, so a key given twice counts twice.
    keys += io.Known;
  }
  // An empty file, or one whose lines run together (line ends of CR alone), leaves the defaults.
  if (keys <= 1)
    LogLine("uOptions.LoadOptions: " + IntToText(keys) + (keys == 1 ? " key" : " keys") + " read from \"" + OptionsFile +
            "\"; the rest are defaults");
  return true;
}

std::string OptionLine(const std::string& key, const std::string& value) {
  // The space after the padding parts key and value even when the key fills the column;
  // LoadOptions splits at the first space and trims the rest.
  return PadRight(20, ' ', key) + " " + value + "\r\n";
}

void SaveOptions() {
  SaveLines io;
  VisitOptions(io, std::as_const(Options));
  // The text is complete before the write, and a failed WriteFileAtomic leaves the old file in
  // place.
  if (!WriteFileAtomic(OptionsFile, io.Text)) throw std::runtime_error("Options.txt: write error");
}

}  // namespace selv
