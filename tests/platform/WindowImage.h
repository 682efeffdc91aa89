#pragma once
#include <cstdint>
#include <vector>

// What the X server shows of a window: its pixels as 0x00RRGGBB, rows top down; empty where the
// window is not an X window, or another window lies over it (tests share the X server). X drawing
// on it stands for another window spoiling what it showed.
namespace testsupport {

std::vector<uint32_t> WindowImage(void* sdlWindow, int w, int h);
void SpoilWindow(void* sdlWindow, int x, int y, int w, int h, uint32_t rgb);

}  // namespace testsupport
