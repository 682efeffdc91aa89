/*
 * Parses script text into lines and plays them back as window messages, pointer moves and file
 * dumps. Each Frame call first settles which screen is on top and its age, then releases a pending
 * click, then feeds the lines for any screen and last those of the current one.
 */
#include "app/uScreenScript.h"

#include <fstream>
#include <sstream>

#include "app/uTestDriver.h"
#include "core/D3DApp.h"
#include "core/uTime.h"
#include "game/uGameDat.h"
#include "platform/win/Window.h"
#include "render/uTGA.h"

namespace selv {

namespace {

void Post(uint32_t msg) { plat::PostMessage({msg, 0, 0}); }

// The back buffer as a TGA file.
void WriteShot(const std::string& file) {
  if (!Device) return;
  std::vector<uint32_t> px;
  uint32_t w = 0, h = 0;
  if (Device->ReadBackBuffer(px, w, h) < 0) return;
  TTgaImage img;
  CreateImage(img, static_cast<int32_t>(w), static_cast<int32_t>(h));
  for (size_t i = 0; i < px.size(); ++i) img.Px()[i] = px[i];
  SaveTga(file, img, 1);
}

}  // namespace

std::vector<TScriptLine> ParseScreenScript(const std::string& text) {
  std::vector<TScriptLine> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ss(line);
    TScriptLine l;
    std::string screen;
    if (!(ss >> screen >> l.opening >> l.frame >> l.kind)) continue;
    if (screen == "*") {
      l.anyScreen = true;
    } else {
      std::istringstream number(screen);
      // The whole word must be a number: "12x" leaves a character unread, so the end is not
      // reached and the line is dropped.
      if (!(number >> l.screen) || !number.eof()) continue;
    }
    if (l.kind == "shot" || l.kind == "dat")
      ss >> l.file;
    else
      ss >> l.a >> l.b;
    lines.push_back(l);
  }
  return lines;
}

void TScreenScript::Feed(const TScriptLine& l) {
  if (l.kind == "click") {
    plat::ScriptMouseMove(l.a, l.b);
    Post(plat::WM_LBUTTONDOWN);
    // Frame tests this flag before it feeds any line, so the release goes out one frame after the
    // press.
    pendingUp_ = true;
  } else if (l.kind == "mousemove") {
    plat::ScriptMouseMove(l.a, l.b);
  } else if (l.kind == "lbuttondown") {
    Post(plat::WM_LBUTTONDOWN);
  } else if (l.kind == "lbuttonup") {
    Post(plat::WM_LBUTTONUP);
  } else if (l.kind == "rbuttondown") {
    Post(plat::WM_RBUTTONDOWN);
  } else if (l.kind == "rbuttonup") {
    Post(plat::WM_RBUTTONUP);
  } else if (l.kind == "keydown") {
    plat::PostMessage({plat::WM_KEYDOWN, static_cast<uintptr_t>(l.a), 0});
  } else if (l.kind == "keyup") {
    plat::PostMessage({plat::WM_KEYUP, static_cast<uintptr_t>(l.a), 0});
  } else if (l.kind == "shot") {
    WriteShot(l.file);
  } else if (l.kind == "dat") {
    std::ofstream(l.file, std::ios::binary) << GameDatToImage(GameDat);
  } else if (l.kind == "close") {
    Post(plat::WM_CLOSE);
  }
}

void TScreenScript::Frame() {
  const void* window = nullptr;
  const int top = ScreenOnTop(&window);
  if (top != screen_ || window != window_) {
    screen_ = top;
    window_ = window;
    // A new screen or window starts at age 0, so its lines for frame 0 are fed in this same call.
    age_ = 0;
    if (top) ++openings_[top];
  } else {
    ++age_;
  }
  if (pendingUp_) {
    Post(plat::WM_LBUTTONUP);
    pendingUp_ = false;
  }
  // Lines for any screen: each frame the program counted since the last present, once, in order.
  const int programFrame = FrameCounter;
  // Fed up to 10 with the counter now at 13, this plays frames 11, 12 and 13 in turn. The count
  // starts from 0, so a line for frame 0 of any screen is not fed.
  for (int f = programFrame_ + 1; f <= programFrame; ++f)
    for (const TScriptLine& l : lines_)
      if (l.anyScreen && l.frame == f) Feed(l);
  if (programFrame > programFrame_) programFrame_ = programFrame;
  if (!top) return;
  for (const TScriptLine& l : lines_) {
    // Age grows by one a call, so the exact match feeds a line once per opening.
    if (l.anyScreen || l.screen != top || l.frame != age_ || (l.opening != 0 && l.opening != openings_[top])) continue;
    Feed(l);
  }
}

}  // namespace selv
