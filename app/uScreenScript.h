#pragma once
#include <map>
#include <string>
#include <vector>

// SELV_SCREEN_SCRIPT=<file> (whole-program tests): scripted input through the ordinary
// window-message path. Lines "<screen> <opening> <frame> <event> [args]" are fed when the screen
// of that code has been open for <frame> frames, at its <opening>-th opening (1 the first, 0 every
// one; a new window object of the same screen is a new opening). A <screen> of * stands for any
// screen, or none: <frame> is then the program's frame count (FrameCounter), <opening> is not read.
// Events: keydown <vk>, keyup <vk>, mousemove <x> <y>, lbuttondown, lbuttonup, rbuttondown,
// rbuttonup, close, click <x> <y> (move, press, release on the next frame), shot <file> (the back
// buffer as a TGA file) and dat <file> (the player data record as it stands, in the file's layout).
// Lines that do not parse are skipped.
namespace selv {

struct TScriptLine {
  bool anyScreen = false;
  int screen = 0, opening = 0, frame = 0;
  std::string kind;
  int a = 0, b = 0;
  std::string file;  // shot, dat
};

std::vector<TScriptLine> ParseScreenScript(const std::string& text);

class TScreenScript {
 public:
  explicit TScreenScript(std::vector<TScriptLine> lines) : lines_(std::move(lines)) {}
  // Called once a frame after the present.
  void Frame();

 private:
  void Feed(const TScriptLine& l);
  std::vector<TScriptLine> lines_;
  std::map<int, int> openings_;
  int screen_ = 0, age_ = 0;
  int programFrame_ = 0;  // the frame count the lines for any screen were fed up to
  const void* window_ = nullptr;
  bool pendingUp_ = false;
};

}  // namespace selv
